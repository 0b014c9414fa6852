#pragma once

#include <cstddef>

// How many more files this process may hold open at once: its limit on
// descriptors less those open already where the system sets one, else a
// number larger than any run needs.
std::size_t usable_descriptors();

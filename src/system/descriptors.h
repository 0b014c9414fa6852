#pragma once

#include <cstddef>

// How many more files this process may open: its limit on descriptors less
// those open already (a parent may leave many open to it), where the system
// sets a limit; else a number larger than any run needs.
std::size_t free_descriptors();

#include "system/descriptors.h"

// Files are opened as handles, which the system bounds only by its memory.
std::size_t usable_descriptors() { return std::size_t{1} << 20; }

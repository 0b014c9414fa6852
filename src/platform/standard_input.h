#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

// Standard input read whole, as the song of the argument "-".
struct StandardInput {
    std::vector<std::uint8_t> bytes;
    bool regular_file = false;  // standard input is a file: last_write is its time
    std::time_t last_write = 0;
};

// Reads standard input as raw bytes up to its end or `limit` bytes, whichever
// comes first; what follows the limit is not read. False on a read error.
// Throws std::bad_alloc when the bytes cannot be held.
bool read_standard_input(StandardInput& input, std::size_t limit);

#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

// Standard input read whole, as the song of the argument "-".
struct StandardInput {
    std::vector<std::uint8_t> bytes;
    bool regular_file = false;  // standard input is a file: last_write is its time
    bool is_output = false;     // that file is the one standard output writes to: nothing was read
    std::time_t last_write = 0;
};

// Reads standard input as raw bytes up to its end or `limit` bytes, whichever
// comes first; what follows the limit is not read. False on a read error.
// Standard input that is the listing's own output file is not read.
// Throws std::bad_alloc when the bytes cannot be held.
bool read_standard_input(StandardInput& input, std::size_t limit);

// Per system, for read_standard_input; each sets standard input to raw bytes.
// True when standard input is a regular file, with its time and size, and
// with `is_output` set when standard output writes to that same file.
bool standard_input_file(std::time_t& last_write, std::uint64_t& size, bool& is_output);
// Up to `capacity` bytes of standard input into `to`; the count read, 0 at
// its end, -1 on an error. A stream that is not ready is waited for.
std::ptrdiff_t read_standard_input_some(std::uint8_t* to, std::size_t capacity);

/*
 * Gathers standard input in memory: standard_input_file must come first, as it also sets raw mode,
 * then read_standard_input_some fills the buffer in chunks.
 */
#include "system/standard_input.h"

#include <algorithm>

bool read_standard_input(StandardInput& input, std::size_t limit) {
    input.bytes.clear();
    std::uint64_t size = 0;
    input.is_output = false;
    input.regular_file = standard_input_file(input.last_write, size, input.is_output);
    if (input.is_output) return true;
    // The size only saves reallocations; the loop still reads to the real end.
    if (input.regular_file && size > 0)
        input.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size, limit)));
    constexpr std::size_t chunk = 64 * 1024;
    while (input.bytes.size() < limit) {
        std::size_t have = input.bytes.size();
        std::size_t take = std::min(chunk, limit - have);
        input.bytes.resize(have + take);
        std::ptrdiff_t got = read_standard_input_some(input.bytes.data() + have, take);
        // Cut back before the error test, so `bytes` holds only what was read.
        input.bytes.resize(have + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got < 0) return false;
        if (got == 0) break;
    }
    return true;
}

#pragma once

#include <cstddef>
#include <cstdint>

// Cleans a zero-terminated Shift_JIS text in place, in a buffer of `size`
// bytes. The terminating zero must be followed by at least one more zero
// byte: a lead byte right before the terminator blanks it, and the text runs
// on to that second zero.
void clean_text(char* text, std::size_t size);

// Copies a text field of `width` bytes into `buffer` (zero-filled first, two
// bytes longer than the field) and cleans it there. A buffer too small for
// width + 2 takes only as much of the field as leaves it those two zeros.
const char* field_text(const std::uint8_t* field, std::size_t width, char* buffer,
                       std::size_t buffer_size);

template <std::size_t N>
const char* field_text(const std::uint8_t* field, char (&buffer)[N]) {
    static_assert(N >= 2);
    return field_text(field, N - 2, buffer, N);
}

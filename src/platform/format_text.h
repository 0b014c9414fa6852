#pragma once

#include <cstdarg>
#include <cstddef>

// A small printf-style formatter for the listing's own format strings.
// It handles exactly the conversions they use: %i %d %u %X %x %c %s %%,
// the flags "-", "+" and "0", a width, a precision and the "l" length.
// The result is always zero-terminated and never longer than capacity - 1;
// the return value is the length written.
std::size_t format_text(char* destination, std::size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
std::size_t format_text_v(char* destination, std::size_t capacity, const char* format,
                          std::va_list arguments);

// Writers for the fixed-width number fields of the most frequent listing
// lines, each giving the same bytes as the conversion named beside it. The
// caller provides room for 12 bytes or the width + 3, whichever is more: the
// writers may store a few bytes past the field's end.
char* put_decimal(char* at, int value, int width);         // "%<width>i"
char* put_hex_byte(char* at, unsigned byte, int width);    // "%<width>.2X", byte <= 0xFF
char* put_hex_word(char* at, unsigned word, int width);    // "%<width>.4X", word <= 0xFFFF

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

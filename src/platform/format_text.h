#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstring>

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
char* put_hex_byte(char* at, unsigned byte, int width);    // "%<width>.2X", byte <= 0xFF
char* put_hex_word(char* at, unsigned word, int width);    // "%<width>.4X", word <= 0xFFFF

// The digits of 0-999, the values that nearly every number of a listing has.
struct SmallNumbers {
    char digits[1000][3];
    unsigned char length[1000];
};

constexpr SmallNumbers make_small_numbers() {
    SmallNumbers numbers{};
    for (int value = 0; value < 1000; ++value) {
        int length = value < 10 ? 1 : value < 100 ? 2 : 3;
        numbers.length[value] = static_cast<unsigned char>(length);
        for (int i = length - 1, rest = value; i >= 0; --i, rest /= 10)
            numbers.digits[value][i] = static_cast<char>('0' + rest % 10);
    }
    return numbers;
}

inline constexpr SmallNumbers small_numbers = make_small_numbers();

char* put_decimal_wide(char* at, int value, int width);

// "%<width>i"
inline char* put_decimal(char* at, int value, int width) {
    if (value >= 0 && value < 1000 && width <= 8) {
        // Spaces and digits are stored whole; what lands past the field is overwritten later.
        int length = small_numbers.length[value];
        int field = width > length ? width : length;
        std::memcpy(at, "        ", 8);
        std::memcpy(at + field - length, small_numbers.digits[value], 3);
        return at + field;
    }
    return put_decimal_wide(at, value, width);
}

#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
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

// Writers for the fields of the listing lines, numbers and texts,
// each giving the same bytes as the conversion named beside it. The
// caller provides room for 12 bytes or the width + 3, whichever is more: the
// writers may store a few bytes past the field's end. put_long_decimal and
// the writers of texts store nothing past it; a text's room counts each of
// its LFs twice.
char* put_hex_byte(char* at, unsigned byte, int width);    // "%<width>.2X", byte <= 0xFF
char* put_hex_word(char* at, unsigned word, int width);    // "%<width>.4X", word <= 0xFFFF
char* put_long_decimal(char* at, std::int64_t value, int width);  // "%<width>lli"
char* put_left_text(char* at, const char* text, int width);  // "%-<width>s", LF as put_text writes it

// put_text's way for a text that holds an LF.
char* put_text_with_line_feeds(char* at, const char* text, std::size_t length);

// "%s" as the listing carries it, each LF written as CR LF: a text from a
// file may hold any byte after the first control byte.
inline char* put_text(char* at, const char* text) {
    std::size_t length = std::strlen(text);
    if (std::memchr(text, '\n', length) != nullptr) return put_text_with_line_feeds(at, text, length);
    std::memcpy(at, text, length);
    return at + length;
}

// A line's end as the listing carries it, the LF of a format written as CR LF.
inline char* put_line_end(char* at) {
    at[0] = '\r';
    at[1] = '\n';
    return at + 2;
}

// "%2.2i", value <= 99
inline char* put_two_digits(char* at, unsigned value) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
    return at + 2;
}

// Each of 0-999 right-aligned in 8 columns of spaces, then 8 spaces more, so
// that a field of any width up to 8 is one 8-byte copy from its row; and as
// three digits with leading zeros, for the last three digits of larger numbers.
struct SmallNumbers {
    char padded[1000][16];
    char three_digits[1000][4];
    unsigned char length[1000];
};

constexpr SmallNumbers make_small_numbers() {
    SmallNumbers numbers{};
    for (int value = 0; value < 1000; ++value) {
        int length = value < 10 ? 1 : value < 100 ? 2 : 3;
        numbers.length[value] = static_cast<unsigned char>(length);
        for (char& c : numbers.padded[value]) c = ' ';
        for (int i = 7, rest = value; i >= 8 - length; --i, rest /= 10)
            numbers.padded[value][i] = static_cast<char>('0' + rest % 10);
        for (int i = 2, rest = value; i >= 0; --i, rest /= 10)
            numbers.three_digits[value][i] = static_cast<char>('0' + rest % 10);
    }
    return numbers;
}

inline constexpr SmallNumbers small_numbers = make_small_numbers();

// The slow path of put_decimal, kept out of line.
[[gnu::noinline]] char* put_decimal_wide(char* at, int value, int width);

// "%<width>i". Nearly every line has a few of these: inlined where it is
// called, its width becomes a constant and the copy a single move.
[[gnu::always_inline]] inline char* put_decimal(char* at, int value, int width) {
    if (value >= 0 && value < 1000 && width <= 8) {
        // No value below 1000 is wider than 3, so from 3 on the field is the width.
        int field = width;
        if (width < 3 && small_numbers.length[value] > width) field = small_numbers.length[value];
        // What lands past the field is overwritten later.
        std::memcpy(at, small_numbers.padded[value] + 8 - field, 8);
        return at + field;
    }
    return put_decimal_wide(at, value, width);
}

// "%+i"
inline char* put_signed_decimal(char* at, int value) {
    if (value >= 0) *at++ = '+';
    return put_decimal(at, value, 1);
}

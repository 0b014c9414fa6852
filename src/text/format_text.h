#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/text_line.h"

// Writers for the number fields of the listing lines, each giving the same
// bytes as the conversion named beside it, written through `line`.

// Each byte's two upper-case hexadecimal digits.
struct HexPairs {
    char of[256][2];
};

constexpr HexPairs make_hex_pairs() {
    constexpr char digits[] = "0123456789ABCDEF";
    HexPairs pairs{};
    for (int b = 0; b < 256; ++b) {
        pairs.of[b][0] = digits[b >> 4];
        pairs.of[b][1] = digits[b & 0x0F];
    }
    return pairs;
}

inline constexpr HexPairs hex_pairs = make_hex_pairs();

// "%<width>.2X", byte <= 0xFF
[[gnu::always_inline]] inline void put_hex_byte(TextLine& line, unsigned byte, int width) {
    put_spaces(line, width - 2);
    require_room(line, 2);
    std::memcpy(line.at, hex_pairs.of[byte & 0xFF], 2);
    line.at += 2;
}
// "%<width>.4X", word <= 0xFFFF
[[gnu::always_inline]] inline void put_hex_word(TextLine& line, unsigned word, int width) {
    put_spaces(line, width - 4);
    put_hex_byte(line, word >> 8, 2);
    put_hex_byte(line, word, 2);
}

// "%<width>lli"; where it stopped.
char* put_long_decimal_at(TextLine line, std::int64_t value, int width);
[[gnu::always_inline]] inline void put_long_decimal(TextLine& line, std::int64_t value, int width) {
    line.at = put_long_decimal_at(line, value, width);
}

// "%2.2i", value <= 99
[[gnu::always_inline]] inline void put_two_digits(TextLine& line, unsigned value) {
    require_room(line, 2);
    line.at[0] = static_cast<char>('0' + value / 10);
    line.at[1] = static_cast<char>('0' + value % 10);
    line.at += 2;
}

// Each of 0-999 right-aligned in 8 columns of spaces, then 8 spaces more, so
// that a field of any width up to 8 is one 8-byte copy from its row; and as
// three digits with leading zeros, for the last three digits of larger numbers.
struct SmallNumbers {
    char padded[1000][16];
    // The digits first, then spaces: a number of JSON as one 8-byte copy.
    char left[1000][8];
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
        for (int i = 0; i < 8; ++i) numbers.left[value][i] = numbers.padded[value][8 - length + i];
        for (int i = 2, rest = value; i >= 0; --i, rest /= 10)
            numbers.three_digits[value][i] = static_cast<char>('0' + rest % 10);
    }
    return numbers;
}

// Made once, in format_text.cpp, at compile time.
extern const SmallNumbers small_numbers;

// The slow path of put_decimal, kept out of line; where it stopped.
[[gnu::noinline]] char* put_decimal_wide(TextLine line, int value, int width);

// "%<width>i". Nearly every line has a few of these: inlined where it is
// called, its width becomes a constant and the copy a single move of a
// table row's 8 bytes, made only where the line has room for all of them.
[[gnu::always_inline]] inline void put_decimal(TextLine& line, int value, int width) {
    if (value >= 0 && value < 1000 && width <= 8 && room_left(line) >= 8) {
        // No value below 1000 is wider than 3, so from 3 on the field is the width.
        int field = width;
        if (width < 3 && small_numbers.length[value] > width) field = small_numbers.length[value];
        // The bytes past the field are the next writer's to overwrite.
        std::memcpy(line.at, small_numbers.padded[value] + 8 - field, 8);
        line.at += field;
        return;
    }
    line.at = put_decimal_wide(line, value, width);
}

// "%+i"
[[gnu::always_inline]] inline void put_signed_decimal(TextLine& line, int value) {
    if (value >= 0) put_char(line, '+');
    put_decimal(line, value, 1);
}

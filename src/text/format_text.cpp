#include "text/format_text.h"

constexpr SmallNumbers small_numbers = make_small_numbers();

char* put_decimal_wide(TextLine line, int value, int width) {
    // Measure numbers pass 999 in long songs: the thousands, then three digits.
    if (value >= 1000 && value < 1000000 && width <= 8) {
        int thousands = value / 1000;
        put_decimal(line, thousands, width > 3 ? width - 3 : 0);
        put_bytes(line, small_numbers.three_digits[value - 1000 * thousands], 3);
        return line.at;
    }
    return put_long_decimal_at(line, value, width);
}

// 64 bits whatever long has: it has 32 on Windows, too few for a file size.
char* put_long_decimal_at(TextLine line, std::int64_t value, int width) {
    char digits[24];
    char* end = digits + sizeof digits;
    std::uint64_t magnitude =
        value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char* first = end;
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--first = '-';
    auto length = static_cast<std::size_t>(end - first);
    put_spaces(line, width - static_cast<int>(length));
    put_bytes(line, first, length);
    return line.at;
}

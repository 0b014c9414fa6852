/*
 * Lays out numbers and short texts in room that the caller provides, without allocating. The
 * printf-like part walks the format once, builds each number backwards in a scratch array, and
 * pads the result into the destination, cutting what does not fit. The other part appends
 * right-aligned decimals to a text line; the line is passed by value, so the caller has to take
 * the returned position to go on from there.
 */
#include "platform/format_text.h"

#include <cstring>

namespace {

struct Field {
    bool left = false;
    bool plus = false;
    bool zero = false;
    int width = 0;
    // -1 means that no precision was given, which differs from 0: a precision of 0 cuts a string
    // to nothing.
    int precision = -1;
};

// Writes `body` padded with spaces to the field width; as much as fits.
char* put_padded(char* at, char* limit, const char* body, std::size_t length, const Field& field) {
    std::size_t width = field.width > 0 ? static_cast<std::size_t>(field.width) : 0;
    std::size_t pad = width > length ? width - length : 0;
    // When the whole field fits, it is copied in blocks; otherwise the bytes go one by one and
    // stop at the limit, so a cut field still keeps its leading part.
    if (static_cast<std::size_t>(limit - at) >= pad + length) {
        if (!field.left) {
            std::memset(at, ' ', pad);
            at += pad;
        }
        std::memcpy(at, body, length);
        at += length;
        if (field.left) {
            std::memset(at, ' ', pad);
            at += pad;
        }
        return at;
    }
    auto put = [&](char c) {
        if (at < limit) *at++ = c;
    };
    if (!field.left)
        for (std::size_t i = 0; i < pad; ++i) put(' ');
    for (std::size_t i = 0; i < length; ++i) put(body[i]);
    if (field.left)
        for (std::size_t i = 0; i < pad; ++i) put(' ');
    return at;
}

// A number's digits, zero fill and sign, built backwards so that they end at
// `end`; digits come from constant bases, so none costs a hardware divide.
char* number_text(char* end, unsigned long magnitude, unsigned base, bool upper, char sign,
                  const Field& field) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* first = end;
    if (base == 10) {
        while (magnitude != 0) {
            *--first = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        }
    } else {
        while (magnitude != 0) {
            *--first = digits[magnitude & 0x0F];
            magnitude >>= 4;
        }
    }
    // The loops above give no digit for zero; the minimum of 1 turns it into "0", while an
    // explicit precision of 0 leaves it empty, as in printf.
    int minimum = field.precision >= 0 ? field.precision : 1;
    // Zero fill leaves room for the sign: -42 in "%05d" gets a minimum of 4, so "0042" and then
    // "-0042". A left-aligned field or a precision turns the fill off.
    if (field.zero && !field.left && field.precision < 0)
        minimum = field.width - (sign != 0 ? 1 : 0);
    // Keeps the digits and sign within the caller's 96-byte scratch array; a wider field gets its
    // remaining width as spaces from put_padded.
    if (minimum > 64) minimum = 64;
    while (end - first < minimum) *--first = '0';
    if (sign != 0) *--first = sign;
    return first;
}

}  // namespace

std::size_t format_text_v(char* destination, std::size_t capacity, const char* format,
                          std::va_list arguments) {
    // With no capacity there is no room even for the terminator, so the destination is left
    // untouched.
    if (capacity == 0) return 0;
    char* at = destination;
    char* limit = destination + capacity - 1;  // room is kept for the terminator
    const char* p = format;
    for (;;) {
        const char* literal = p;
        while (*p != '\0' && *p != '%') ++p;
        if (p != literal) {
            std::size_t length = static_cast<std::size_t>(p - literal);
            // A full destination does not end the loop: later conversions still run and take their
            // arguments, but add nothing. The result is thus the length written, not the length
            // the whole text would have had.
            std::size_t room = static_cast<std::size_t>(limit - at);
            if (length > room) length = room;
            std::memcpy(at, literal, length);
            at += length;
        }
        if (*p == '\0') break;
        ++p;  // the '%'

        Field field;
        // Flags are read before the width, so in "%08x" the 0 is a flag and the 8 the width.
        for (;; ++p) {
            if (*p == '-') field.left = true;
            else if (*p == '+') field.plus = true;
            else if (*p == '0') field.zero = true;
            else break;
        }
        while (*p >= '0' && *p <= '9') field.width = field.width * 10 + (*p++ - '0');
        if (*p == '.') {
            ++p;
            field.precision = 0;
            while (*p >= '0' && *p <= '9') field.precision = field.precision * 10 + (*p++ - '0');
        }
        bool is_long = false;
        // Only one 'l' is taken; a second one reaches the default case and ends the text.
        if (*p == 'l') {
            is_long = true;
            ++p;
        }
        char scratch[96];
        char* scratch_end = scratch + sizeof scratch;
        switch (*p) {
            case 'i':
            case 'd': {
                long value = is_long ? va_arg(arguments, long) : va_arg(arguments, int);
                // Negating in unsigned arithmetic also works for the lowest long, whose positive
                // value a long cannot hold.
                unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value)
                                                    : static_cast<unsigned long>(value);
                char sign = value < 0 ? '-' : (field.plus ? '+' : 0);
                char* text = number_text(scratch_end, magnitude, 10, false, sign, field);
                at = put_padded(at, limit, text, static_cast<std::size_t>(scratch_end - text), field);
                break;
            }
            case 'u':
            case 'X':
            case 'x': {
                unsigned long value = is_long ? va_arg(arguments, unsigned long)
                                              : va_arg(arguments, unsigned);
                char* text = number_text(scratch_end, value, *p == 'u' ? 10 : 16, *p == 'X', 0, field);
                at = put_padded(at, limit, text, static_cast<std::size_t>(scratch_end - text), field);
                break;
            }
            case 'c': {
                char c = static_cast<char>(va_arg(arguments, int));
                at = put_padded(at, limit, &c, 1, field);
                break;
            }
            case 's': {
                const char* text = va_arg(arguments, const char*);
                // The length is measured before the precision cuts it, so the text must be
                // terminated even when a precision is given.
                std::size_t length = std::strlen(text);
                if (field.precision >= 0 && length > static_cast<std::size_t>(field.precision))
                    length = static_cast<std::size_t>(field.precision);
                at = put_padded(at, limit, text, length, field);
                break;
            }
            case '%':
                if (at < limit) *at++ = '%';
                break;
            default:
                // An unknown conversion ends the text: the format strings are the program's own.
                *at = '\0';
                return static_cast<std::size_t>(at - destination);
        }
        ++p;
    }
    *at = '\0';
    return static_cast<std::size_t>(at - destination);
}

std::size_t format_text(char* destination, std::size_t capacity, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::size_t length = format_text_v(destination, capacity, format, arguments);
    va_end(arguments);
    return length;
}

char* put_decimal_wide(TextLine line, int value, int width) {
    // Measure numbers pass 999 in long songs: the thousands, then three digits.
    if (value >= 1000 && value < 1000000 && width <= 8) {
        // 12345 in width 6 splits into 12, given width 3, and 345: " 12" and "345" make " 12345".
        // The upper bound on the value keeps the thousands to three digits at most.
        int thousands = value / 1000;
        put_decimal(line, thousands, width > 3 ? width - 3 : 0);
        put_bytes(line, small_numbers.three_digits[value - 1000 * thousands], 3);
        return line.at;
    }
    return put_long_decimal_at(line, value, width);
}

// 64 bits whatever long has: it has 32 on Windows, too few for a file size.
char* put_long_decimal_at(TextLine line, std::int64_t value, int width) {
    // The longest result is 20 bytes: a sign and the 19 digits of the lowest 64-bit value.
    char digits[24];
    char* end = digits + sizeof digits;
    std::uint64_t magnitude =
        value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char* first = end;
    // The body runs before the test so that zero still gives one digit.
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

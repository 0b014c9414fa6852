#include "platform/format_text.h"

#include <cstring>

namespace {

// Digits are produced backwards into the end of a small scratch area, with
// constant bases so that no digit costs a hardware divide.
char* decimal_digits(char* end, unsigned long value) {
    do {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

char* hex_digits(char* end, unsigned long value, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        *--end = digits[value & 0x0F];
        value >>= 4;
    } while (value != 0);
    return end;
}

struct Field {
    bool left = false;
    bool plus = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
};

// Writes sign, zero fill, body and padding into [at, limit); returns the new end.
char* put_field(char* at, char* limit, const Field& field, char sign, int zeros, const char* body,
                std::size_t length) {
    std::size_t sign_length = sign != 0 ? 1 : 0;
    std::size_t used = sign_length + static_cast<std::size_t>(zeros) + length;
    std::size_t width = field.width > 0 ? static_cast<std::size_t>(field.width) : 0;
    std::size_t pad = width > used ? width - used : 0;
    if (field.zero && !field.left && field.precision < 0) {
        zeros += static_cast<int>(pad);
        pad = 0;
    }
    std::size_t total = sign_length + static_cast<std::size_t>(zeros) + length + pad;
    if (static_cast<std::size_t>(limit - at) >= total) {
        if (!field.left) {
            std::memset(at, ' ', pad);
            at += pad;
        }
        if (sign != 0) *at++ = sign;
        std::memset(at, '0', static_cast<std::size_t>(zeros));
        at += zeros;
        std::memcpy(at, body, length);
        at += length;
        if (field.left) {
            std::memset(at, ' ', pad);
            at += pad;
        }
        return at;
    }
    // Not enough room: the same bytes one at a time, as far as they fit.
    auto put = [&](char c) {
        if (at < limit) *at++ = c;
    };
    if (!field.left)
        for (std::size_t i = 0; i < pad; ++i) put(' ');
    if (sign != 0) put(sign);
    for (int i = 0; i < zeros; ++i) put('0');
    for (std::size_t i = 0; i < length; ++i) put(body[i]);
    if (field.left)
        for (std::size_t i = 0; i < pad; ++i) put(' ');
    return at;
}

char* put_number(char* at, char* limit, const Field& field, char sign, const char* digits,
                 std::size_t length) {
    int zeros = field.precision > static_cast<int>(length) ? field.precision - static_cast<int>(length) : 0;
    if (zeros > 64) zeros = 64;
    if (field.precision == 0 && length == 1 && digits[0] == '0') length = 0;
    return put_field(at, limit, field, sign, zeros, digits, length);
}

}  // namespace

std::size_t format_text_v(char* destination, std::size_t capacity, const char* format,
                          std::va_list arguments) {
    if (capacity == 0) return 0;
    char* at = destination;
    char* limit = destination + capacity - 1;  // room is kept for the terminator
    const char* p = format;
    for (;;) {
        const char* literal = p;
        while (*p != '\0' && *p != '%') ++p;
        if (p != literal) {
            std::size_t length = static_cast<std::size_t>(p - literal);
            std::size_t room = static_cast<std::size_t>(limit - at);
            if (length > room) length = room;
            std::memcpy(at, literal, length);
            at += length;
        }
        if (*p == '\0') break;
        ++p;  // the '%'

        Field field;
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
        if (*p == 'l') {
            is_long = true;
            ++p;
        }
        char scratch[24];
        char* scratch_end = scratch + sizeof scratch;
        switch (*p) {
            case 'i':
            case 'd': {
                long value = is_long ? va_arg(arguments, long) : va_arg(arguments, int);
                unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value)
                                                    : static_cast<unsigned long>(value);
                char sign = value < 0 ? '-' : (field.plus ? '+' : 0);
                char* digits = decimal_digits(scratch_end, magnitude);
                at = put_number(at, limit, field, sign, digits,
                                static_cast<std::size_t>(scratch_end - digits));
                break;
            }
            case 'u':
            case 'X':
            case 'x': {
                unsigned long value = is_long ? va_arg(arguments, unsigned long)
                                              : va_arg(arguments, unsigned);
                char* digits = *p == 'u' ? decimal_digits(scratch_end, value)
                                         : hex_digits(scratch_end, value, *p == 'X');
                at = put_number(at, limit, field, 0, digits,
                                static_cast<std::size_t>(scratch_end - digits));
                break;
            }
            case 'c': {
                char c = static_cast<char>(va_arg(arguments, int));
                field.zero = false;
                at = put_field(at, limit, field, 0, 0, &c, 1);
                break;
            }
            case 's': {
                const char* text = va_arg(arguments, const char*);
                std::size_t length = std::strlen(text);
                if (field.precision >= 0 && length > static_cast<std::size_t>(field.precision))
                    length = static_cast<std::size_t>(field.precision);
                field.zero = false;
                field.precision = -1;
                at = put_field(at, limit, field, 0, 0, text, length);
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

#include "platform/format_text.h"

#include <cstring>

namespace {

struct Sink {
    char* at;
    char* limit;  // last usable byte; reserved for the terminator
};

void put(Sink& sink, char c) {
    if (sink.at < sink.limit) *sink.at++ = c;
}

void put_repeat(Sink& sink, char c, int count) {
    while (count-- > 0) put(sink, c);
}

void put_bytes(Sink& sink, const char* text, std::size_t length) {
    std::size_t room = static_cast<std::size_t>(sink.limit - sink.at);
    if (length > room) length = room;
    std::memcpy(sink.at, text, length);
    sink.at += length;
}

struct Spec {
    bool left = false;
    bool plus = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
};

// Pads `body` (a sign or prefix already included) to the field width.
void put_field(Sink& sink, const Spec& spec, const char* body, std::size_t length,
               std::size_t sign_length) {
    int pad = spec.width - static_cast<int>(length);
    if (spec.left) {
        put_bytes(sink, body, length);
        put_repeat(sink, ' ', pad);
    } else if (spec.zero && spec.precision < 0) {
        put_bytes(sink, body, sign_length);
        put_repeat(sink, '0', pad);
        put_bytes(sink, body + sign_length, length - sign_length);
    } else {
        put_repeat(sink, ' ', pad);
        put_bytes(sink, body, length);
    }
}

void put_number(Sink& sink, const Spec& spec, unsigned long long magnitude, bool negative,
                unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[32];
    int count = 0;
    while (magnitude != 0) {
        reversed[count++] = digits[magnitude % base];
        magnitude /= base;
    }
    int minimum = spec.precision < 0 ? 1 : spec.precision;
    if (minimum > 24) minimum = 24;
    while (count < minimum) reversed[count++] = '0';

    char body[40];
    std::size_t length = 0;
    if (negative) body[length++] = '-';
    else if (spec.plus) body[length++] = '+';
    std::size_t sign_length = length;
    while (count > 0) body[length++] = reversed[--count];
    put_field(sink, spec, body, length, sign_length);
}

}  // namespace

std::size_t format_text_v(char* destination, std::size_t capacity, const char* format,
                          std::va_list arguments) {
    if (capacity == 0) return 0;
    Sink sink{destination, destination + capacity - 1};
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            put(sink, *p);
            continue;
        }
        ++p;
        Spec spec;
        for (;; ++p) {
            if (*p == '-') spec.left = true;
            else if (*p == '+') spec.plus = true;
            else if (*p == '0') spec.zero = true;
            else break;
        }
        while (*p >= '0' && *p <= '9') spec.width = spec.width * 10 + (*p++ - '0');
        if (*p == '.') {
            ++p;
            spec.precision = 0;
            while (*p >= '0' && *p <= '9') spec.precision = spec.precision * 10 + (*p++ - '0');
        }
        bool is_long = false;
        if (*p == 'l') {
            is_long = true;
            ++p;
        }
        switch (*p) {
            case 'i':
            case 'd': {
                long long value = is_long ? va_arg(arguments, long) : va_arg(arguments, int);
                bool negative = value < 0;
                unsigned long long magnitude = negative
                    ? 0ULL - static_cast<unsigned long long>(value)
                    : static_cast<unsigned long long>(value);
                put_number(sink, spec, magnitude, negative, 10, false);
                break;
            }
            case 'u':
            case 'X':
            case 'x': {
                unsigned long long value = is_long ? va_arg(arguments, unsigned long)
                                                   : va_arg(arguments, unsigned);
                unsigned base = *p == 'u' ? 10 : 16;
                put_number(sink, spec, value, false, base, *p == 'X');
                break;
            }
            case 'c': {
                char c = static_cast<char>(va_arg(arguments, int));
                put_field(sink, spec, &c, 1, 0);
                break;
            }
            case 's': {
                const char* text = va_arg(arguments, const char*);
                std::size_t length = std::strlen(text);
                if (spec.precision >= 0 && length > static_cast<std::size_t>(spec.precision))
                    length = static_cast<std::size_t>(spec.precision);
                spec.zero = false;
                put_field(sink, spec, text, length, 0);
                break;
            }
            case '%':
                put(sink, '%');
                break;
            default:
                // An unknown conversion ends the text: the format strings are the program's own.
                *sink.at = '\0';
                return static_cast<std::size_t>(sink.at - destination);
        }
    }
    *sink.at = '\0';
    return static_cast<std::size_t>(sink.at - destination);
}

std::size_t format_text(char* destination, std::size_t capacity, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::size_t length = format_text_v(destination, capacity, format, arguments);
    va_end(arguments);
    return length;
}

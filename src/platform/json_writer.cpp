#include "platform/json_writer.h"

#include "platform/encoding.h"
#include "platform/format_text.h"
#include "platform/sjis.h"

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

// Texts go out this many bytes at a time, each piece in a line's room.
constexpr std::size_t text_piece = (line_room - 8) / json_text_room(1);
constexpr std::size_t hex_piece = line_room / 2;

char* put_ascii(char* at, unsigned char c) {
    const char* escape = nullptr;
    switch (c) {
        case '"': escape = "\\\""; break;
        case '\\': escape = "\\\\"; break;
        case '\b': escape = "\\b"; break;
        case '\f': escape = "\\f"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '\t': escape = "\\t"; break;
        default: break;
    }
    if (escape != nullptr) {
        at[0] = escape[0];
        at[1] = escape[1];
        return at + 2;
    }
    if (is_control_byte(c)) {
        // "\u00XX"
        std::memcpy(at, "\\u00", 4);
        at[4] = hex_digits[c >> 4];
        at[5] = hex_digits[c & 0x0F];
        return at + 6;
    }
    *at = static_cast<char>(c);
    return at + 1;
}

}  // namespace

void put_json_text(TextLine& line, const char* text, std::size_t length) {
    require_room(line, json_text_room(length));
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = in + length;
    char* at = line.at;
    while (in < end) {
        unsigned char byte = *in++;
        if (byte < 0x80) {
            at = put_ascii(at, byte);
        } else if (is_lead_byte(byte) && in < end && is_trail_byte(*in)) {
            at = put_utf8(at, cp932_pair_character(byte, *in));
            ++in;
        } else {
            // A single byte, or a first byte without its second byte, which
            // is then taken on its own.
            at = put_utf8(at, cp932_byte_character(byte));
        }
    }
    line.at = at;
}

void json_raw(OutStream& out, const char* text) {
    TextLine line = out_line(out);
    put_bytes(line, text, std::strlen(text));
    out_take(out, line);
}

void json_begin(OutStream& out, const char* type) {
    TextLine line = out_line(out);
    put_literal(line, "{\"type\":\"");
    put_bytes(line, type, std::strlen(type));
    put_char(line, '"');
    out_take(out, line);
}

void json_end(OutStream& out) { json_raw(out, "}\n"); }

void json_key(OutStream& out, const char* key) {
    TextLine line = out_line(out);
    put_literal(line, ",\"");
    put_bytes(line, key, std::strlen(key));
    put_literal(line, "\":");
    out_take(out, line);
}

void json_number(OutStream& out, long long value) {
    TextLine line = out_line(out);
    put_long_decimal(line, value, 1);
    out_take(out, line);
}

void json_bool(OutStream& out, bool value) { json_raw(out, value ? "true" : "false"); }

void json_null(OutStream& out) { json_raw(out, "null"); }

void json_string(OutStream& out, const char* text, std::size_t length) {
    TextLine line = out_line(out);
    put_char(line, '"');
    while (length != 0) {
        std::size_t take = length < text_piece ? length : text_piece;
        // A pair is not split between two pieces: one that would be is taken whole.
        if (take < length) {
            std::size_t whole = 0;
            while (whole < take) whole += is_lead_byte(static_cast<unsigned char>(text[whole])) ? 2 : 1;
            take = whole;
        }
        put_json_text(line, text, take);
        out_next_line(out, line);
        text += take;
        length -= take;
    }
    put_char(line, '"');
    out_take(out, line);
}

void json_hex(OutStream& out, const std::uint8_t* bytes, std::size_t count) {
    TextLine line = out_line(out);
    put_char(line, '"');
    while (count != 0) {
        std::size_t take = count < hex_piece - 1 ? count : hex_piece - 1;
        require_room(line, 2 * take);
        for (std::size_t i = 0; i < take; ++i) {
            *line.at++ = hex_digits[bytes[i] >> 4];
            *line.at++ = hex_digits[bytes[i] & 0x0F];
        }
        out_next_line(out, line);
        bytes += take;
        count -= take;
    }
    put_char(line, '"');
    out_take(out, line);
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/format_text.h"
#include "platform/output.h"
#include "platform/text_line.h"

// JSON Lines written into an output stream: one object a line, LF alone at
// its end, nothing of the listing's line ends or UTF-8 conversion in
// between. Keys are the program's own ASCII names, written as given; texts
// are the listing's code page 932 bytes and go out as UTF-8 JSON strings.
// An object is written through lines of the stream's buffer, one after the
// other: each writer makes sure of the room it needs before it writes, and
// a long text or byte string goes in pieces.

// The most bytes put_json_text writes for `length` bytes of text: a byte may
// become a six-byte \u escape.
constexpr std::size_t json_text_room(std::size_t length) { return 6 * length; }

// The text as the inside of a JSON string, in UTF-8: a pair or a byte that
// code page 932 does not map becomes U+FFFD, as in the UTF-8 listing; '"',
// '\' and every control character (0x00-0x1F, 0x7F) are escaped. The line
// has room for json_text_room(length) bytes.
void put_json_text(TextLine& line, const char* text, std::size_t length);

// One object being written.
struct JsonWriter {
    OutStream& out;
    TextLine line;
};

// The line goes into the stream and the next one is taken when less than
// `length` bytes of room are left; no writer asks for more than a line holds.
[[gnu::always_inline]] inline void json_room(JsonWriter& json, std::size_t length) {
    if (room_left(json.line) < length) out_next_line(json.out, json.line);
}

// Fixed ASCII of the program, as it stands: punctuation, literals.
template <std::size_t N>
[[gnu::always_inline]] inline void json_raw(JsonWriter& json, const char (&text)[N]) {
    json_room(json, N - 1);
    put_bytes(json.line, text, N - 1);
}

// {"type":"<type>"
template <std::size_t N>
inline JsonWriter json_begin(OutStream& out, const char (&type)[N]) {
    JsonWriter json{out, out_line(out)};
    put_literal(json.line, "{\"type\":\"");
    put_bytes(json.line, type, N - 1);
    put_char(json.line, '"');
    return json;
}
// }, then the LF that ends the line, and the object goes into the stream.
inline void json_end(JsonWriter& json) {
    json_raw(json, "}\n");
    out_take(json.out, json.line);
}

// ,"<key>": ; what follows is the field's value
template <std::size_t N>
[[gnu::always_inline]] inline void json_key(JsonWriter& json, const char (&key)[N]) {
    json_room(json, N + 3);
    put_literal(json.line, ",\"");
    put_bytes(json.line, key, N - 1);
    put_literal(json.line, "\":");
}

[[gnu::always_inline]] inline void json_number(JsonWriter& json, long long value) {
    json_room(json, 24);
    if (value >= 0 && value < 1000) {
        put_decimal(json.line, static_cast<int>(value), 1);
    } else if (value >= 0 && value < 1000000) {
        // Ticks and offsets: the thousands, then three digits from the table.
        int thousands = static_cast<int>(value / 1000);
        put_decimal(json.line, thousands, 1);
        put_bytes(json.line, small_numbers.three_digits[value - 1000 * thousands], 3);
    } else {
        put_long_decimal(json.line, value, 1);
    }
}

inline void json_bool(JsonWriter& json, bool value) {
    if (value)
        json_raw(json, "true");
    else
        json_raw(json, "false");
}

inline void json_null(JsonWriter& json) { json_raw(json, "null"); }

// A JSON string of code page 932 text of any length.
void json_string(JsonWriter& json, const char* text, std::size_t length);
inline void json_string(JsonWriter& json, const char* text) { json_string(json, text, std::strlen(text)); }
// A JSON string of one of the program's own names, plain ASCII without
// quotes or backslashes, of at most 64 bytes: taken as it stands.
void json_name(JsonWriter& json, const char* name, std::size_t length);
inline void json_name(JsonWriter& json, const char* name) { json_name(json, name, std::strlen(name)); }
// The bytes as a JSON string of upper-case hexadecimal, two digits a byte,
// no spaces.
void json_hex(JsonWriter& json, const std::uint8_t* bytes, std::size_t count);

// The field writers: the key, then the value.
template <std::size_t N>
inline void json_number_field(JsonWriter& json, const char (&key)[N], long long value) {
    json_key(json, key);
    json_number(json, value);
}
template <std::size_t N>
inline void json_name_field(JsonWriter& json, const char (&key)[N], const char* name) {
    json_key(json, key);
    json_name(json, name);
}
template <std::size_t N>
inline void json_string_field(JsonWriter& json, const char (&key)[N], const char* text) {
    json_key(json, key);
    json_string(json, text);
}

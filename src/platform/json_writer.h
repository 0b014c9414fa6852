#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/output.h"
#include "platform/text_line.h"

// JSON Lines written into an output stream: one object a line, LF alone at
// its end, nothing of the listing's line ends or UTF-8 conversion in
// between. Keys are the program's own ASCII names, written as given; texts
// are the listing's code page 932 bytes and go out as UTF-8 JSON strings.
// Each value is written through lines of the stream's buffer (out_line),
// a long one in pieces that each fit a line's room.

// The most bytes put_json_text writes for `length` bytes of text: a byte may
// become a six-byte \u escape.
constexpr std::size_t json_text_room(std::size_t length) { return 6 * length; }

// The text as the inside of a JSON string, in UTF-8: a pair or a byte that
// code page 932 does not map becomes U+FFFD, as in the UTF-8 listing; '"',
// '\' and every control character (0x00-0x1F, 0x7F) are escaped. The line
// has room for json_text_room(length) bytes.
void put_json_text(TextLine& line, const char* text, std::size_t length);

// {"type":"<type>"
void json_begin(OutStream& out, const char* type);
// }, then the LF that ends the line
void json_end(OutStream& out);
// ,"<key>": ; what follows is the field's value
void json_key(OutStream& out, const char* key);
// Punctuation and other fixed ASCII, as it stands: "[", "]", ",", "{", "}".
void json_raw(OutStream& out, const char* text);
void json_number(OutStream& out, long long value);
void json_bool(OutStream& out, bool value);
void json_null(OutStream& out);
// A JSON string of code page 932 text of any length.
void json_string(OutStream& out, const char* text, std::size_t length);
inline void json_string(OutStream& out, const char* text) { json_string(out, text, std::strlen(text)); }
// The bytes as a JSON string of upper-case hexadecimal, two digits a byte,
// no spaces.
void json_hex(OutStream& out, const std::uint8_t* bytes, std::size_t count);

// The field writers: the key, then the value.
inline void json_number_field(OutStream& out, const char* key, long long value) {
    json_key(out, key);
    json_number(out, value);
}
inline void json_string_field(OutStream& out, const char* key, const char* text) {
    json_key(out, key);
    json_string(out, text);
}

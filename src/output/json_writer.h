#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "output/output.h"
#include "text/format_text.h"
#include "text/text_line.h"

// JSON Lines written into an output stream: one object a line, LF alone at
// its end, nothing of the listing's line ends or UTF-8 conversion in
// between. Keys are the program's own ASCII names, written as given; texts
// are the listing's code page 932 bytes and go out as UTF-8 JSON strings.
// An object is written through lines of the stream's buffer, one after the
// other: each writer makes sure of the room it needs before it writes, and
// a long text or byte string goes in pieces.
//
// The writers of the event objects, of which a listing has hundreds of
// thousands, keep their line as a value (a TextLine that nothing else can
// reach stays in registers); the others go through a JsonWriter.

// The most bytes put_json_text writes for `length` bytes of text: a byte may
// become a six-byte \u escape.
constexpr std::size_t json_text_room(std::size_t length) { return 6 * length; }

// Texts and byte strings longer than these go in pieces, each of which fits
// a line's room with the quotes.
constexpr std::size_t json_text_piece = (line_room - 8) / json_text_room(1);
constexpr std::size_t json_hex_piece = (line_room - 8) / 2;

// The text as the inside of a JSON string, in UTF-8: a pair or a byte that
// code page 932 does not map becomes U+FFFD, as in the UTF-8 listing; '"',
// '\' and every control character (0x00-0x1F, 0x7F) are escaped; no byte or
// pair of code page 932 maps to U+0080-U+009F, so no C1 control comes out.
// The line has room for json_text_room(length) bytes; where it stopped.
char* put_json_text_at(TextLine line, const char* text, std::size_t length);

// Eight bytes at once: true when one of them is escaped or begins a
// character above ASCII (0x00-0x1F, '"', '\\', 0x7F and up). Each test only
// tells whether some byte of the word has the property, which is all that
// is asked.
constexpr bool json_word_escapes(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    std::uint64_t below_space = (word - 0x20 * ones) & ~word;
    std::uint64_t from_delete = (word + ones) | word;
    std::uint64_t quote = word ^ (0x22 * ones);
    std::uint64_t backslash = word ^ (0x5C * ones);
    std::uint64_t zero_found = ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash);
    return ((below_space | from_delete | zero_found) & highs) != 0;
}

// The same, inlined where an event's text is written: the whole words of
// plain ASCII without escapes, as the listing's own lines are, are copied
// as they stand, then a text that is plain to its end gets its last bytes
// as the word that ends it; what is left goes through put_json_text_at.
[[gnu::always_inline]] inline void put_json_text(TextLine& line, const char* text, std::size_t length) {
    require_room(line, json_text_room(length));
    std::size_t done = 0;
    std::uint64_t word;
    for (; done + 8 <= length; done += 8) {
        std::memcpy(&word, text + done, 8);
        if (json_word_escapes(word)) break;
        std::memcpy(line.at + done, &word, 8);
    }
    if (done == length) {
        line.at += length;
        return;
    }
    if (done >= 8 && done + 8 > length) {
        std::memcpy(&word, text + length - 8, 8);
        if (!json_word_escapes(word)) {
            std::memcpy(line.at + length - 8, &word, 8);
            line.at += length;
            return;
        }
    }
    // The plain bytes copied end where a character of the rest begins.
    line.at += done;
    line.at = put_json_text_at(line, text + done, length - done);
}

// The line goes into the stream and the next one is taken when less than
// `length` bytes of room are left; no writer asks for more than a line holds.
[[gnu::always_inline]] inline void json_room(OutStream& out, TextLine& line, std::size_t length) {
    if (room_left(line) < length) out_next_line(out, line);
}

// The inside of a JSON string of code page 932 text of any length.
TextLine json_long_text_inside(OutStream& out, TextLine line, const char* text, std::size_t length);
[[gnu::always_inline]] inline void json_text_inside(OutStream& out, TextLine& line, const char* text,
                                                    std::size_t length) {
    if (length > json_text_piece) {
        line = json_long_text_inside(out, line, text, length);
        return;
    }
    json_room(out, line, json_text_room(length));
    put_json_text(line, text, length);
}

// Each byte as two upper-case hexadecimal digits, no spaces.
[[gnu::always_inline]] inline void put_hex_pairs(TextLine& line, const std::uint8_t* bytes, std::size_t count) {
    require_room(line, 2 * count);
    char* at = line.at;
    for (std::size_t i = 0; i < count; ++i) std::memcpy(at + 2 * i, hex_pairs.of[bytes[i]], 2);
    line.at = at + 2 * count;
}

// The inside of a JSON string of the bytes in hexadecimal, of any length.
TextLine json_long_hex_inside(OutStream& out, TextLine line, const std::uint8_t* bytes, std::size_t count);
[[gnu::always_inline]] inline void json_hex_inside(OutStream& out, TextLine& line, const std::uint8_t* bytes,
                                                   std::size_t count) {
    if (count > json_hex_piece) {
        line = json_long_hex_inside(out, line, bytes, count);
        return;
    }
    json_room(out, line, 2 * count);
    put_hex_pairs(line, bytes, count);
}

// The most bytes a number takes: the digits of a long long and its sign.
constexpr std::size_t json_number_room = 24;

// A number of 0-999: its digits, from a table row of the listing's numbers.
[[gnu::always_inline]] inline void put_json_small_number(TextLine& line, unsigned value) {
    require_room(line, 8);
    // The bytes past the digits are the next writer's to overwrite.
    std::memcpy(line.at, small_numbers.left[value], 8);
    line.at += small_numbers.length[value];
}

// A number in json_number_room bytes of the line.
[[gnu::always_inline]] inline void put_json_number(TextLine& line, long long value) {
    require_room(line, json_number_room);
    if (value >= 0 && value < 1000) {
        put_json_small_number(line, static_cast<unsigned>(value));
    } else if (value >= 0 && value < 1000000) {
        // Ticks and offsets: the thousands, then three digits from the table.
        int thousands = static_cast<int>(value / 1000);
        put_json_small_number(line, static_cast<unsigned>(thousands));
        put_bytes(line, small_numbers.three_digits[value - 1000 * thousands], 3);
    } else {
        put_long_decimal(line, value, 1);
    }
}

// One object being written.
struct JsonWriter {
    OutStream& out;
    TextLine line;
};

[[gnu::always_inline]] inline void json_room(JsonWriter& json, std::size_t length) {
    json_room(json.out, json.line, length);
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
// The object's closing brace and its line end: LF, on a stream of JSON Lines.
[[gnu::always_inline]] inline void put_object_end(TextLine& line) {
    put_char(line, '}');
    put_line_end(line);
}

// The object's end, and the object goes into the stream.
inline void json_end(JsonWriter& json) {
    json_room(json, 3);
    put_object_end(json.line);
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
    json_room(json, json_number_room);
    put_json_number(json.line, value);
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
// A JSON string of text that is UTF-8 already (a name from the system),
// every byte kept as it stands but '"', '\' and the control characters,
// which are escaped as in json_string, and U+0080-U+009F, escaped as
// \u0080-\u009F.
void json_utf8_string(JsonWriter& json, std::string_view text);
// "path", so that a program can open the file or folder again: the path it
// was opened by, as stored, where that is valid UTF-8. A path that is not
// (Shift_JIS bytes of an old archive) has its shown form, in code page 932,
// as "path" and every byte it is stored as in "path_bytes".
void json_path_fields(JsonWriter& json, const char* shown_path, std::string_view opened_path);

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

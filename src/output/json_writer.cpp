#include "output/json_writer.h"

#include "text/encoding.h"
#include "text/sjis.h"

namespace {

// What a byte becomes: 0 for itself, the second character of a
// two-character escape, 'u' for "\u00XX", or 'x' for a byte above 0x7F,
// which begins a character of code page 932.
struct EscapeTable {
    char of[256];
};

constexpr EscapeTable make_escape_table() {
    EscapeTable table{};
    for (int c = 0; c < 256; ++c) {
        char escape = 0;
        if (c >= 0x80) escape = 'x';
        else if (is_control_byte(static_cast<unsigned char>(c))) escape = 'u';
        table.of[c] = escape;
    }
    table.of[static_cast<unsigned char>('"')] = '"';
    table.of[static_cast<unsigned char>('\\')] = '\\';
    table.of[static_cast<unsigned char>('\b')] = 'b';
    table.of[static_cast<unsigned char>('\f')] = 'f';
    table.of[static_cast<unsigned char>('\n')] = 'n';
    table.of[static_cast<unsigned char>('\r')] = 'r';
    table.of[static_cast<unsigned char>('\t')] = 't';
    return table;
}

constexpr EscapeTable escapes = make_escape_table();

// Each byte on its own among plain letters, and a word of it alone, is
// found by the word test exactly when the table escapes it.
constexpr bool word_test_agrees() {
    constexpr std::uint64_t letters = 0x4141414141414141u;
    for (unsigned c = 0; c < 256; ++c) {
        bool escaped = escapes.of[c] != 0;
        if (json_word_escapes(c * 0x0101010101010101u) != escaped) return false;
        for (unsigned place = 0; place < 64; place += 8) {
            std::uint64_t word = (letters & ~(std::uint64_t{0xFF} << place)) | (std::uint64_t{c} << place);
            if (json_word_escapes(word) != escaped) return false;
        }
    }
    return true;
}
static_assert(word_test_agrees());

// The escape of a byte that the table escapes: \n and the like, or \u00XX.
inline char* put_json_escape(char* at, unsigned char byte, char escape) {
    if (escape != 'u') {
        at[0] = '\\';
        at[1] = escape;
        return at + 2;
    }
    std::memcpy(at, "\\u00", 4);
    std::memcpy(at + 4, hex_pairs.of[byte], 2);
    return at + 6;
}

// One character of the text, a byte or a pair, from `in`; where the next
// one goes.
inline char* put_json_byte(char* at, const unsigned char*& in, const unsigned char* end) {
    unsigned char byte = *in++;
    char escape = escapes.of[byte];
    if (escape == 0) {
        *at++ = static_cast<char>(byte);
    } else if (escape != 'x') {
        at = put_json_escape(at, byte, escape);
    } else if (is_lead_byte(byte) && in < end && is_trail_byte(*in)) {
        at = put_utf8(at, cp932_pair_character(byte, *in));
        ++in;
    } else {
        // A single byte, or a first byte without its second byte, which
        // is then taken on its own.
        at = put_utf8(at, cp932_byte_character(byte));
    }
    return at;
}

// A byte of UTF-8 text: itself, or its escape.
inline char* put_json_utf8_byte(char* at, unsigned char byte) {
    char escape = escapes.of[byte];
    if (escape == 0 || escape == 'x') {
        *at++ = static_cast<char>(byte);
        return at;
    }
    return put_json_escape(at, byte, escape);
}

}  // namespace

char* put_json_text_at(TextLine line, const char* text, std::size_t length) {
    require_room(line, json_text_room(length));
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = in + length;
    char* at = line.at;
    // A text from the file is mostly ASCII around its other characters:
    // eight bytes at a time, and a word that holds anything else byte by byte.
    while (end - in >= 8) {
        std::uint64_t word;
        std::memcpy(&word, in, 8);
        if (json_word_escapes(word)) {
            for (const unsigned char* stop = in + 8; in < stop;) at = put_json_byte(at, in, end);
            continue;
        }
        std::memcpy(at, &word, 8);
        in += 8;
        at += 8;
    }
    while (in < end) at = put_json_byte(at, in, end);
    return at;
}

void json_name(JsonWriter& json, const char* name, std::size_t length) {
    json_room(json, length + 2);
    put_char(json.line, '"');
    put_bytes(json.line, name, length);
    put_char(json.line, '"');
}

TextLine json_long_text_inside(OutStream& out, TextLine line, const char* text, std::size_t length) {
    while (length != 0) {
        std::size_t take = length < json_text_piece ? length : json_text_piece;
        // A pair is not split between two pieces: one that would be is taken whole.
        if (take < length) {
            std::size_t whole = 0;
            while (whole < take) whole += is_lead_byte(static_cast<unsigned char>(text[whole])) ? 2 : 1;
            take = whole;
        }
        json_room(out, line, json_text_room(take));
        put_json_text(line, text, take);
        text += take;
        length -= take;
    }
    return line;
}

void json_string(JsonWriter& json, const char* text, std::size_t length) {
    json_raw(json, "\"");
    json_text_inside(json.out, json.line, text, length);
    json_raw(json, "\"");
}

TextLine json_long_hex_inside(OutStream& out, TextLine line, const std::uint8_t* bytes, std::size_t count) {
    while (count != 0) {
        std::size_t take = count < json_hex_piece ? count : json_hex_piece;
        json_room(out, line, 2 * take);
        put_hex_pairs(line, bytes, take);
        bytes += take;
        count -= take;
    }
    return line;
}

void json_hex(JsonWriter& json, const std::uint8_t* bytes, std::size_t count) {
    json_raw(json, "\"");
    json_hex_inside(json.out, json.line, bytes, count);
    json_raw(json, "\"");
}

void json_utf8_string(JsonWriter& json, std::string_view text) {
    json_raw(json, "\"");
    // The bytes are copied, not converted: a piece may end inside a character.
    for (std::size_t done = 0; done < text.size();) {
        std::size_t take = text.size() - done < json_text_piece ? text.size() - done : json_text_piece;
        json_room(json, json_text_room(take));
        require_room(json.line, json_text_room(take));
        char* at = json.line.at;
        std::size_t i = done;
        while (i < done + take) {
            const unsigned char byte = static_cast<unsigned char>(text[i++]);
            // U+0080-U+009F (0xC2 0x80-0x9F) are controls to a terminal:
            // escaped like the others. The pair may run one byte into the
            // next piece, whose room its six bytes fit.
            if (i < text.size() && is_c1_in_utf8(byte, static_cast<unsigned char>(text[i]))) {
                at = put_json_escape(at, static_cast<unsigned char>(text[i++]), 'u');
                continue;
            }
            at = put_json_utf8_byte(at, byte);
        }
        json.line.at = at;
        done = i;
    }
    json_raw(json, "\"");
}

void json_path_fields(JsonWriter& json, const char* shown_path, std::string_view opened_path) {
    json_key(json, "path");
    if (is_valid_utf8(opened_path)) {
        json_utf8_string(json, opened_path);
        return;
    }
    json_string(json, shown_path);
    json_key(json, "path_bytes");
    json_hex(json, reinterpret_cast<const std::uint8_t*>(opened_path.data()), opened_path.size());
}

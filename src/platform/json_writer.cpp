#include "platform/json_writer.h"

#include "platform/encoding.h"
#include "platform/sjis.h"

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

struct HexPairs {
    char of[256][2];
};

constexpr HexPairs make_hex_pairs() {
    HexPairs pairs{};
    for (int b = 0; b < 256; ++b) {
        pairs.of[b][0] = hex_digits[b >> 4];
        pairs.of[b][1] = hex_digits[b & 0x0F];
    }
    return pairs;
}

constexpr HexPairs hex_pairs = make_hex_pairs();

// Texts and byte strings go in pieces that fit a line's room with the quotes.
constexpr std::size_t text_piece = (line_room - 8) / json_text_room(1);
constexpr std::size_t hex_piece = (line_room - 8) / 2;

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

}  // namespace

void put_json_text(TextLine& line, const char* text, std::size_t length) {
    require_room(line, json_text_room(length));
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = in + length;
    char* at = line.at;
    while (in < end) {
        unsigned char byte = *in++;
        char escape = escapes.of[byte];
        if (escape == 0) {
            *at++ = static_cast<char>(byte);
        } else if (escape != 'x') {
            if (escape != 'u') {
                at[0] = '\\';
                at[1] = escape;
                at += 2;
            } else {
                std::memcpy(at, "\\u00", 4);
                at[4] = hex_digits[byte >> 4];
                at[5] = hex_digits[byte & 0x0F];
                at += 6;
            }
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

void json_name(JsonWriter& json, const char* name, std::size_t length) {
    json_room(json, length + 2);
    put_char(json.line, '"');
    put_bytes(json.line, name, length);
    put_char(json.line, '"');
}

void json_string(JsonWriter& json, const char* text, std::size_t length) {
    if (length <= text_piece) {
        // Nearly every text fits one piece: one room for it and its quotes.
        json_room(json, json_text_room(length) + 2);
        put_char(json.line, '"');
        put_json_text(json.line, text, length);
        put_char(json.line, '"');
        return;
    }
    json_raw(json, "\"");
    while (length != 0) {
        std::size_t take = length < text_piece ? length : text_piece;
        // A pair is not split between two pieces: one that would be is taken whole.
        if (take < length) {
            std::size_t whole = 0;
            while (whole < take) whole += is_lead_byte(static_cast<unsigned char>(text[whole])) ? 2 : 1;
            take = whole;
        }
        json_room(json, json_text_room(take));
        put_json_text(json.line, text, take);
        text += take;
        length -= take;
    }
    json_raw(json, "\"");
}

void json_hex(JsonWriter& json, const std::uint8_t* bytes, std::size_t count) {
    json_raw(json, "\"");
    while (count != 0) {
        std::size_t take = count < hex_piece ? count : hex_piece;
        json_room(json, 2 * take);
        require_room(json.line, 2 * take);
        char* at = json.line.at;
        for (std::size_t i = 0; i < take; ++i) std::memcpy(at + 2 * i, hex_pairs.of[bytes[i]], 2);
        json.line.at = at + 2 * take;
        bytes += take;
        count -= take;
    }
    json_raw(json, "\"");
}

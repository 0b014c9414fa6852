/*
 * Converts text between code page 932 and Unicode through tables and writes it as UTF-8. A text
 * may come in pieces: the state carries a lead byte left at the end of one piece into the next
 * call, so one state must see the pieces in order, with the finishing call last. Bytes that form
 * no mapped character become the replacement character. The output room is the caller's to provide
 * and is not checked here.
 */
#include "platform/encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/cp932_table.h"
#include "platform/sjis.h"

namespace {

constexpr char32_t first_half_width_katakana = 0xFF61;  // for the byte 0xA1

// Every character of code page 932 lies below U+10000: three bytes at most.
char* put_utf8(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

char32_t cp932_byte_character(unsigned char byte) {
    if (byte < 0x80) return byte;
    // Half-width katakana keep the same order in both sets, so an offset is enough: 0xB1 gives
    // 0xFF61 + 0x10 = U+FF71.
    if (byte >= 0xA1 && byte <= 0xDF) return first_half_width_katakana + (byte - 0xA1);
    return replacement_character;
}

char32_t cp932_pair_character(unsigned char lead, unsigned char trail) {
    // Both bytes are checked before the table is read: a trail below 0x40 would make the column
    // index negative.
    if (!is_lead_byte(lead) || !is_trail_byte(trail)) return replacement_character;
    std::uint16_t value = cp932_pair_rows[cp932_row(lead)][trail - 0x40];
    return value != 0 ? value : replacement_character;
}

int cp932_code(char32_t character) {
    if (character < 0x80) return static_cast<int>(character);
    if (character >= first_half_width_katakana && character <= first_half_width_katakana + (0xDF - 0xA1))
        return static_cast<int>(0xA1 + (character - first_half_width_katakana));
    const Cp932Reverse* end = cp932_reverse + cp932_reverse_count;
    const Cp932Reverse* found = std::lower_bound(
        cp932_reverse, end, character, [](const Cp932Reverse& entry, char32_t c) { return entry.unicode < c; });
    // The search stops at the first entry not below the character, so a gap must be told from a
    // hit.
    if (found == end || found->unicode != character) return -1;
    return found->code;
}

std::size_t cp932_to_utf8(Utf8Conversion& state, const char* text, std::size_t length, char* out) {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = in + length;
    char* at = out;
    // Joins a split pair: 0x82 left by the last piece and 0xA0 first in this one give U+3042. An
    // empty piece leaves the lead waiting.
    if (state.pending_lead != 0 && in < end) {
        unsigned char lead = state.pending_lead;
        state.pending_lead = 0;
        if (is_trail_byte(*in)) {
            at = put_utf8(at, cp932_pair_character(lead, *in));
            ++in;
        } else {
            at = put_utf8(at, replacement_character);
        }
    }
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    while (in < end) {
        // The listing is nearly all ASCII: copy it eight bytes at a time.
        while (end - in >= 8) {
            std::uint64_t word;
            std::memcpy(&word, in, 8);
            if ((word & high_bits) != 0) break;
            std::memcpy(at, &word, 8);
            in += 8;
            at += 8;
        }
        while (in < end && *in < 0x80) *at++ = static_cast<char>(*in++);
        if (in == end) break;
        unsigned char byte = *in;
        if (!is_lead_byte(byte)) {
            at = put_utf8(at, cp932_byte_character(byte));
            in += 1;
        } else if (in + 1 == end) {
            state.pending_lead = byte;
            in += 1;
        } else if (is_trail_byte(in[1])) {
            at = put_utf8(at, cp932_pair_character(byte, in[1]));
            in += 2;
        } else {
            // Only the lead is replaced; the byte after it is read again on its own, so 0x81 0x20
            // gives U+FFFD and then a space.
            at = put_utf8(at, replacement_character);
            in += 1;
        }
    }
    return static_cast<std::size_t>(at - out);
}

std::size_t cp932_to_utf8_finish(Utf8Conversion& state, char* out) {
    if (state.pending_lead == 0) return 0;
    state.pending_lead = 0;
    return static_cast<std::size_t>(put_utf8(out, replacement_character) - out);
}

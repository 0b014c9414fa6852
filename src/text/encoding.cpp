/*
 * Converts text between code page 932 and UTF-8. Listing text goes to UTF-8 in pieces:
 * cp932_to_utf8 keeps a lead byte cut off at a piece's end in the state, and cp932_to_utf8_finish
 * must follow the last piece to flush it. Names go the other way through name_in_cp932, which
 * joins kana with their separate voicing marks and looks up each character's code; one without a
 * code becomes a question mark.
 */
#include "text/encoding.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/byte_words.h"
#include "text/cp932_table.h"
#include "text/sjis.h"

namespace {

constexpr char32_t first_half_width_katakana = 0xFF61;  // for the byte 0xA1
constexpr char32_t voiced_mark = 0x3099;
constexpr char32_t semi_voiced_mark = 0x309A;

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The voiced or semi-voiced form of a kana, or 0 when it has none. The
// katakana that have such forms lie 0x60 above their hiragana.
char32_t composed_kana(char32_t base, char32_t mark) {
    // Katakana are moved down onto their hiragana, tested there and moved back by `shift`: U+30AB
    // becomes U+304B, which gives U+304C + 0x60 = U+30AC.
    char32_t shift = 0;
    if (base >= 0x30A1 && base <= 0x30FE) {
        // These four have a voiced form in katakana alone, so they are answered before the shift:
        // U+30EF gives U+30F7.
        if (mark == voiced_mark && base >= 0x30EF && base <= 0x30F2) return base + 8;  // wa wi we wo
        shift = 0x60;
        base -= shift;
    }
    // Plain and voiced kana alternate here, so an even offset is a plain one; the small tsu at
    // U+3063 breaks the step, so tsu, te and to are listed singly.
    bool ka_to_chi = base >= 0x304B && base <= 0x3061 && (base - 0x304B) % 2 == 0;
    bool tsu_to_to = base == 0x3064 || base == 0x3066 || base == 0x3068;
    bool ha_to_ho = base >= 0x306F && base <= 0x307B && (base - 0x306F) % 3 == 0;
    if (mark == voiced_mark) {
        if (ka_to_chi || tsu_to_to || ha_to_ho || base == 0x309D) return base + 1 + shift;  // 0x309D: iteration mark
        if (base == 0x3046) return 0x3094 + shift;                                          // u
    } else if (ha_to_ho) {
        return base + 2 + shift;
    }
    return 0;
}

// The character at `at` of a valid UTF-8 text, no composition.
char32_t decode_utf8(const unsigned char* text, std::size_t& at) {
    // The lead byte alone decides how many bytes are read, with no check against the end, so the
    // text must be valid. E3 81 8B gives 0x3000 | 0x40 | 0x0B = U+304B.
    unsigned char c = text[at];
    if (c < 0x80) {
        at += 1;
        return c;
    }
    if (c < 0xE0) {
        char32_t value = (c & 0x1Fu) << 6 | (text[at + 1] & 0x3Fu);
        at += 2;
        return value;
    }
    if (c < 0xF0) {
        char32_t value = (c & 0x0Fu) << 12 | (text[at + 1] & 0x3Fu) << 6 | (text[at + 2] & 0x3Fu);
        at += 3;
        return value;
    }
    char32_t value = (c & 0x07u) << 18 | (text[at + 1] & 0x3Fu) << 12 | (text[at + 2] & 0x3Fu) << 6 |
                     (text[at + 3] & 0x3Fu);
    at += 4;
    return value;
}

bool has_byte_above_ascii(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

// Writes one to three bytes and returns the position after them. There is no four-byte form, so
// `c` must be at most 0xFFFF.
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

char32_t cp932_byte_character(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xA1 && byte <= 0xDF) return first_half_width_katakana + (byte - 0xA1);
    return replacement_character;
}

char32_t cp932_pair_character(unsigned char lead, unsigned char trail) {
    // The trail check also guards the index below, as a row starts at trail byte 0x40.
    if (!is_lead_byte(lead) || !is_trail_byte(trail)) return replacement_character;
    std::uint16_t value = cp932_pair_rows[cp932_row(lead)][trail - 0x40];
    return value != 0 ? value : replacement_character;
}

// Gives a single byte's code below 0x100, a pair as lead * 256 + trail, or -1 when there is none.
// The binary search needs cp932_reverse sorted by `unicode`.
int cp932_code(char32_t character) {
    if (character < 0x80) return static_cast<int>(character);
    if (character >= first_half_width_katakana && character <= first_half_width_katakana + (0xDF - 0xA1))
        return static_cast<int>(0xA1 + (character - first_half_width_katakana));
    const Cp932Reverse* end = cp932_reverse + cp932_reverse_count;
    const Cp932Reverse* found = std::lower_bound(
        cp932_reverse, end, character, [](const Cp932Reverse& entry, char32_t c) { return entry.unicode < c; });
    if (found == end || found->unicode != character) return -1;
    return found->code;
}

int name_character_code(char32_t character) {
    // Code page 932 decodes these codes to look-alike characters, 0x8160 to U+FF5E for one; the
    // forms that other Shift_JIS mappings use are matched here, ahead of the reverse search.
    switch (character) {
        case 0x301C: return 0x8160;
        case 0x2016: return 0x8161;
        case 0x2212: return 0x817C;
        case 0x00A2: return 0x8191;
        case 0x00A3: return 0x8192;
        case 0x00AC: return 0x81CA;
        default: return cp932_code(character);
    }
}

namespace {

// The listing is nearly all ASCII: it is copied whole blocks at a time, up
// to a byte above 0x7F or the last few bytes. `at` has room for end - in bytes.
void copy_plain_ascii(const unsigned char*& in, const unsigned char* end, char*& at) {
#if defined(__SSE2__)
    while (end - in >= 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        // The whole block is stored before it is tested: `at` moves only past the ASCII part, so
        // later output overwrites the rest.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), block);
        int stops = _mm_movemask_epi8(block);
        if (stops != 0) {
            auto before = static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(stops)));
            in += before;
            at += before;
            return;
        }
        in += 16;
        at += 16;
    }
#endif
    while (end - in >= 8) {
        std::uint64_t word;
        std::memcpy(&word, in, 8);
        std::memcpy(at, &word, 8);
        std::uint64_t stops = word & byte_high_bits;
        if (stops != 0) {
            // The flag of byte k is bit 8k + 7: a stop at the sixth byte gives 47 / 8 = 5 bytes to
            // keep.
            auto before = static_cast<std::size_t>(std::countr_zero(stops) / 8);
            in += before;
            at += before;
            return;
        }
        in += 8;
        at += 8;
    }
}

}  // namespace

// `out` needs room for 3 * length + 3 bytes: an input byte can give three, and a pending lead
// without its trail gives up to three more before any input is used.
std::size_t cp932_to_utf8(Utf8Conversion& state, const char* text, std::size_t length, char* out) {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = in + length;
    char* at = out;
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
    while (in < end) {
        copy_plain_ascii(in, end, at);
        if (in == end) break;
        unsigned char byte = *in;
        if (byte < 0x80) {
            *at++ = static_cast<char>(byte);
            ++in;
        } else if (!is_lead_byte(byte)) {
            at = put_utf8(at, cp932_byte_character(byte));
            in += 1;
        } else if (in + 1 == end) {
            state.pending_lead = byte;
            in += 1;
        } else if (is_trail_byte(in[1])) {
            at = put_utf8(at, cp932_pair_character(byte, in[1]));
            in += 2;
        } else {
            // Only the lead is used up: the byte after it is decoded on its own, so a line feed
            // there survives.
            at = put_utf8(at, replacement_character);
            in += 1;
        }
    }
    return static_cast<std::size_t>(at - out);
}

std::size_t cp932_to_utf8_finish(Utf8Conversion& state, char* out) {
    char* at = out;
    if (state.pending_lead != 0) at = put_utf8(at, replacement_character);
    state.pending_lead = 0;
    return static_cast<std::size_t>(at - out);
}

bool is_valid_utf8(std::string_view text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80;   // bounds of the second byte: they rule out
        unsigned char high = 0xBF;  // overlong forms, surrogates and > U+10FFFF
        // C0 and C1 could only begin overlong forms of ASCII, and F5 and above would pass
        // U+10FFFF, so they are refused below.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (size - i < length) return false;
        if (p[i + 1] < low || p[i + 1] > high) return false;
        for (std::size_t k = 2; k < length; ++k)
            if (!is_continuation(p[i + k])) return false;
        i += length;
    }
    return true;
}

char32_t next_composed_character(std::string_view utf8, std::size_t& at) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(utf8.data());
    char32_t c = decode_utf8(text, at);
    if (c < 0x3046 || at >= utf8.size()) return c;
    std::size_t after_mark = at;
    char32_t mark = decode_utf8(text, after_mark);
    if (mark != voiced_mark && mark != semi_voiced_mark) return c;
    char32_t composed = composed_kana(c, mark);
    // `at` stays before the mark, which the next call returns as a character of its own.
    if (composed == 0) return c;
    at = after_mark;
    return composed;
}

std::string name_in_cp932(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    // A name that is not valid UTF-8 is taken as code page 932 already: its bytes pass unchanged
    // except control bytes.
    if (!has_byte_above_ascii(name) || !is_valid_utf8(name)) {
        for (char c : name) shown += is_control_byte(static_cast<unsigned char>(c)) ? '?' : c;
        return shown;
    }
    for (std::size_t at = 0; at < name.size();) {
        char32_t c = next_composed_character(name, at);
        // The range test comes first because the cast keeps only the low byte: U+300A would
        // otherwise look like a line feed.
        int code = (c < 0x80 && is_control_byte(static_cast<unsigned char>(c))) ? -1 : name_character_code(c);
        if (code < 0) {
            shown += '?';
        } else if (code < 0x100) {
            shown += static_cast<char>(code);
        } else {
            shown += static_cast<char>(code >> 8);
            shown += static_cast<char>(code & 0xFF);
        }
    }
    return shown;
}

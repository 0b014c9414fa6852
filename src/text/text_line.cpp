#include "text/text_line.h"

char* put_text_with_line_feeds(TextLine line, const char* text, std::size_t length) {
    while (length != 0) {
        const char* lf = static_cast<const char*>(std::memchr(text, '\n', length));
        std::size_t before = lf != nullptr ? static_cast<std::size_t>(lf - text) : length;
        put_bytes(line, text, before);
        if (lf == nullptr) break;
        put_line_end(line);
        text += before + 1;
        length -= before + 1;
    }
    return line.at;
}

namespace {

// A byte that code page 932 shows on its own: ASCII (controls are judged
// before) and the half-width katakana.
bool is_single_character(unsigned char c) { return c < 0x80 || (c >= 0xA1 && c <= 0xDF); }

// A first byte with its second byte right after it, inside the text.
bool begins_pair(const unsigned char* text, std::size_t at, std::size_t length) {
    return is_lead_byte(text[at]) && at + 1 < length && is_trail_byte(text[at + 1]);
}

// 0xC2 with a byte 0x80-0x9F after it, inside the text: a C1 control in UTF-8.
bool begins_c1(const unsigned char* text, std::size_t at, std::size_t length) {
    return at + 1 < length && is_c1_in_utf8(text[at], text[at + 1]);
}

}  // namespace

char* put_guarded_text(char* at, TextGuard guard, const char* text, std::size_t length) {
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    const bool whole_characters = guard != TextGuard::controls;
    const bool no_c1 = guard == TextGuard::cp932_bytes;
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char c = in[i];
        if (is_control_byte(c) || (no_c1 && begins_c1(in, i, length))) {
            *at++ = '?';
        } else if (!whole_characters || is_single_character(c)) {
            *at++ = static_cast<char>(c);
        } else if (begins_pair(in, i, length)) {
            // A pair whose second byte 0xC2 would begin a C1 control: a
            // terminal of code page 932 would take its first byte with the
            // "?", so both bytes go.
            const bool c1_after = no_c1 && begins_c1(in, i + 1, length);
            at[0] = c1_after ? '?' : static_cast<char>(c);
            at[1] = c1_after ? '?' : static_cast<char>(in[i + 1]);
            at += 2;
            ++i;
        } else {
            // 0x80, 0xA0, 0xFD-0xFF, or a first byte without its second byte:
            // a terminal of code page 932 would take it with the byte after it.
            *at++ = '?';
        }
    }
    return at;
}

std::size_t whole_character_length(const char* text, std::size_t length, std::size_t limit) {
    if (length <= limit) return length;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    std::size_t at = 0;
    std::size_t last = 0;  // the bytes of the last character taken
    while (at < limit) {
        std::size_t step = begins_pair(in, at, length) ? 2 : 1;
        if (at + step > limit) break;
        at += step;
        last = step;
    }
    // Nor is 0xC2 parted from the byte after it, with which a guard judges it.
    if (at > last && begins_c1(in, at - 1, length)) at -= last;
    return at != 0 ? at : limit;
}

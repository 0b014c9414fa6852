#pragma once

// Byte classes of Shift_JIS (code page 932) text and the one ASCII case
// folding the program uses.

// The first byte of a double-byte character.
constexpr bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// A byte that can follow a first byte as the second byte of a pair.
constexpr bool is_trail_byte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// A control byte: never shown as it is in a name, never half of a pair.
constexpr bool is_control_byte(unsigned char c) { return c < 0x20 || c == 0x7F; }

// 0xC2 then 0x80-0x9F: U+0080-U+009F in UTF-8, the C1 controls (0xC2 0x9B is
// CSI) to a terminal that decodes UTF-8. In code page 932 the same bytes are
// a half-width kana and a byte that begins a pair, or 0x80.
constexpr bool is_c1_in_utf8(unsigned char first, unsigned char second) {
    return first == 0xC2 && second >= 0x80 && second <= 0x9F;
}

// "a" to "z" become "A" to "Z"; every other byte, Shift_JIS bytes included, stays.
constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

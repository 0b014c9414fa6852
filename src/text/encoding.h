#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Code page 932 (Shift_JIS as Windows defines it) and UTF-8: the listing's
// own bytes turned into UTF-8 for a UTF-8 terminal or --utf8, and names from
// the system turned into code page 932 for showing.

// Written for every byte or pair that code page 932 does not map.
inline constexpr char32_t replacement_character = 0xFFFD;

// The UTF-8 form of a character below U+10000, as every character of code
// page 932 is: three bytes at most. Returns the end.
char* put_utf8(char* out, char32_t c);

// The character of a byte that stands alone: 0x00-0x7F as ASCII, 0xA1-0xDF
// the half-width katakana; U+FFFD for 0x80, 0xA0, 0xFD-0xFF and first bytes.
char32_t cp932_byte_character(unsigned char byte);

// The character of a pair; U+FFFD when `lead` is not a first byte, `trail`
// not a second byte, or the pair is unassigned.
char32_t cp932_pair_character(unsigned char lead, unsigned char trail);

// The code page 932 code of a character: below 0x100 one byte, else first
// byte * 256 + second byte; -1 when code page 932 lacks the character.
int cp932_code(char32_t character);

// The code page 932 code of a character in a name: cp932_code, except that
// six characters that JIS-based systems (macOS among them) write where
// Windows writes another code point take the code of the same JIS position:
// U+301C wave dash 0x8160, U+2016 0x8161, U+2212 minus sign 0x817C, U+00A2
// 0x8191, U+00A3 0x8192, U+00AC 0x81CA.
int name_character_code(char32_t character);

// Code page 932 text to UTF-8, one chunk after the other. A first byte that
// ends a chunk waits here for the chunk that follows.
struct Utf8Conversion {
    unsigned char pending_lead = 0;  // 0: none
};

// The most UTF-8 bytes that `length` bytes of code page 932 text can give,
// a first byte left by the chunk before included.
constexpr std::size_t utf8_room(std::size_t length) { return 3 * length + 3; }

// Converts `length` bytes into `out`, which holds at least utf8_room(length)
// bytes; returns the bytes written. Every byte is accounted for: what code
// page 932 does not map becomes U+FFFD, a first byte without a second byte
// after it gives U+FFFD and the byte after it is converted on its own. CR and
// LF pass unchanged: the line ends are the writer's (LF alone in UTF-8 output).
std::size_t cp932_to_utf8(Utf8Conversion& state, const char* text, std::size_t length, char* out);

// Ends the text: a first byte still waiting becomes U+FFFD. `out` holds at
// least utf8_room(0) bytes; returns the bytes written.
std::size_t cp932_to_utf8_finish(Utf8Conversion& state, char* out);

// Well-formed UTF-8: no stray or missing continuation byte, no overlong
// form, no surrogate, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The character at `at` of a valid UTF-8 text; `at` moves past it. A kana
// followed by U+3099 or U+309A (as macOS stores names) comes back composed,
// the mark taken with it.
char32_t next_composed_character(std::string_view utf8, std::size_t& at);

// A name or file argument as the listing and the messages show it. Valid
// UTF-8 holding a byte above 0x7F is converted to code page 932 character by
// character (name_character_code), "?" for a character code page 932 lacks; any other text is taken
// as code page 932 already and kept as it is. Either way a control byte
// (0x00-0x1F, 0x7F) shows as "?".
std::string name_in_cp932(std::string_view name);

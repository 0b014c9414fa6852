#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>

#include "text/sjis.h"

// The road of every line that vorn writes: a line is taken with a room of
// line_room bytes (out_line in the output stream's buffer, line_in in any
// other buffer), its fields are written one after the other through the line,
// each writer moving `at` past what it wrote, and its line end is written by
// put_line_end. A debug build checks at every writer that nothing passes
// `limit`; a release build relies on each line staying within line_room.

// The most one line takes with its line end. Each writer of a line whose
// longest form is known proves with a static_assert that it fits.
constexpr std::size_t line_room = 256;

// How a line ends: CR LF (the listing in code page 932), or LF alone (the
// UTF-8 listing, JSON Lines, and the system's own texts on POSIX systems).
enum class LineEnd : unsigned char { cr_lf, lf };

struct TextLine {
    char* at = nullptr;     // where the next byte goes
    char* limit = nullptr;  // the end of the line's room
    LineEnd line_end = LineEnd::cr_lf;  // given by the stream the line is taken from
};

// A line at the start of `buffer`, of `size` bytes.
inline TextLine line_in(char* buffer, std::size_t size, LineEnd line_end = LineEnd::cr_lf) {
    return {buffer, buffer + size, line_end};
}

// How a text from outside the program (a song's texts, a name) reaches its
// stream. A terminal acts on some bytes instead of showing them: there each
// such byte of the text shows as "?", one for one, so that the columns stay.
// The writers of such texts are given the stream's guard beside the line:
// carried in every line, it cost each line of a listing a move more.
enum class TextGuard : unsigned char {
    none,      // a file or a pipe: the bytes as they are
    controls,  // a terminal given UTF-8: 0x00-0x1F and 0x7F
    cp932,     // a console given the characters of code page 932: those, and each byte that begins no character
    // A terminal given the bytes of code page 932: as cp932, and 0xC2 before
    // 0x80-0x9F, which a terminal that decodes UTF-8 whatever the locale
    // takes for a C1 control (0xC2 0x9B is CSI).
    cp932_bytes,
};

inline std::size_t room_left(const TextLine& line) { return static_cast<std::size_t>(line.limit - line.at); }

// Every writer states the bytes it stores before it stores them.
inline void require_room([[maybe_unused]] const TextLine& line, [[maybe_unused]] std::size_t length) {
    assert(length <= room_left(line) && "a line passes the limit of its room");
}

// The line end the line was given. No other code writes one.
[[gnu::always_inline]] inline void put_line_end(TextLine& line) {
    require_room(line, 2);
    if (line.line_end == LineEnd::lf) {
        *line.at++ = '\n';
    } else {
        line.at[0] = '\r';
        line.at[1] = '\n';
        line.at += 2;
    }
}

[[gnu::always_inline]] inline void put_char(TextLine& line, char c) {
    require_room(line, 1);
    *line.at++ = c;
}

// The program's own bytes, copied as they are: they hold no line end.
[[gnu::always_inline]] inline void put_bytes(TextLine& line, const char* bytes, std::size_t length) {
    require_room(line, length);
    std::memcpy(line.at, bytes, length);
    line.at += length;
}

// A fixed text of the program without LF, its length known where it is written.
template <std::size_t N>
[[gnu::always_inline]] inline void put_literal(TextLine& line, const char (&text)[N]) {
    put_bytes(line, text, N - 1);
}

[[gnu::always_inline]] inline void put_spaces(TextLine& line, int count) {
    if (count <= 0) return;
    require_room(line, static_cast<std::size_t>(count));
    std::memset(line.at, ' ', static_cast<std::size_t>(count));
    line.at += count;
}

// The text call: `length` bytes of a text that may hold LFs, each LF written
// as the line end. Text from the file may hold any byte after its first
// control byte; it always comes through here. Its room counts each LF twice.
// The writers kept out of line take the line as a value and return where
// they stopped, so that a line stays a value in the code that writes it.
char* put_text_with_line_feeds(TextLine line, const char* text, std::size_t length);

[[gnu::always_inline]] inline void put_text(TextLine& line, const char* text, std::size_t length) {
    if (std::memchr(text, '\n', length) != nullptr) {
        line.at = put_text_with_line_feeds(line, text, length);
        return;
    }
    put_bytes(line, text, length);
}

// "%s" of a zero-terminated text, LF as the line end.
[[gnu::always_inline]] inline void put_text(TextLine& line, const char* text) { put_text(line, text, std::strlen(text)); }

// "%-<width>s": the text, LF as the line end, then spaces up to `width`
// bytes. The width counts the text's own bytes, whatever its line ends take.
[[gnu::always_inline]] inline void put_left_text(TextLine& line, const char* text, int width) {
    std::size_t length = std::strlen(text);
    put_text(line, text, length);
    put_spaces(line, width - static_cast<int>(length));
}

// A text from a song or a name, written as `guard` says: as put_text writes
// it, or on a terminal byte for byte with "?" for each byte that the terminal
// would act on. An LF of the text is such a byte: it never ends a line there.
// Kept out of line and out of the way, and given no line, which would then
// have to be kept in memory where the line is written: files and pipes never
// take it. Writes `length` bytes at `at`; returns their end.
[[gnu::cold, gnu::noinline]] char* put_guarded_text(char* at, TextGuard guard, const char* text,
                                                    std::size_t length);

[[gnu::always_inline]] inline void put_outside_text(TextLine& line, TextGuard guard, const char* text,
                                                    std::size_t length) {
    if (guard != TextGuard::none) {
        require_room(line, length);
        line.at = put_guarded_text(line.at, guard, text, length);
        return;
    }
    put_text(line, text, length);
}

[[gnu::always_inline]] inline void put_outside_text(TextLine& line, TextGuard guard, const char* text) {
    put_outside_text(line, guard, text, std::strlen(text));
}

// "%-<width>s" of a text from a song, as put_left_text.
[[gnu::always_inline]] inline void put_left_outside_text(TextLine& line, TextGuard guard, const char* text,
                                                         int width) {
    std::size_t length = std::strlen(text);
    put_outside_text(line, guard, text, length);
    put_spaces(line, width - static_cast<int>(length));
}

// How much of `text`, at most `limit` bytes, holds whole characters of code
// page 932: a pair is never cut, so a guard that judges the pieces of a long
// text judges each pair whole.
std::size_t whole_character_length(const char* text, std::size_t length, std::size_t limit);

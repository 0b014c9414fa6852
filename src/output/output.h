#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <memory>

#include "text/encoding.h"
#include "text/text_line.h"

// Each write into a file costs the system a fixed amount besides the bytes:
// listing an archive into a file took about 5% less time with 512 KiB than
// with 256 KiB.
constexpr std::size_t out_buffer_size = 1 << 19;

// A buffered text stream, written a line at a time: each line is taken in
// the buffer with out_line, written through its TextLine and handed back
// with out_take. Line ends are CR LF, no other byte is changed. In UTF-8 mode
// the code page 932 text is converted as it goes out, and line ends are LF
// alone. A failed write marks the stream failed; later output is dropped.
// A stream in memory (out_open_memory) keeps its lines in the buffer for the
// caller to read, from the buffer's start up to `used`. An ordered stream
// (out_open_ordered) hands its bytes to a slot of the run's ordered ring
// instead of a sink, for one piece at a time.
struct OrderedRing;
struct OutStream {
    std::FILE* sink = nullptr;
    bool failed = false;
    // A console that is given characters, whatever its code page (Windows);
    // every other sink gets the bytes.
    bool console = false;
    // The text is UTF-8 already (JSON Lines): a console is given its characters.
    bool utf8_text = false;
    std::size_t used = 0;
    std::size_t capacity = out_buffer_size;  // the buffer's size
    std::unique_ptr<char[]> buffer;
    // UTF-8 mode: the converted text of one piece of the buffer, and a first
    // byte of a pair that waits for the next piece.
    std::unique_ptr<char[]> converted;
    Utf8Conversion conversion;
    // The lines end in LF alone: UTF-8 mode on a sink that takes bytes.
    LineEnd line_end = LineEnd::cr_lf;
    // How the texts from outside are written, as the sink and the mode say.
    TextGuard guard = TextGuard::none;
    // The sink is a terminal (a tty, a console), judged once when the stream
    // is opened.
    bool terminal = false;
    // The room of a line that is dropped: the stream has failed, or a stream
    // in memory is full.
    char spare_line[line_room];
    // An ordered stream: the ring it hands its bytes to, the slot they
    // belong to (0: each hand-over is a slot of its own), and which of the
    // two real streams they are for.
    OrderedRing* ring = nullptr;
    std::uint64_t slot = 0;
    bool to_errors = false;
};


// Binds the stream to `sink` with an empty buffer, and judges whether the
// sink is a terminal; false when the buffer cannot be had, and the stream is
// then failed.
bool out_open(OutStream& out, std::FILE* sink);
// Puts the stream into UTF-8 mode before anything is written, its lines
// ending in LF alone (a console keeps CR LF: it is given characters); false
// when the room for the conversion cannot be had, and the stream is then failed.
bool out_use_utf8(OutStream& out);
// Makes room for a line: the buffer goes out, unless the stream is in memory.
// A stream that has failed, or a full one in memory, is left with no room, so
// that each of its lines is taken in the spare room and dropped.
void out_make_room(OutStream& out);

// A line with line_room bytes of room at the end of the buffer, which goes
// out first when less is left; out_take adds the line's bytes to the stream.
// Both are inlined where every line is taken, so that the line stays a value.
[[gnu::always_inline]] inline TextLine out_line(OutStream& out) {
    if (out.capacity - out.used < line_room) {
        out_make_room(out);
        if (out.capacity - out.used < line_room) return line_in(out.spare_line, line_room);
    }
    return line_in(out.buffer.get() + out.used, line_room, out.line_end);
}

[[gnu::always_inline]] inline void out_take(OutStream& out, const TextLine& line) {
    char* start = out.buffer.get() + out.used;
    // A dropped line lies in the spare room, outside the buffer.
    if (line.limit == start + line_room) out.used += static_cast<std::size_t>(line.at - start);
}

// Takes `line` and gives it the room of the next one.
[[gnu::always_inline]] inline void out_next_line(OutStream& out, TextLine& line) {
    out_take(out, line);
    line = out_line(out);
}
// Every byte goes out as it is written, to a console too: the exact code
// page 932 bytes.
void out_use_bytes(OutStream& out);
// The text is UTF-8 already and ends its lines with LF itself: files and
// pipes get its bytes, a console its characters.
void out_use_utf8_text(OutStream& out);

// A text of any length, each LF written as the line end, in as many lines as it takes.
void out_write(OutStream& out, const char* text, std::size_t length);
void out_text(OutStream& out, const char* text);
// A name of any length, written as put_outside_text writes a song's text.
void out_outside_text(OutStream& out, const char* text, std::size_t length);
// Takes the stream for a terminal whatever its sink is, as a test of what a
// terminal is given does.
void out_use_terminal(OutStream& out);
// Binds the stream to memory instead of a file, with an empty buffer; false
// when the buffer cannot be had. Nothing goes out: once the buffer is full,
// further lines are dropped until out_clear empties it.
bool out_open_memory(OutStream& out);
void out_clear(OutStream& out);
// Makes `out` an ordered stream of `ring` with a buffer of `capacity` bytes
// (at least line_room), for the listing or, when `to_errors`, the messages;
// false when the buffer cannot be had.
bool out_open_ordered(OutStream& out, OrderedRing& ring, bool to_errors, std::size_t capacity);
// Adds bytes already laid out as the stream writes them (line ends
// included), as they are.
void out_append(OutStream& out, const char* bytes, std::size_t length);
// Writes a text of this system's own that is no listing (help, version, a
// command-line error): each LF as the system's line end, in UTF-8 mode too;
// the characters are converted as for the listing.
void out_plain(OutStream& out, const char* text, std::size_t length);
// Hands the buffered bytes to the sink and flushes it; false when any write failed.
bool out_flush(OutStream& out);
// The last flush: in UTF-8 mode a first byte still waiting for its second
// byte is written as U+FFFD.
bool out_finish(OutStream& out);

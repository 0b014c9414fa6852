#include "output/output.h"

#include <cstring>
#include <new>

#include "output/ordered_ring.h"
#include "system/system_stream.h"
#include "system/terminal.h"

namespace {

// The buffer is converted a piece at a time, into room of a fixed size.
constexpr std::size_t utf8_piece_size = 1 << 16;

void put_sink(OutStream& out, const char* bytes, std::size_t length) {
    if (length != 0 && !out.failed && !write_sink(out.sink, bytes, length)) out.failed = true;
}

void put_converted(OutStream& out, const char* text, std::size_t length) {
    put_sink(out, out.converted.get(), cp932_to_utf8(out.conversion, text, length, out.converted.get()));
}

void drain_utf8(OutStream& out) {
    for (std::size_t at = 0; at < out.used && !out.failed; at += utf8_piece_size) {
        std::size_t take = out.used - at < utf8_piece_size ? out.used - at : utf8_piece_size;
        put_converted(out, out.buffer.get() + at, take);
    }
}

// A console may leave the first byte of a character for the next drain,
// unless this is the `last` one.
void drain_console(OutStream& out, bool last) {
    std::size_t taken = write_console(out.sink, out.buffer.get(), out.used, out.utf8_text, last, out.failed);
    std::size_t kept = out.failed ? 0 : out.used - taken;
    std::memmove(out.buffer.get(), out.buffer.get() + taken, kept);
    out.used = kept;
}

void drain(OutStream& out, bool last = false) {
    if (out.sink == nullptr) return;  // a stream in memory keeps its lines
    if (out.console && !out.failed) {
        drain_console(out, last);
        return;
    }
    if (out.used != 0 && !out.failed) {
        if (out.converted != nullptr)
            drain_utf8(out);
        else
            put_sink(out, out.buffer.get(), out.used);
    }
    out.used = 0;
}

// A terminal given UTF-8 turns every byte that code page 932 does not map
// into U+FFFD itself; one given code page 932, or a console given the
// characters that the system makes of it, needs whole characters. Bytes of
// code page 932 may meet a terminal that decodes UTF-8 all the same.
void choose_guard(OutStream& out) {
    if (!out.terminal)
        out.guard = TextGuard::none;
    else if (out.utf8_text || (out.converted != nullptr && !out.console))
        out.guard = TextGuard::controls;
    else if (out.console)
        out.guard = TextGuard::cp932;
    else
        out.guard = TextGuard::cp932_bytes;
}

// Pieces of a text, each taken as one line; `outside`: written as a text
// from outside the program, each piece of whole characters.
// The one fragmenter of long texts: each piece a line's room, of which an
// LF that becomes CR LF takes two bytes; a song's text is cut between whole
// characters. The pieces' lines end as the stream's do, or as the system's
// own texts do.
enum class Pieces { program, outside, system };
void write_pieces(OutStream& out, const char* text, std::size_t length, Pieces pieces) {
    constexpr std::size_t piece = line_room / 2;
    while (length != 0 && !out.failed) {
        const bool outside = pieces == Pieces::outside;
        std::size_t take = outside ? whole_character_length(text, length, piece) : length < piece ? length : piece;
        TextLine line = out_line(out);
        if (pieces == Pieces::system) line.line_end = system_line_end;
        if (outside)
            put_outside_text(line, out.guard, text, take);
        else
            put_text(line, text, take);
        out_take(out, line);
        text += take;
        length -= take;
    }
}

// An empty buffer, taken once; false when it cannot be had.
bool take_buffer(OutStream& out) {
    out.used = 0;
    if (out.buffer == nullptr) out.buffer.reset(new (std::nothrow) char[out.capacity]);
    out.failed = out.buffer == nullptr;
    if (out.failed) out.used = out.capacity;  // no room: every line is dropped
    return !out.failed;
}

}  // namespace

bool out_open(OutStream& out, std::FILE* sink) {
    out.sink = sink;
    out.console = prepare_sink(sink);
    out.terminal = is_terminal(sink);
    choose_guard(out);
    return take_buffer(out);
}

void out_make_room(OutStream& out) {
    if (out.ring != nullptr)
        ring_hand(out, false);
    else
        drain(out);
    if (out.failed) out.used = out.capacity;
}

bool out_open_ordered(OutStream& out, OrderedRing& ring, bool to_errors, std::size_t capacity) {
    out.sink = nullptr;
    out.console = false;
    out.ring = &ring;
    out.to_errors = to_errors;
    out.capacity = capacity;
    return take_buffer(out);
}

void out_append(OutStream& out, const char* bytes, std::size_t length) {
    while (length != 0 && !out.failed) {
        if (out.used == out.capacity) out_make_room(out);
        std::size_t take = out.capacity - out.used < length ? out.capacity - out.used : length;
        std::memcpy(out.buffer.get() + out.used, bytes, take);
        out.used += take;
        bytes += take;
        length -= take;
    }
}

void out_write(OutStream& out, const char* text, std::size_t length) { write_pieces(out, text, length, Pieces::program); }

void out_text(OutStream& out, const char* text) { out_write(out, text, std::strlen(text)); }

void out_outside_text(OutStream& out, const char* text, std::size_t length) {
    write_pieces(out, text, length, Pieces::outside);
}

void out_use_terminal(OutStream& out) {
    out.terminal = true;
    choose_guard(out);
}

bool out_open_memory(OutStream& out) {
    out.sink = nullptr;
    out.console = false;
    out.terminal = false;
    choose_guard(out);
    return take_buffer(out);
}

void out_clear(OutStream& out) { out.used = 0; }

void out_plain(OutStream& out, const char* text, std::size_t length) {
    // Such a text is no listing: its line end is the system's own, in every mode.
    write_pieces(out, text, length, Pieces::system);
}

bool out_use_utf8(OutStream& out) {
    if (out.converted == nullptr) out.converted.reset(new (std::nothrow) char[utf8_room(utf8_piece_size)]);
    if (out.converted == nullptr) out.failed = true;
    out.line_end = out.console ? LineEnd::cr_lf : LineEnd::lf;
    choose_guard(out);
    return !out.failed;
}

void out_use_bytes(OutStream& out) {
    out.console = false;
    choose_guard(out);
}

void out_use_utf8_text(OutStream& out) {
    out.utf8_text = true;
    out.line_end = LineEnd::lf;
    choose_guard(out);
}

bool out_finish(OutStream& out) {
    drain(out, true);
    if (out.converted != nullptr && out.sink != nullptr)
        put_sink(out, out.converted.get(), cp932_to_utf8_finish(out.conversion, out.converted.get()));
    return out_flush(out);
}

bool out_flush(OutStream& out) {
    if (out.ring != nullptr) {
        ring_hand(out, true);
        return !out.failed;
    }
    drain(out);
    if (!out.failed && out.sink != nullptr && std::fflush(out.sink) != 0) out.failed = true;
    return !out.failed;
}

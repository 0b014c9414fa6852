/*
 * Collects text in one large buffer and passes it to the sink when room runs short or a flush
 * asks. Copied text goes through put_piece, which widens line ends, while out_reserve lends buffer
 * space that the caller fills and then commits. Draining takes one of three ways: characters to a
 * console, converted UTF-8, or plain bytes. out_open must come first, since it supplies the
 * buffer, and out_finish last, since it releases what the conversion still holds.
 */
#include "platform/output.h"

#include <cstring>
#include <new>

#include "platform/system_stream.h"

namespace {

// The buffer is converted a piece at a time, into room of a fixed size.
constexpr std::size_t utf8_piece_size = 1 << 16;

void put_sink(OutStream& out, const char* bytes, std::size_t length) {
    // A short write counts as a failure, and after one nothing more reaches the sink.
    if (length != 0 && !out.failed && std::fwrite(bytes, 1, length, out.sink) != length) out.failed = true;
}

void put_converted(OutStream& out, const char* text, std::size_t length) {
    put_sink(out, out.converted.get(), cp932_to_utf8(out.conversion, text, length, out.converted.get()));
}

void drain_utf8(OutStream& out) {
    // A full buffer of 524288 bytes makes eight pieces of 65536; a pair cut between two is carried
    // over in out.conversion.
    for (std::size_t at = 0; at < out.used && !out.failed; at += utf8_piece_size) {
        std::size_t take = out.used - at < utf8_piece_size ? out.used - at : utf8_piece_size;
        put_converted(out, out.buffer.get() + at, take);
    }
}

// A console may leave the first byte of a character for the next drain,
// unless this is the `last` one.
void drain_console(OutStream& out, bool last) {
    std::size_t taken = write_console(out.sink, out.buffer.get(), out.used, last, out.failed);
    std::size_t kept = out.failed ? 0 : out.used - taken;
    // The bytes not taken move to the front, so the next text lands right behind them.
    std::memmove(out.buffer.get(), out.buffer.get() + taken, kept);
    out.used = kept;
}

void drain(OutStream& out, bool last = false) {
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
    // Emptied even after a failure: out_write does not recheck between pieces, so put_piece still
    // needs the room.
    out.used = 0;
}

constexpr std::size_t piece_size = 512;

// Copies at most piece_size bytes, LF turned into CR LF, with room made first.
void put_piece(OutStream& out, const char* text, std::size_t length) {
    // Room is made for the worst case, every byte an LF: a piece of 512 may need 1024.
    if (out_buffer_size - out.used < 2 * length) drain(out);
    char* at = out.buffer.get() + out.used;
    while (length != 0) {
        const char* lf = static_cast<const char*>(std::memchr(text, '\n', length));
        std::size_t before = lf != nullptr ? static_cast<std::size_t>(lf - text) : length;
        std::memcpy(at, text, before);
        at += before;
        if (lf == nullptr) break;
        *at++ = '\r';
        *at++ = '\n';
        text += before + 1;
        length -= before + 1;
    }
    out.used = static_cast<std::size_t>(at - out.buffer.get());
}

}  // namespace

bool out_open(OutStream& out, std::FILE* sink) {
    out.sink = sink;
    out.console = prepare_sink(sink);
    out.used = 0;
    // A stream opened again keeps its buffer.
    if (out.buffer == nullptr) out.buffer.reset(new (std::nothrow) char[out_buffer_size]);
    out.failed = out.buffer == nullptr;
    return !out.failed;
}

void out_write(OutStream& out, const char* text, std::size_t length) {
    if (out.failed) return;
    while (length > piece_size) {
        put_piece(out, text, piece_size);
        text += piece_size;
        length -= piece_size;
    }
    put_piece(out, text, length);
}

char* out_reserve(OutStream& out, std::size_t length) {
    if (out.failed) return nullptr;
    if (out_buffer_size - out.used < length) drain(out);
    return out.buffer.get() + out.used;
}

void out_commit(OutStream& out, std::size_t length) { out.used += length; }

void out_commit_end(OutStream& out, const char* end) {
    // `end` is a position in the buffer, so the bytes used before the reservation are counted
    // already.
    out.used = static_cast<std::size_t>(end - out.buffer.get());
}

void out_text(OutStream& out, const char* text) { out_write(out, text, std::strlen(text)); }

void out_repeat(OutStream& out, char c, int count) {
    char run[64];
    std::memset(run, c, sizeof run);
    while (count > 0) {
        int take = count < static_cast<int>(sizeof run) ? count : static_cast<int>(sizeof run);
        out_write(out, run, static_cast<std::size_t>(take));
        count -= take;
    }
}

bool out_use_utf8(OutStream& out) {
    if (out.converted == nullptr) out.converted.reset(new (std::nothrow) char[utf8_room(utf8_piece_size)]);
    if (out.converted == nullptr) out.failed = true;
    out.conversion.lf_line_ends = true;
    return !out.failed;
}

bool out_finish(OutStream& out) {
    // The buffer drains before cp932_to_utf8_finish, so that a held byte comes out after all the
    // text before it.
    drain(out, true);
    if (out.converted != nullptr)
        put_sink(out, out.converted.get(), cp932_to_utf8_finish(out.conversion, out.converted.get()));
    return out_flush(out);
}

bool out_flush(OutStream& out) {
    drain(out);
    if (!out.failed && std::fflush(out.sink) != 0) out.failed = true;
    return !out.failed;
}

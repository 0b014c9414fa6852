#include "platform/output.h"

#include <cstdarg>
#include <cstring>
#include <new>

#include "platform/format_text.h"

namespace {

void drain(OutStream& out) {
    if (out.used != 0 && !out.failed) {
        if (std::fwrite(out.buffer.get(), 1, out.used, out.sink) != out.used) out.failed = true;
    }
    out.used = 0;
}

constexpr std::size_t piece_size = 512;

// Copies at most piece_size bytes, LF turned into CR LF, with room made first.
void put_piece(OutStream& out, const char* text, std::size_t length) {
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
    out.used = 0;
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

void out_format(OutStream& out, const char* format, ...) {
    if (out.failed) return;
    // Formatted in place: room for the longest text and for every LF of it doubled.
    constexpr std::size_t longest = 512;
    if (out_buffer_size - out.used < 2 * longest) drain(out);
    char* start = out.buffer.get() + out.used;
    std::va_list arguments;
    va_start(arguments, format);
    std::size_t length = format_text_v(start, longest, format, arguments);
    va_end(arguments);
    std::size_t line_feeds = 0;
    for (std::size_t i = 0; i < length; ++i) line_feeds += start[i] == '\n';
    if (line_feeds != 0) {
        char* from = start + length;
        char* to = from + line_feeds;
        while (from != start) {
            char c = *--from;
            *--to = c;
            if (c == '\n') *--to = '\r';
        }
    }
    out.used += length + line_feeds;
}

bool out_flush(OutStream& out) {
    drain(out);
    if (!out.failed && std::fflush(out.sink) != 0) out.failed = true;
    return !out.failed;
}

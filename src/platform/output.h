#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

#include "platform/encoding.h"

// A buffered text stream: every LF written goes out as CR LF, no other byte
// is changed. In UTF-8 mode the code page 932 text is converted as it goes
// out, and line ends are LF alone. A failed write marks the stream failed;
// later output is dropped.
struct OutStream {
    std::FILE* sink = nullptr;
    bool failed = false;
    // A console that is given characters, whatever its code page (Windows);
    // every other sink gets the bytes.
    bool console = false;
    std::size_t used = 0;
    std::unique_ptr<char[]> buffer;
    // UTF-8 mode: the converted text of one piece of the buffer, and what
    // waits for the next piece: a first byte of a pair, a CR that may begin a CR LF.
    std::unique_ptr<char[]> converted;
    Utf8Conversion conversion;
};

// Each write into a file costs the system a fixed amount besides the bytes:
// listing an archive into a file took about 5% less time with 512 KiB than
// with 256 KiB.
constexpr std::size_t out_buffer_size = 1 << 19;

// Binds the stream to `sink` with an empty buffer; false when the buffer
// cannot be had, and the stream is then failed.
bool out_open(OutStream& out, std::FILE* sink);
// Puts the stream into UTF-8 mode before anything is written; false when the
// room for the conversion cannot be had, and the stream is then failed.
bool out_use_utf8(OutStream& out);
void out_write(OutStream& out, const char* text, std::size_t length);
void out_text(OutStream& out, const char* text);
void out_repeat(OutStream& out, char c, int count);
// Room for `length` bytes that the caller writes as they go out, CR LF
// included; nullptr once the stream has failed. out_commit takes them.
char* out_reserve(OutStream& out, std::size_t length);
void out_commit(OutStream& out, std::size_t length);
// Takes the reserved bytes up to `end`.
void out_commit_end(OutStream& out, const char* end);
// Hands the buffered bytes to the sink and flushes it; false when any write failed.
bool out_flush(OutStream& out);
// The last flush: in UTF-8 mode a first byte still waiting for its second
// byte is written as U+FFFD.
bool out_finish(OutStream& out);

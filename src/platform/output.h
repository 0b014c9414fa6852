#pragma once

#include <cstddef>
#include <cstdio>

// A buffered text stream: every LF written goes out as CR LF, no other byte
// is changed. A failed write marks the stream failed; later output is dropped.
struct OutStream {
    std::FILE* sink;
    bool failed;
    std::size_t used;
    char buffer[1 << 18];
};

extern OutStream listing_out;  // standard output: the listing
extern OutStream error_out;    // standard error: messages and the usage text

void out_open(OutStream& out, std::FILE* sink);
void out_write(OutStream& out, const char* text, std::size_t length);
void out_text(OutStream& out, const char* text);
void out_repeat(OutStream& out, char c, int count);
// Room for `length` bytes that the caller writes as they go out, CR LF
// included; nullptr once the stream has failed. out_commit takes them.
char* out_reserve(OutStream& out, std::size_t length);
void out_commit(OutStream& out, std::size_t length);
void out_format(OutStream& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Hands the buffered bytes to the sink and flushes it; false when any write failed.
bool out_flush(OutStream& out);

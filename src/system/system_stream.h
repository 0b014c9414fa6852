#pragma once

#include <cstddef>
#include <cstdio>

#include "text/text_line.h"

// The system's side of an output stream, one file per system.

// Makes `sink` pass the writer's bytes unchanged (on Windows: binary mode, so
// no second CR goes before the writer's CR LF). True when the sink is a
// console that is given characters instead of bytes.
bool prepare_sink(std::FILE* sink);

// Hands all `length` bytes to the file, pipe or terminal behind `sink`,
// going on after a short write and waiting while a stream that a parent left
// non-blocking is full. False when the system takes no more (a full disk, a
// file-size limit, a closed pipe). A stream of the C library without a
// descriptor (one in memory) takes the bytes through fwrite.
bool write_sink(std::FILE* sink, const char* bytes, std::size_t length);

// Writes code page 932 text, or UTF-8 text when `utf8`, to the console
// behind `sink` as characters and returns how many bytes it took: a
// character cut at the very end waits for the next write unless `last`.
// Sets `failed` when the write fails.
std::size_t write_console(std::FILE* sink, const char* text, std::size_t length, bool utf8, bool last,
                          bool& failed);

// The line end of this system's own texts, which are no listing: LF, or
// CR LF on Windows.
extern const LineEnd system_line_end;

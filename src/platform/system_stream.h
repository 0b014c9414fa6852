#pragma once

#include <cstddef>
#include <cstdio>

// The system's side of an output stream, one file per system.

// Makes `sink` pass the writer's bytes unchanged (on Windows: binary mode, so
// no second CR goes before the writer's CR LF). True when the sink is a
// console that is given characters instead of bytes.
bool prepare_sink(std::FILE* sink);

// Writes code page 932 text to the console behind `sink` as characters and
// returns how many bytes it took: a first byte of a double-byte character
// at the very end waits for the next write unless `last`. Sets `failed`
// when the write fails.
std::size_t write_console(std::FILE* sink, const char* text, std::size_t length, bool last, bool& failed);

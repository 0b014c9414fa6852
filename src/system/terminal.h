#pragma once

#include <cstdio>

// Whether text for `stream` should be UTF-8 on its own: the stream is a
// terminal and the locale's character set is UTF-8.
bool is_utf8_terminal(std::FILE* stream);

// Whether `stream` is a terminal: a tty, or a Windows console.
bool is_terminal(std::FILE* stream);

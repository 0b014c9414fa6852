#pragma once

#include <string_view>

// The answer to --help, in English, as the users of this system call the
// program: how a pattern is quoted, how a folder is written, where the
// manual is. Plain ASCII, lines of at most 79 columns, each ended by LF.
std::string_view system_help_text();

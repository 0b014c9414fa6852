#include "platform/terminal.h"

#include <io.h>

// A Windows console is given characters, not bytes (output.cpp), so no
// stream turns to UTF-8 on its own; --utf8 still does.
bool is_utf8_terminal(std::FILE*) { return false; }

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

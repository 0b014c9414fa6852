#include "system/terminal.h"

#include <io.h>
#include <windows.h>

// A Windows console is given characters, not bytes (output.cpp), so no
// stream turns to UTF-8 on its own; --utf8 still does.
bool is_utf8_terminal(std::FILE*) { return false; }

// A console answers GetConsoleMode; a file, a pipe or the NUL device does not.
bool is_terminal(std::FILE* stream) {
    int fd = _fileno(stream);
    if (fd < 0) return false;
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

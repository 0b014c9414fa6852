#include "platform/system_stream.h"

// A POSIX terminal takes bytes like any file, so no sink is a console here.
bool prepare_sink(std::FILE*) { return false; }

std::size_t write_console(std::FILE* sink, const char* text, std::size_t length, bool, bool& failed) {
    if (std::fwrite(text, 1, length, sink) != length) failed = true;
    return length;
}

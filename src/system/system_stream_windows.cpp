#include "system/system_stream.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "system/wide_text_windows.h"
#include "text/sjis.h"

const LineEnd system_line_end = LineEnd::cr_lf;

namespace {

// The console behind `sink`, or nullptr when it is a file or a pipe.
HANDLE console_of(std::FILE* sink) {
    int fd = _fileno(sink);
    if (fd < 0) return nullptr;
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
    return handle;
}

// The length of the whole UTF-8 characters at the start of `text`: a
// sequence cut at the end is left for the next write.
std::size_t whole_utf8_characters(const char* text, std::size_t length) {
    std::size_t at = length;
    std::size_t back = 0;
    while (at > 0 && back < 4 && (static_cast<unsigned char>(text[at - 1]) & 0xC0) == 0x80) {
        --at;
        ++back;
    }
    if (at == 0) return length;
    unsigned char lead = static_cast<unsigned char>(text[at - 1]);
    std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return needed > back + 1 ? at - 1 : length;
}

// The length of the whole code page 932 characters at the start of `text`.
std::size_t whole_characters(const char* text, std::size_t length) {
    std::size_t at = 0;
    while (at < length) {
        std::size_t step = is_lead_byte(static_cast<unsigned char>(text[at])) ? 2 : 1;
        if (at + step > length) break;
        at += step;
    }
    return at;
}

// Bounded pieces of a write to a file or a pipe: WriteFile counts in DWORD.
constexpr std::size_t sink_piece = 1 << 20;

bool put_characters(HANDLE console, const std::wstring& text) {
    // Pieces of bounded size: older consoles refuse very long writes.
    constexpr std::size_t piece = 8192;
    for (std::size_t at = 0; at < text.size();) {
        DWORD count = static_cast<DWORD>(std::min(piece, text.size() - at));
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data() + at, count, &written, nullptr) || written == 0)
            return false;
        at += written;
    }
    return true;
}

}  // namespace

bool prepare_sink(std::FILE* sink) {
    int fd = _fileno(sink);
    if (fd >= 0) _setmode(fd, _O_BINARY);
    return console_of(sink) != nullptr;
}

std::size_t write_console(std::FILE* sink, const char* text, std::size_t length, bool utf8, bool last,
                          bool& failed) {
    HANDLE console = console_of(sink);
    std::size_t taken = last ? length : utf8 ? whole_utf8_characters(text, length) : whole_characters(text, length);
    std::wstring characters = utf8 ? utf8_to_wide(std::string(text, taken)) : cp932_to_wide(text, taken);
    if (console == nullptr || !put_characters(console, characters)) failed = true;
    return taken;
}

bool write_sink(std::FILE* sink, const char* bytes, std::size_t length) {
    int fd = _fileno(sink);
    auto handle = fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) return std::fwrite(bytes, 1, length, sink) == length;
    while (length != 0) {
        DWORD count = static_cast<DWORD>(std::min(sink_piece, length));
        DWORD written = 0;
        if (!WriteFile(handle, bytes, count, &written, nullptr)) return false;
        // Windows has no poll for pipes, and a pipe cannot be made
        // non-blocking with O_NONBLOCK: only a named pipe that its maker
        // set to PIPE_NOWAIT is. Such a pipe, when full, takes part of a
        // write or none of it and still reports success; so a write that
        // took nothing waits a moment and is made again.
        if (written == 0) Sleep(1);
        bytes += written;
        length -= written;
    }
    return true;
}

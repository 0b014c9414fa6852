#include "system/names.h"

#include "text/sjis.h"

namespace {

// Byte positions of the last directory separator and the last dot in
// `text`, stepping over double-byte characters whole when `sjis` is set.
void scan_separators(const std::string& text, std::size_t from, bool sjis, bool backslash,
                     std::size_t& last_separator, std::size_t& last_dot) {
    last_separator = std::string::npos;
    last_dot = std::string::npos;
    for (std::size_t i = from; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (sjis && is_lead_byte(c)) {
            ++i;
        } else if (c == '/' || (backslash && c == '\\')) {
            last_separator = i;
            last_dot = std::string::npos;
        } else if (c == '.') {
            last_dot = i;
        }
    }
}

// `windows`: a drive "X:" and "\" as a separator; `sjis`: double-byte
// characters stepped over whole.
SplitPath split_after(const std::string& path, bool windows, bool sjis) {
    SplitPath split;
    std::size_t rest = 0;
    if (windows && path.size() >= 2 && path[1] == ':') {
        split.drive = path.substr(0, 2);
        rest = 2;
    }
    std::size_t last_separator = 0;
    std::size_t last_dot = 0;
    scan_separators(path, rest, sjis, windows, last_separator, last_dot);
    std::size_t name_start = rest;
    if (last_separator != std::string::npos) {
        split.directory = path.substr(rest, last_separator + 1 - rest);
        name_start = last_separator + 1;
    }
    if (last_dot != std::string::npos) {
        split.base_name = path.substr(name_start, last_dot - name_start);
        split.extension = path.substr(last_dot);
    } else {
        split.base_name = path.substr(name_start);
    }
    return split;
}

}  // namespace

SplitPath split_dos_path(const std::string& path) { return split_after(path, true, true); }

SplitPath split_windows_path(const std::string& path) { return split_after(path, true, false); }

SplitPath split_posix_path(const std::string& path) { return split_after(path, false, false); }

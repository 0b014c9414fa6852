#pragma once

#include <string>
#include <string_view>

// File arguments and file names as this system writes them: how they split,
// how a search pattern matches them, and how the listing shows them.

struct SplitPath {
    std::string drive;
    std::string directory;
    std::string base_name;
    std::string extension;
};

// The split of DOS and Windows: "X:" is a drive, "\" and "/" end the
// directory, the extension runs from the last "." of the name; the second
// byte of a double-byte character is never taken for any of them.
SplitPath split_dos_path(const std::string& path);
// The split of Windows on its UTF-8 form of a name: as the DOS split, but no
// byte is stepped over, since no byte of a UTF-8 sequence is below 0x80. For
// every name that code page 932 can hold it splits where the DOS split splits
// that name's code page 932 form.
SplitPath split_windows_path(const std::string& path);
// The split of POSIX systems: only "/" ends the directory, there is no drive,
// and the extension runs from the last "." after the last "/"; no byte is
// taken for half of a double-byte character, so UTF-8 names split right.
SplitPath split_posix_path(const std::string& path);

// The split of this system.
SplitPath split_path(const std::string& path);
// What this system writes between a folder and a name below it: "/", or "\\" on Windows.
extern const char folder_separator;
// Whether an argument that begins with "/" is a path rather than a switch:
// on POSIX systems one that holds a second "/" (/home/me/SONG.RCP).
bool is_path_argument(const char* argument);
// A file argument or a name as the listing and the messages show it: code
// page 932, with "?" for what it cannot hold and for control bytes.
std::string shown_name(std::string_view name);
// Whether a found name matches the name part of a search pattern.
bool found_name_matches(std::string_view pattern, std::string_view name);

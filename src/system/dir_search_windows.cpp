#include <windows.h>

#include <cstdint>
#include <limits>

#include "system/dir_search.h"
#include "system/names.h"
#include "system/wide_text_windows.h"

namespace {

constexpr std::int64_t seconds_1601_to_1970 = 11644473600;

// FILETIME counts 100 ns steps from 1601-01-01; time_t seconds from 1970-01-01.
std::time_t unix_seconds(const FILETIME& stamp) {
    std::uint64_t ticks = (static_cast<std::uint64_t>(stamp.dwHighDateTime) << 32) | stamp.dwLowDateTime;
    return static_cast<std::time_t>(static_cast<std::int64_t>(ticks / 10000000) - seconds_1601_to_1970);
}

// Normal, read-only and archived files only.
bool is_listed(DWORD attributes) {
    constexpr DWORD left_out = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (attributes & left_out) == 0;
}

// A folder to walk into: not hidden, no system folder, and no link or
// junction, through which a walk could loop.
bool is_real_folder(DWORD attributes) {
    constexpr DWORD left_out = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & left_out) == 0;
}

struct FindHandle {
    HANDLE handle;
    ~FindHandle() {
        if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
    }
};

std::uint64_t joined(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

// The file `name` of `directory`, looked at without listing the directory.
bool add_named(DirSearch& search, const std::string& directory, const std::string& name) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(utf8_to_wide(directory + name).c_str(), GetFileExInfoStandard, &data) ||
        !is_listed(data.dwFileAttributes))
        return true;
    return add_found(search, name, joined(data.nFileSizeHigh, data.nFileSizeLow),
                     unix_seconds(data.ftLastWriteTime));
}

}  // namespace

// The system's time zone with the daylight saving rule of that date.
// Neither localtime_s, which follows a TZ variable in its own syntax where
// one is set, nor FileTimeToLocalFileTime, which applies today's daylight
// saving offset to every date.
bool local_time(std::time_t when, std::tm& local) {
    // FILETIME counts from 1601 and holds no more than 2^63 - 1 steps.
    constexpr std::int64_t latest = std::numeric_limits<std::int64_t>::max() / 10000000 - seconds_1601_to_1970;
    if (when < -seconds_1601_to_1970 || when > latest) return false;
    std::uint64_t ticks = static_cast<std::uint64_t>(when + seconds_1601_to_1970) * 10000000u;
    FILETIME stamp{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc;
    SYSTEMTIME there;
    if (!FileTimeToSystemTime(&stamp, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &there))
        return false;
    local = std::tm{};
    local.tm_year = there.wYear - 1900;
    local.tm_mon = there.wMonth - 1;
    local.tm_mday = there.wDay;
    local.tm_hour = there.wHour;
    local.tm_min = there.wMinute;
    local.tm_sec = there.wSecond;
    return true;
}

namespace {

bool is_memory_error(DWORD error) { return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY; }

// Adds the matching entries of the folder `where` (its path and "*") to the
// search, and its subfolders when the search wants them.
FolderRead read_folder(DirSearch& search, const std::wstring& where, const std::string& name_pattern) {
    WIN32_FIND_DATAW item;
    FindHandle found{FindFirstFileExW(where.c_str(), FindExInfoBasic, &item, FindExSearchNameMatch,
                                      nullptr, FIND_FIRST_EX_LARGE_FETCH)};
    if (found.handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // The root of a drive has no "." and ".." and may hold nothing.
        if (error == ERROR_FILE_NOT_FOUND) return FolderRead::done;
        if (is_memory_error(error)) return FolderRead::no_memory;
        if (error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME)
            return FolderRead::missing;
        return FolderRead::unreadable;
    }
    do {
        if (item.cFileName[0] == L'.') continue;
        if (search.want_folders && is_real_folder(item.dwFileAttributes)) {
            if (!add_folder(search, wide_to_utf8(item.cFileName))) return FolderRead::no_memory;
            continue;
        }
        if (!is_listed(item.dwFileAttributes)) continue;
        std::string name = wide_to_utf8(item.cFileName);
        if (!found_name_matches(name_pattern, name)) continue;
        if (!add_found(search, name, joined(item.nFileSizeHigh, item.nFileSizeLow),
                       unix_seconds(item.ftLastWriteTime)))
            return FolderRead::no_memory;
    } while (FindNextFileW(found.handle, &item));
    DWORD error = GetLastError();
    if (error == ERROR_NO_MORE_FILES) return FolderRead::done;
    return is_memory_error(error) ? FolderRead::no_memory : FolderRead::unreadable;
}

// The full path of the folder `top` ("" for the current one) in the form
// that begins with \\?\ and reaches paths of up to 32,767 characters,
// ending in "\"; empty when the system cannot make it.
std::wstring long_form(const std::string& top) {
    std::wstring typed = utf8_to_wide(top.empty() ? std::string(".") : top);
    DWORD needed = GetFullPathNameW(typed.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::wstring();
    std::wstring full(needed, L'\0');
    DWORD length = GetFullPathNameW(typed.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return std::wstring();
    full.resize(length);
    // A path of that form already, or of a device, is left as it is.
    if (full.compare(0, 4, L"\\\\?\\") != 0 && full.compare(0, 4, L"\\\\.\\") != 0)
        full = full.compare(0, 2, L"\\\\") == 0 ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
    if (full.back() != L'\\') full += L'\\';
    return full;
}

}  // namespace

bool read_directory(DirSearch& search, const std::string& directory, const std::string& name_pattern) {
    FolderRead read = read_folder(search, utf8_to_wide(directory) + L"*", name_pattern);
    // The system could not make room to read it: that is no missing folder.
    if (read == FolderRead::no_memory) return false;
    // A folder that cannot be listed still gives the file that is named exactly.
    if (read == FolderRead::done || !search.entries.empty() || !is_plain_name(name_pattern)) return true;
    return add_named(search, directory, name_pattern);
}

FolderRead read_walk_folder(TreeWalk& walk) {
    if (walk.levels.size() == 1) {
        std::wstring full = long_form(walk.top);
        if (full.empty()) return FolderRead::missing;
        walk.system_top = wide_to_utf8(full.c_str());
    }
    return read_folder(walk.search, utf8_to_wide(walk.system_top + walk.below) + L"*", walk.name_pattern);
}

// Every folder is reached by its full path.
void climb_walk(TreeWalk&, std::size_t) {}

bool add_walk_named_file(TreeWalk& walk) {
    return add_named(walk.search, walk.system_top + walk.below, walk.named_file);
}

InputFile open_walk_file(TreeWalk& walk, const FindEntry& entry, InputBuffer& buffer) {
    return open_input(walk.system_top + walk.below + entry.name, buffer);
}

std::string walk_file_path(const TreeWalk& walk, const FindEntry& entry) {
    return walk.system_top + walk.below + entry.name;
}

bool find_named_file(const std::string& directory, const std::string& name, FindEntry& entry) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(utf8_to_wide(directory + name).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    fill_entry(entry, name, joined(data.nFileSizeHigh, data.nFileSizeLow), unix_seconds(data.ftLastWriteTime));
    return true;
}

bool is_directory(const std::string& path) {
    DWORD attributes = GetFileAttributesW(utf8_to_wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

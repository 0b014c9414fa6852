#include "system/page_files.h"

#include <windows.h>

#include "system/wide_text_windows.h"

namespace {

// Not a folder and no link of any kind (a symbolic link, a junction).
bool is_plain_file(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool is_missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

FolderResult make_page_folder(const std::string& path) {
    std::wstring wide = utf8_to_wide(path);
    // Only the last folder of the path is made; a missing parent ends as cannot_make.
    // ERROR_ALREADY_EXISTS is also what a plain file of that name gives, hence the look at the
    // attributes below.
    if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return FolderResult::cannot_make;
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FolderResult::cannot_make;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FolderResult::ready : FolderResult::not_a_folder;
}

FolderLock::~FolderLock() {
    if (handle != -1) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

LockResult lock_folder(const std::string& folder, FolderLock& lock) {
    // A file that no other process may open while this one holds it, and
    // that the system removes when the handle goes, however the process ends.
    std::wstring path = utf8_to_wide(folder + ".vorn-lock");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) return LockResult::busy;
        if (error != ERROR_FILE_EXISTS) return LockResult::failed;
        // There already: held by a run (which shares it with none), or a
        // file that is no lock of a run, left as it is.
        file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return GetLastError() == ERROR_SHARING_VIOLATION ? LockResult::busy : LockResult::failed;
        CloseHandle(file);
        return LockResult::failed;
    }
    lock.handle = reinterpret_cast<std::intptr_t>(file);
    return LockResult::held;
}

FileStart read_file_start(const std::string& path, char* buffer, std::size_t size, std::size_t& got,
                          FileIdentity& identity) {
    got = 0;
    std::wstring wide = utf8_to_wide(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return is_missing(GetLastError()) ? FileStart::absent : FileStart::unreadable;
    if (!is_plain_file(attributes)) return FileStart::not_a_file;
    // The link itself, were one to come in between, not what it names.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return is_missing(GetLastError()) ? FileStart::absent : FileStart::unreadable;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information) || !is_plain_file(information.dwFileAttributes) ||
        GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return FileStart::not_a_file;
    }
    identity.volume = information.dwVolumeSerialNumber;
    identity.file = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    while (got < size) {
        DWORD count = 0;
        if (!ReadFile(file, buffer + got, static_cast<DWORD>(size - got), &count, nullptr) || count == 0) break;
        got += count;
    }
    CloseHandle(file);
    return FileStart::read;
}

bool is_same_file(const std::string& path, const FileIdentity& identity) {
    // No access asked: the file's information only, and of a link the link's.
    HANDLE file = CreateFileW(utf8_to_wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    bool same = GetFileInformationByHandle(file, &information) && is_plain_file(information.dwFileAttributes) &&
                information.dwVolumeSerialNumber == identity.volume &&
                ((static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow) ==
                    identity.file;
    CloseHandle(file);
    return same;
}

NewFile write_new_file(const std::string& path, std::string_view text) {
    std::wstring wide = utf8_to_wide(path);
    // CREATE_NEW fails on every name that exists, a link (dangling or not) too.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return NewFile::exists;
        // A folder of that name is refused as denied access.
        return GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES ? NewFile::exists : NewFile::failed;
    }
    // Binary: the pages keep their LF line ends here too.
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
        std::size_t left = text.size() - done;
        DWORD part = left < (1u << 30) ? static_cast<DWORD>(left) : (1u << 30);
        DWORD count = 0;
        written = WriteFile(file, text.data() + done, part, &count, nullptr) && count > 0;
        done += count;
    }
    if (!CloseHandle(file)) written = false;
    if (written) return NewFile::written;
    DeleteFileW(wide.c_str());
    return NewFile::failed;
}

bool move_file(const std::string& from, const std::string& to, bool replace) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a name that exists.
    DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return MoveFileExW(utf8_to_wide(from).c_str(), utf8_to_wide(to).c_str(), flags) != 0;
}

bool remove_file(const std::string& path) { return DeleteFileW(utf8_to_wide(path).c_str()) != 0; }

bool folder_names(const std::string& folder, std::vector<std::string>& names) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(utf8_to_wide(folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        std::string name = wide_to_utf8(found.cFileName);
        if (name != "." && name != "..") names.push_back(std::move(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

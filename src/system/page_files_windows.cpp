/*
 * Folder and file calls for the pages on Windows: each takes a UTF-8 path and widens it for the
 * system's UTF-16 functions. A page is replaced by writing a temporary file whole and then moving
 * it over the old one, so a failed write leaves the old page as it was.
 */
#include "system/page_files.h"

#include <cstdio>
#include <windows.h>

#include "system/wide_text_windows.h"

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

FileStart read_file_start(const std::string& path, char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    HANDLE file = CreateFileW(utf8_to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileStart::absent
                                                                              : FileStart::unreadable;
    }
    while (got < size) {
        DWORD count = 0;
        if (!ReadFile(file, buffer + got, static_cast<DWORD>(size - got), &count, nullptr) || count == 0) break;
        got += count;
    }
    CloseHandle(file);
    return FileStart::read;
}

bool write_file_replacing(const std::string& path, const std::string& temporary, std::string_view text) {
    std::wstring wide_temporary = utf8_to_wide(temporary);
    // Binary: the pages keep their LF line ends here too.
    std::FILE* file = _wfopen(wide_temporary.c_str(), L"wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes the buffer, so a full disk may show only here; the file must also be closed
    // before it can be moved.
    if (std::fclose(file) != 0) written = false;
    // Without MOVEFILE_COPY_ALLOWED the move works only within one volume, so `temporary` must be
    // on the volume of `path`.
    if (written &&
        MoveFileExW(wide_temporary.c_str(), utf8_to_wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(wide_temporary.c_str());
    return false;
}

bool remove_file(const std::string& path) { return DeleteFileW(utf8_to_wide(path).c_str()) != 0; }

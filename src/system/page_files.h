#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The folder of pages that --html writes, and the files in it. Paths are as
// the program holds them (bytes on POSIX, UTF-8 on Windows).

enum class FolderResult { ready, not_a_folder, cannot_make };
// Makes the folder `path` when nothing has that name; ready when it is a
// folder afterwards.
FolderResult make_page_folder(const std::string& path);

enum class FileStart { absent, read, unreadable };
// Up to `size` bytes from the start of the file `path`, their count in
// `got`; absent when nothing has that name.
FileStart read_file_start(const std::string& path, char* buffer, std::size_t size, std::size_t& got);

// Writes `text` to `temporary` and renames it to `path`, replacing a file of
// that name at once; false, with no temporary file left, when either fails.
bool write_file_replacing(const std::string& path, const std::string& temporary, std::string_view text);

bool remove_file(const std::string& path);

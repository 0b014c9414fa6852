#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The folder of pages that --html writes, and the files in it. Paths are as
// the program holds them (bytes on POSIX, UTF-8 on Windows). Nothing here
// follows a link at the last part of a name, or waits for what it finds.

enum class FolderResult { ready, not_a_folder, cannot_make };
// Makes the folder `path` when nothing has that name; ready when it is a
// folder afterwards.
FolderResult make_page_folder(const std::string& path);

// One run at a time per folder: the lock goes with the process, however it
// ends. A descriptor of the folder on POSIX, a handle of a lock file on
// Windows.
struct FolderLock {
    std::intptr_t handle = -1;
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();
};
enum class LockResult { held, busy, failed };
// Takes the lock on `folder` (with its final separator) without waiting.
LockResult lock_folder(const std::string& folder, FolderLock& lock);

// Which file a name held when it was looked at: a later look tells whether
// it is still that file.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
};

enum class FileStart { absent, read, not_a_file, unreadable };
// Up to `size` bytes from the start of `path`, their count in `got`, when it
// is a regular file; a link, a fifo, a folder or a device is not_a_file,
// and is neither followed nor waited on.
FileStart read_file_start(const std::string& path, char* buffer, std::size_t size, std::size_t& got,
                          FileIdentity& identity);
// Whether `path`, seen without following a link, is still the regular file
// that `identity` names.
bool is_same_file(const std::string& path, const FileIdentity& identity);

enum class NewFile { written, exists, failed };
// Creates the file `path` and writes `text` into it; exists, with nothing
// opened, when anything at all has that name (a dangling link too). A file
// made that cannot be written whole is removed: failed.
NewFile write_new_file(const std::string& path, std::string_view text);

// The names of the files that a run writes before it puts them in place:
// ".vorn-" and 16 hexadecimal digits, ".tmp". Shared by the threads that
// write them.
struct TemporaryNames {
    std::uint64_t base = 0;  // differs from run to run
    std::atomic<std::uint64_t> next{0};
};
void start_temporary_names(TemporaryNames& names);
bool is_temporary_name(std::string_view name);
// Writes `text` into a new file of a temporary name in `folder` (with its
// final separator), its path in `path`; false when none could be made.
bool write_temporary_file(const std::string& folder, TemporaryNames& names, std::string_view text,
                          std::string& path);

// The files that a run has made and not yet put in place, by path; the
// ones still held when it ends are removed.
struct TemporaryFiles {
    std::vector<std::string> paths;
    TemporaryFiles() = default;
    TemporaryFiles(const TemporaryFiles&) = delete;
    TemporaryFiles& operator=(const TemporaryFiles&) = delete;
    ~TemporaryFiles();
};
// Removes the files of `files` (an empty path is one put in place), and forgets them.
void remove_temporary_files(TemporaryFiles& files);

// Renames `from` to `to`, over the file there when `replace`, and only when
// nothing has that name otherwise.
bool move_file(const std::string& from, const std::string& to, bool replace);

bool remove_file(const std::string& path);

// The names in `folder` (with its final separator), "." and ".." left out;
// false when it cannot be read.
bool folder_names(const std::string& folder, std::vector<std::string>& names);

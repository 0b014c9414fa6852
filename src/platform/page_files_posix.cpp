/*
 * Makes folders, tests paths, reads the beginning of files and replaces or removes them through
 * POSIX and C library calls, reporting failure by return value.
 */
#include "platform/page_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FolderResult make_page_folder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return FolderResult::cannot_make;
    struct stat status;
    // EEXIST may mean a plain file, so the kind is checked; stat follows links, so a link to a
    // folder is ready.
    if (stat(path.c_str(), &status) != 0) return FolderResult::cannot_make;
    return S_ISDIR(status.st_mode) ? FolderResult::ready : FolderResult::not_a_folder;
}

bool path_exists(const std::string& path) {
    struct stat status;
    // lstat looks at the link itself: one whose target is gone still exists.
    return lstat(path.c_str(), &status) == 0;
}

std::size_t read_file_start(const std::string& path, char* buffer, std::size_t size) {
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    std::size_t got = 0;
    while (got < size) {
        ssize_t count = read(file, buffer + got, size - got);
        if (count < 0 && errno == EINTR) continue;
        // At the end or on an error, what was read so far is returned.
        if (count <= 0) break;
        got += static_cast<std::size_t>(count);
    }
    close(file);
    return got;
}

bool write_file_replacing(const std::string& path, const std::string& temporary, std::string_view text) {
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // A page is only put in place once all of it has reached the file.
    if (std::fclose(file) != 0) written = false;
    // rename puts the whole file in place at once, over an old one; between file systems it fails
    // and the temporary is removed.
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

bool remove_file(const std::string& path) { return unlink(path.c_str()) == 0; }

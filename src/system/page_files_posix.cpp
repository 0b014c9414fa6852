/*
 * Makes the page folder, reads the start of existing files, and replaces or removes files through
 * direct POSIX calls. The functions share no state and report failure through their results. New
 * text goes to a temporary file first, and a rename then puts it in place.
 */
#include "system/page_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FolderResult make_page_folder(const std::string& path) {
    // EEXIST is no failure yet: the stat below, which follows symbolic links, decides whether that
    // name is a folder.
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return FolderResult::cannot_make;
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return FolderResult::cannot_make;
    return S_ISDIR(status.st_mode) ? FolderResult::ready : FolderResult::not_a_folder;
}

FileStart read_file_start(const std::string& path, char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    // Not a fifo's writer to wait for: a page's name that is none is no page.
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) return errno == ENOENT ? FileStart::absent : FileStart::unreadable;
    while (got < size) {
        ssize_t count = read(file, buffer + got, size - got);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        got += static_cast<std::size_t>(count);
    }
    close(file);
    return FileStart::read;
}

bool write_file_replacing(const std::string& path, const std::string& temporary, std::string_view text) {
    int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) return false;
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
        // A write may take only part: if 4 of 10 bytes go out, the next call sends 6 from offset
        // 4.
        ssize_t count = write(file, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        written = count > 0;
        if (written) done += static_cast<std::size_t>(count);
    }
    // A page is only put in place once all of it has reached the file.
    if (close(file) != 0) written = false;
    // Both paths must lie on one file system, or rename fails and the temporary file is removed.
    if (written && rename(temporary.c_str(), path.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
}

bool remove_file(const std::string& path) { return unlink(path.c_str()) == 0; }

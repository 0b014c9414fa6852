#include "system/page_files.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

FolderLock::~FolderLock() {
    if (handle >= 0) close(static_cast<int>(handle));
}

LockResult lock_folder(const std::string& folder, FolderLock& lock) {
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return LockResult::failed;
    lock.handle = descriptor;
    // The system lets the lock go with the last descriptor, when the process ends.
    while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? LockResult::busy : LockResult::failed;
    }
    return LockResult::held;
}

FileStart read_file_start(const std::string& path, char* buffer, std::size_t size, std::size_t& got,
                          FileIdentity& identity) {
    got = 0;
    // Looked at first, so that nothing but a regular file is ever opened
    // (opening a device may do something); then opened without following
    // a link or waiting for a fifo's writer, should one have come in between.
    struct stat seen;
    if (lstat(path.c_str(), &seen) != 0) return errno == ENOENT ? FileStart::absent : FileStart::unreadable;
    if (!S_ISREG(seen.st_mode)) return FileStart::not_a_file;
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (file < 0) {
        if (errno == ENOENT) return FileStart::absent;
        return errno == ELOOP || errno == EISDIR || errno == ENXIO ? FileStart::not_a_file : FileStart::unreadable;
    }
    struct stat status;
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || status.st_dev != seen.st_dev ||
        status.st_ino != seen.st_ino) {
        close(file);
        return FileStart::not_a_file;
    }
    identity.volume = static_cast<std::uint64_t>(status.st_dev);
    identity.file = static_cast<std::uint64_t>(status.st_ino);
    while (got < size) {
        ssize_t count = read(file, buffer + got, size - got);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        got += static_cast<std::size_t>(count);
    }
    close(file);
    return FileStart::read;
}

bool is_same_file(const std::string& path, const FileIdentity& identity) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           static_cast<std::uint64_t>(status.st_dev) == identity.volume &&
           static_cast<std::uint64_t>(status.st_ino) == identity.file;
}

NewFile write_new_file(const std::string& path, std::string_view text) {
    // O_EXCL fails on every name that exists, a link (dangling or not) too.
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (file < 0) return errno == EEXIST ? NewFile::exists : NewFile::failed;
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
        ssize_t count = write(file, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        written = count > 0;
        if (written) done += static_cast<std::size_t>(count);
    }
    // A file counts as written once all of it has reached the system.
    if (close(file) != 0) written = false;
    if (written) return NewFile::written;
    unlink(path.c_str());
    return NewFile::failed;
}

bool move_file(const std::string& from, const std::string& to, bool replace) {
    if (replace) return rename(from.c_str(), to.c_str()) == 0;
    // A hard link fails on a name that has come to exist; where the folder
    // takes none, the rename after a look is the nearest there is.
    // A temporary name left behind is removed by the next run.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    struct stat status;
    if (lstat(to.c_str(), &status) == 0 || errno != ENOENT) return false;
    return rename(from.c_str(), to.c_str()) == 0;
}

bool remove_file(const std::string& path) { return unlink(path.c_str()) == 0; }

bool folder_names(const std::string& folder, std::vector<std::string>& names) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return false;
    while (const dirent* entry = readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(listing);
    return true;
}

#include "system/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>

#include "system/names.h"

bool local_time(std::time_t when, std::tm& local) { return localtime_r(&when, &local) != nullptr; }

namespace {

// The open directory, closed on every way out of the read.
struct DirHandle {
    DIR* dir;
    ~DirHandle() {
        if (dir != nullptr) closedir(dir);
    }
};

std::uint64_t file_size(const struct stat& info) {
    return info.st_size < 0 ? 0 : static_cast<std::uint64_t>(info.st_size);
}

// Adds `name` when `path` of the folder `folder` is (followed through links)
// a regular file; false when the entry may not be added because memory or
// the limit ran out.
bool add_if_regular(DirSearch& search, int folder, const char* path, const std::string& name) {
    struct stat info {};
    if (fstatat(folder, path, &info, 0) != 0 || !S_ISREG(info.st_mode)) return true;
    return add_found(search, name, file_size(info), info.st_mtime);
}

// A directory itself, not a symbolic link to one.
bool is_real_folder(const dirent& item, int folder) {
#ifdef DT_DIR
    if (item.d_type == DT_DIR) return true;
    if (item.d_type != DT_UNKNOWN) return false;
#endif
    struct stat info {};
    return fstatat(folder, item.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

FolderRead failed_read(int error) {
    if (error == ENOMEM) return FolderRead::no_memory;
    return error == EMFILE || error == ENFILE ? FolderRead::no_descriptors : FolderRead::unreadable;
}

// Adds the matching entries of the open folder `handle` to the search, and
// its subfolders when the search wants them.
FolderRead read_open_folder(DirSearch& search, const DirHandle& handle, const std::string& name_pattern) {
    int folder = dirfd(handle.dir);
    for (;;) {
        errno = 0;
        const dirent* item = readdir(handle.dir);
        if (item == nullptr) return errno == 0 ? FolderRead::done : failed_read(errno);
        if (item->d_name[0] == '.') continue;  // hidden, and "." and ".."
        bool matches = found_name_matches(name_pattern, item->d_name);
        if (!matches && !search.want_folders) continue;
        if (search.want_folders && is_real_folder(*item, folder)) {
            if (!add_folder(search, item->d_name)) return FolderRead::no_memory;
        } else if (matches && !add_if_regular(search, folder, item->d_name, item->d_name)) {
            return FolderRead::no_memory;
        }
    }
}

// Opens the folder `name` of the open folder `parent` without following a
// link, or the top of a walk with `follow`; -1 with errno when it cannot.
int open_folder_at(int parent, const char* name, bool follow) {
    int flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
    int fd = -1;
    do {
        fd = openat(parent, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The most folders of a walk's path that keep their descriptor open, the
// top's included; the others are opened again from the nearest open folder
// above them when the walk comes back to them. So a walk holds these, one
// for the read of a folder and one for a song open at any depth.
constexpr std::size_t open_walk_folders = 8;

// Closes the descriptors of the open folders nearest the top, the top's own
// excepted, till no more than the bound are open; the deepest stay open.
void bound_open_folders(TreeWalk& walk) {
    std::size_t open = 0;
    for (const WalkLevel& level : walk.levels) open += level.handle.value >= 0 ? 1 : 0;
    for (std::size_t i = 1; open > open_walk_folders && i < walk.levels.size(); ++i) {
        if (walk.levels[i].handle.value < 0) continue;
        walk.levels[i].handle = FileHandle();
        --open;
    }
}

// The open descriptor of walk.levels[at], opened again from the nearest open
// folder above it if it was closed; -1 with errno when that fails.
int level_descriptor(TreeWalk& walk, std::size_t at) {
    std::size_t from = at;
    // The top stays open while the walk goes on.
    while (from > 0 && walk.levels[from].handle.value < 0) --from;
    if (walk.levels[from].handle.value < 0) {
        errno = EBADF;
        return -1;
    }
    for (std::size_t i = from + 1; i <= at; ++i) {
        int fd = open_folder_at(static_cast<int>(walk.levels[i - 1].handle.value), walk.levels[i].name.c_str(), false);
        if (fd < 0) return -1;
        walk.levels[i].handle = FileHandle(fd);
        bound_open_folders(walk);
    }
    return static_cast<int>(walk.levels[at].handle.value);
}

// Where the file `name` of the folder the walk is in is reached from: that
// folder's descriptor with `name` itself, or, for a folder that could not be
// opened (it may still be searched), the folder above it with `path`
// through the folder.
int walk_file_place(TreeWalk& walk, const std::string& name, std::string& path) {
    std::size_t at = walk.levels.size() - 1;
    if (walk.levels[at].handle.value >= 0) return static_cast<int>(walk.levels[at].handle.value);
    if (at == 0) {
        path = walk.top + name;
        return AT_FDCWD;
    }
    path = walk.levels[at].name + folder_separator + name;
    return level_descriptor(walk, at - 1);
}

}  // namespace

bool read_directory(DirSearch& search, const std::string& directory, const std::string& name_pattern) {
    const std::string where = directory.empty() ? "." : directory;
    DirHandle handle{opendir(where.c_str())};
    // The system could not make room to read it: that is no missing folder.
    if (handle.dir == nullptr && errno == ENOMEM) return false;
    if (handle.dir == nullptr) {
        // A directory that may be entered but not read still gives the file
        // that is named exactly.
        if (!is_plain_name(name_pattern)) return true;
        return add_if_regular(search, AT_FDCWD, (directory + name_pattern).c_str(), name_pattern);
    }
    // What was read before a failing read is kept.
    return read_open_folder(search, handle, name_pattern) != FolderRead::no_memory;
}

FolderRead read_walk_folder(TreeWalk& walk) {
    std::size_t at = walk.levels.size() - 1;
    int fd = -1;
    if (at == 0) {
        // The top as typed: a symbolic link to a folder names that folder.
        fd = open_folder_at(AT_FDCWD, walk.top.empty() ? "." : walk.top.c_str(), true);
        if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FolderRead::missing : failed_read(errno);
    } else {
        int parent = level_descriptor(walk, at - 1);
        if (parent >= 0) fd = open_folder_at(parent, walk.levels[at].name.c_str(), false);
        if (fd < 0) return failed_read(errno);
    }
    walk.levels[at].handle = FileHandle(fd);
    // Looked at through ".": a folder whose names may be read but not
    // searched fails here, and its names are not taken for files.
    struct stat info {};
    if (fstatat(fd, ".", &info, 0) != 0) return failed_read(errno);
    walk.levels[at].device = static_cast<std::uint64_t>(info.st_dev);
    walk.levels[at].inode = static_cast<std::uint64_t>(info.st_ino);
    // The parent is needed again only for a subfolder still to walk.
    if (at > 1 && walk.levels[at - 1].folders.empty()) walk.levels[at - 1].handle = FileHandle();
    bound_open_folders(walk);
    // The stream reads a descriptor of its own and closes it after the read;
    // the folder's stays open for its files and subfolders.
    int stream = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (stream < 0) return failed_read(errno);
    DirHandle handle{fdopendir(stream)};
    if (handle.dir == nullptr) {
        int error = errno;
        close(stream);
        return failed_read(error);
    }
    return read_open_folder(walk.search, handle, walk.name_pattern);
}

void climb_walk(TreeWalk& walk, std::size_t to) {
    std::size_t from = walk.levels.size() - 1;
    if (walk.levels[to].handle.value >= 0 || walk.levels[from].handle.value < 0) return;
    std::size_t above = to;
    while (above > 0 && walk.levels[above].handle.value < 0) --above;
    // Each step costs one open, up through ".." or down by the names from
    // the nearest open folder above, which the walk takes when it is shorter.
    if (from - to >= to - above) return;
    FileHandle climbing;
    int at = static_cast<int>(walk.levels[from].handle.value);
    for (std::size_t level = from; level > to; --level) {
        int up = open_folder_at(at, "..", false);
        if (up < 0) return;
        climbing = FileHandle(up);
        at = up;
    }
    // A folder moved on the way leads elsewhere: then the names decide.
    struct stat info {};
    if (fstat(at, &info) != 0 || static_cast<std::uint64_t>(info.st_dev) != walk.levels[to].device ||
        static_cast<std::uint64_t>(info.st_ino) != walk.levels[to].inode)
        return;
    walk.levels[to].handle = std::move(climbing);
    bound_open_folders(walk);
}

bool add_walk_named_file(TreeWalk& walk) {
    std::string path;
    int from = walk_file_place(walk, walk.named_file, path);
    return add_if_regular(walk.search, from, path.empty() ? walk.named_file.c_str() : path.c_str(),
                          walk.named_file);
}

InputFile open_walk_file(TreeWalk& walk, const FindEntry& entry, InputBuffer& buffer) {
    std::string path;
    int from = walk_file_place(walk, entry.name, path);
    return open_input_in(from, path.empty() ? entry.name : path, buffer);
}

std::string walk_file_path(const TreeWalk& walk, const FindEntry& entry) {
    std::string path = walk.top + walk.below + entry.name;
    return path.size() < PATH_MAX ? path : std::string();
}

bool find_named_file(const std::string& directory, const std::string& name, FindEntry& entry) {
    struct stat info {};
    if (stat((directory + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    fill_entry(entry, name, file_size(info), info.st_mtime);
    return true;
}

bool is_directory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

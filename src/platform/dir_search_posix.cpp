#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "platform/names.h"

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

// Adds `name` when `path` (followed through links) is a regular file; false
// when the entry may not be added because memory or the limit ran out.
bool add_if_regular(DirSearch& search, const char* path, const std::string& name) {
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return true;
    return add_found(search, name, file_size(info), info.st_mtime);
}

// A directory itself, not a symbolic link to one.
bool is_real_folder(const dirent& item, const char* path) {
#ifdef DT_DIR
    if (item.d_type == DT_DIR) return true;
    if (item.d_type != DT_UNKNOWN) return false;
#else
    (void)item;
#endif
    struct stat info {};
    return lstat(path, &info) == 0 && S_ISDIR(info.st_mode);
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
        return add_if_regular(search, (directory + name_pattern).c_str(), name_pattern);
    }
    std::string path = directory;
    while (const dirent* item = readdir(handle.dir)) {
        if (item->d_name[0] == '.') continue;  // hidden, and "." and ".."
        bool matches = found_name_matches(name_pattern, item->d_name);
        if (!matches && !search.want_folders) continue;
        path.resize(directory.size());
        path += item->d_name;
        if (search.want_folders && is_real_folder(*item, path.c_str())) {
            if (!add_folder(search, item->d_name)) return false;
        } else if (matches && !add_if_regular(search, path.c_str(), item->d_name)) {
            return false;
        }
    }
    return true;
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

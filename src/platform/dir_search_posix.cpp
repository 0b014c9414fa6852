#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "platform/names.h"

bool local_time(std::time_t when, std::tm& local) { return localtime_r(&when, &local) != nullptr; }

namespace {

// Adds `name` when `path` (followed through links) is a regular file; false
// when the entry may not be added because memory or the limit ran out.
bool add_if_regular(DirSearch& search, const char* path, const std::string& name) {
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return true;
    std::uint64_t size = info.st_size < 0 ? 0 : static_cast<std::uint64_t>(info.st_size);
    return add_found(search, name, size, info.st_mtime);
}

}  // namespace

bool read_directory(DirSearch& search, const std::string& directory, const std::string& name_pattern) {
    const std::string where = directory.empty() ? "." : directory;
    DIR* dir = opendir(where.c_str());
    // The system could not make room to read it: that is no missing folder.
    if (dir == nullptr && errno == ENOMEM) return false;
    if (dir == nullptr) {
        // A directory that may be entered but not read still gives the file
        // that is named exactly.
        if (!is_plain_name(name_pattern)) return true;
        return add_if_regular(search, (directory + name_pattern).c_str(), name_pattern);
    }
    std::string path = directory;
    bool room = true;
    while (const dirent* item = readdir(dir)) {
        if (item->d_name[0] == '.') continue;  // hidden, and "." and ".."
        if (!found_name_matches(name_pattern, item->d_name)) continue;
        path.resize(directory.size());
        path += item->d_name;
        room = add_if_regular(search, path.c_str(), item->d_name);
        if (!room) break;
    }
    closedir(dir);
    return room;
}


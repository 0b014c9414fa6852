#include "system/descriptors.h"

#include <dirent.h>
#include <sys/resource.h>

namespace {
// Where there is no limit, or it is beyond what a size holds.
constexpr std::size_t no_limit = std::size_t{1} << 20;

// The descriptors open now, as the system lists them (its own folder's
// included); 0 where it does not.
std::size_t open_descriptors() {
    DIR* folder = opendir("/dev/fd");
    if (folder == nullptr) return 0;
    std::size_t count = 0;
    while (const dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    closedir(folder);
    return count;
}
}  // namespace

std::size_t usable_descriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= no_limit)
        return no_limit;
    // A parent may have left descriptors open: they count against the limit too.
    const std::size_t open = open_descriptors();
    const auto most = static_cast<std::size_t>(limit.rlim_cur);
    return open < most ? most - open : 0;
}

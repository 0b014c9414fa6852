#include "system/descriptors.h"

#include <sys/resource.h>

namespace {
// Where there is no limit, or it is beyond what a size holds.
constexpr std::size_t no_limit = std::size_t{1} << 20;
}  // namespace

std::size_t usable_descriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= no_limit)
        return no_limit;
    return static_cast<std::size_t>(limit.rlim_cur);
}

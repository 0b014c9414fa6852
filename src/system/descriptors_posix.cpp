#include "system/descriptors.h"

#include <poll.h>
#include <sys/resource.h>

namespace {
// Where there is no limit, or it is beyond what a size holds.
constexpr std::size_t no_limit = std::size_t{1} << 20;
// The descriptors that are looked at to count those open: past them a run
// has room enough for every thread it may take.
constexpr std::size_t counted_descriptors = 1024;
}  // namespace

std::size_t free_descriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= no_limit)
        return no_limit;
    const auto most = static_cast<std::size_t>(limit.rlim_cur);
    const std::size_t counted = most < counted_descriptors ? most : counted_descriptors;
    // One call tells which descriptors are open: poll marks the others invalid.
    pollfd descriptors[counted_descriptors];
    for (std::size_t fd = 0; fd < counted; ++fd) descriptors[fd] = pollfd{static_cast<int>(fd), 0, 0};
    if (poll(descriptors, static_cast<nfds_t>(counted), 0) < 0) return most;
    std::size_t open = 0;
    for (std::size_t fd = 0; fd < counted; ++fd) open += (descriptors[fd].revents & POLLNVAL) != 0 ? 0 : 1;
    return open < most ? most - open : 0;
}

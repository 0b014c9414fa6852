/*
 * Collects standard input in chunks until its end, the limit or an error, waiting when a
 * non-blocking descriptor has nothing yet. For a regular file it also notes the modification time
 * and reserves the size beforehand.
 */
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/standard_input.h"

namespace {

// A parent may have left standard input in non-blocking mode: wait for it.
bool wait_for_input() {
    pollfd wanted{STDIN_FILENO, POLLIN, 0};
    int ready = 0;
    do {
        // No time limit; a signal merely restarts the wait.
        ready = poll(&wanted, 1, -1);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

bool read_standard_input(StandardInput& input, std::size_t limit) {
    input.bytes.clear();
    struct stat info {};
    if (fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
        input.regular_file = true;
        input.last_write = info.st_mtime;
        if (info.st_size > 0) input.bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), limit));
    }
    constexpr std::size_t chunk = 64 * 1024;
    while (input.bytes.size() < limit) {
        std::size_t have = input.bytes.size();
        // With a limit of 100000, a full first read of 65536 leaves 34464 to ask for.
        std::size_t take = std::min(chunk, limit - have);
        input.bytes.resize(have + take);
        ssize_t got = read(STDIN_FILENO, input.bytes.data() + have, take);
        // Cuts the vector back to the bytes that arrived, none after an error or the end.
        input.bytes.resize(have + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got > 0) continue;
        if (got == 0) break;
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for_input()) continue;
        return false;
    }
    return true;
}

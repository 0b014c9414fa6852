#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "system/standard_streams.h"

namespace {

bool is_closed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// /dev/null opened the other way round: standard input for writing, the
// outputs for reading, so that each transfer fails as on a closed stream.
void fill(int fd) {
    int flags = (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY;
    int opened = open("/dev/null", flags);
    // The lower streams are open, so the lowest free descriptor is this one.
    if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
    }
}

}  // namespace

ClosedStreams guard_standard_streams() {
    ClosedStreams closed;
    bool* flags[] = {&closed.input, &closed.output, &closed.errors};
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        *flags[fd] = is_closed(fd);
        if (*flags[fd]) fill(fd);
    }
    return closed;
}

#include "system/system_stream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

const LineEnd system_line_end = LineEnd::lf;

// A POSIX terminal takes bytes like any file, so no sink is a console here.
bool prepare_sink(std::FILE*) { return false; }

std::size_t write_console(std::FILE* sink, const char* text, std::size_t length, bool, bool, bool& failed) {
    if (!write_sink(sink, text, length)) failed = true;
    return length;
}

bool write_sink(std::FILE* sink, const char* bytes, std::size_t length) {
    int fd = fileno(sink);
    if (fd < 0) return std::fwrite(bytes, 1, length, sink) == length;
    while (length != 0) {
        ssize_t put = write(fd, bytes, length);
        if (put > 0) {
            bytes += put;
            length -= static_cast<std::size_t>(put);
        } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking stream that is full: wait until it has room.
            pollfd room{fd, POLLOUT, 0};
            if (poll(&room, 1, -1) < 0 && errno != EINTR) return false;
        } else if (put == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

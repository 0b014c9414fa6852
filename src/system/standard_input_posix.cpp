#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/input_file.h"
#include "system/standard_input.h"

bool standard_input_file(std::time_t& last_write, std::uint64_t& size, bool& is_output) {
    struct stat info {};
    if (fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // `vorn - < SONG.RCP 1<> SONG.RCP`: the listing would overwrite the song.
    is_output = is_standard_output(STDIN_FILENO);
    last_write = info.st_mtime;
    size = info.st_size < 0 ? 0 : static_cast<std::uint64_t>(info.st_size);
    return true;
}

std::ptrdiff_t read_standard_input_some(std::uint8_t* to, std::size_t capacity) {
    for (;;) {
        ssize_t got = read(STDIN_FILENO, to, capacity);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        // A parent may have left standard input in non-blocking mode: wait for it.
        pollfd wanted{STDIN_FILENO, POLLIN, 0};
        if (poll(&wanted, 1, -1) < 0 && errno != EINTR) return -1;
    }
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "system/input_file.h"

FileHandle::~FileHandle() {
    if (value >= 0) close(static_cast<int>(value));
}

namespace {

bool is_standard_output_file(const struct stat& file, InputBuffer& buffer) {
    if (!buffer.output_looked_at) {
        struct stat output {};
        buffer.output_is_file = fstat(STDOUT_FILENO, &output) == 0;
        buffer.output_device = static_cast<std::uint64_t>(output.st_dev);
        buffer.output_file = static_cast<std::uint64_t>(output.st_ino);
        buffer.output_looked_at = true;
    }
    return buffer.output_is_file && buffer.output_device == static_cast<std::uint64_t>(file.st_dev) &&
           buffer.output_file == static_cast<std::uint64_t>(file.st_ino);
}

}  // namespace

bool is_standard_output(std::intptr_t handle) {
    struct stat file;
    struct stat output;
    return fstat(static_cast<int>(handle), &file) == 0 && fstat(STDOUT_FILENO, &output) == 0 &&
           output.st_dev == file.st_dev && output.st_ino == file.st_ino;
}

InputFile open_input(const std::string& path, InputBuffer& buffer) { return open_input_in(AT_FDCWD, path, buffer); }

InputFile open_input_in(std::intptr_t folder, const std::string& name, InputBuffer& buffer) {
    if (buffer.bytes == nullptr) return InputFile{};
    // Without O_NONBLOCK the open of a FIFO would wait for a writer; a
    // regular file ignores the flag when it is read. O_NOCTTY: a terminal
    // named here must not become the program's own.
    int fd = -1;
    do {
        fd = openat(static_cast<int>(folder), name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        InputFile none;
        none.no_descriptors = errno == EMFILE || errno == ENFILE;
        return none;
    }
    FileHandle handle(fd);
    // The name may have been swapped since the search looked at it: what
    // counts is what was opened.
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return InputFile{};
    if (is_standard_output_file(status, buffer)) return InputFile{};
    return opened_input(std::move(handle), buffer);
}

std::ptrdiff_t read_at(const FileHandle& handle, std::uint64_t position, std::uint8_t* to,
                       std::size_t capacity) {
    // No byte lies beyond the positions that the system can name.
    if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
    ssize_t got = -1;
    do {
        got = pread(static_cast<int>(handle.value), to, capacity, static_cast<off_t>(position));
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : got;
}

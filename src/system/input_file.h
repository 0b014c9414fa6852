#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A song file read through one buffer, with the few system calls that a
// small file needs: open, one status query, one or two reads, close.

// Large enough for a typical song in one read; the largest is read in pieces.
constexpr std::size_t input_buffer_size = 128 * 1024;

// The buffer that files are read through: made once and lent to every file
// of a run, to one open file at a time.
struct InputBuffer {
    std::unique_ptr<std::uint8_t[]> bytes;
    // The file that standard output writes to, looked at once: the same
    // descriptor writes to it for the whole run.
    bool output_looked_at = false;
    bool output_is_file = false;
    std::uint64_t output_device = 0;
    std::uint64_t output_file = 0;
};

// Makes the buffer if it is not made yet; false when memory runs out.
bool make_input_buffer(InputBuffer& buffer);

// The system's handle of an open file, closed when the record goes.
struct FileHandle {
    std::intptr_t value = -1;  // -1: no file
    FileHandle() = default;
    explicit FileHandle(std::intptr_t opened) : value(opened) {}
    FileHandle(FileHandle&& other) noexcept : value(other.value) { other.value = -1; }
    FileHandle& operator=(FileHandle&& other) noexcept {
        std::intptr_t own = value;
        value = other.value;
        other.value = own;
        return *this;
    }
    ~FileHandle();
};

// A file open for reading, or a song in memory read the same way. Reads and
// seeks behave as the C library's fread, fseek and feof do on a disk file.
struct InputFile {
    bool open = false;
    FileHandle handle;                   // no file for a song in memory
    std::uint8_t* buffer = nullptr;      // the lent buffer; nullptr for a song in memory
    const std::uint8_t* held = nullptr;  // the bytes at hand: read into the buffer, or the song
    std::uint64_t held_start = 0;        // the file position of held[0]
    std::size_t held_length = 0;
    std::uint64_t position = 0;          // where the next read begins
    bool at_end = false;                 // a read ran into the end of the file
    bool no_descriptors = false;         // not open: the process or the system had no file to spare
};

// Opens `path` for reading without waiting on it: only a regular file opens;
// a FIFO, a device, a directory or a missing file leaves the result not open,
// and so does the file that standard output writes to.
// The buffer must be made; it stays lent to the file while the file is read.
InputFile open_input(const std::string& path, InputBuffer& buffer);
// As open_input, for the file `name` of the open folder `folder`, a
// descriptor: POSIX reaches the files of a folder below the longest path so.
InputFile open_input_in(std::intptr_t folder, const std::string& name, InputBuffer& buffer);
// A song of `size` bytes at `data`, which must outlive the reads.
InputFile open_memory_input(const std::uint8_t* data, std::size_t size);
// For open_input of each system: the file of a handle that was opened and
// checked, read through `buffer`.
InputFile opened_input(FileHandle handle, InputBuffer& buffer);
// Whether the open file `handle` (a descriptor, or a Windows handle) is the
// file that standard output writes to (`>> SONG.RCP`): the listing would
// overwrite it while it is read. One per system.
bool is_standard_output(std::intptr_t handle);

// Reads `length` bytes at the position and moves past them. When the file
// ends first, the bytes found are stored and passed, the read fails and the
// end flag is set; a read that ends at the last byte succeeds and leaves it
// clear. A read error fails the read without setting the flag.
bool read_input(InputFile& file, void* destination, std::size_t length);
// Moves to `position`, also past the end, and clears the end flag; within
// the bytes at hand it costs no system call.
void seek_input(InputFile& file, std::uint64_t position);
inline bool input_at_end(const InputFile& file) { return file.at_end; }
// Makes an open file read from its start again, through `buffer`.
void rewind_input(InputFile& file, InputBuffer& buffer);

// Per system, for read_input: up to `capacity` bytes of the file from
// `position` on into `to`; the count read, 0 at the end, -1 on an error.
std::ptrdiff_t read_at(const FileHandle& handle, std::uint64_t position, std::uint8_t* to,
                       std::size_t capacity);
// Up to `length` bytes of the file from `position` on into `to`, in as many
// reads as it takes; the count read, short at the end of the file or on an
// error. Reads by position only, so that threads may share the handle.
std::size_t read_range(const FileHandle& handle, std::uint64_t position, std::uint8_t* to, std::size_t length);

#include "system/input_file.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

// Reads what follows the position into the buffer; false at the end of the
// file, which sets the end flag, or on an error. A song in memory holds all
// its bytes already, so for it every byte beyond them is the end.
bool fill_buffer(InputFile& file) {
    if (!file.open) return false;
    std::ptrdiff_t got =
        file.buffer == nullptr ? 0 : read_at(file.handle, file.position, file.buffer, input_buffer_size);
    if (got <= 0) {
        if (got == 0) file.at_end = true;
        return false;
    }
    file.held = file.buffer;
    file.held_start = file.position;
    file.held_length = static_cast<std::size_t>(got);
    return true;
}

}  // namespace

bool make_input_buffer(InputBuffer& buffer) {
    if (buffer.bytes == nullptr) buffer.bytes.reset(new (std::nothrow) std::uint8_t[input_buffer_size]);
    return buffer.bytes != nullptr;
}

InputFile opened_input(FileHandle handle, InputBuffer& buffer) {
    InputFile file;
    file.open = true;
    file.handle = std::move(handle);
    file.buffer = buffer.bytes.get();
    return file;
}

InputFile open_memory_input(const std::uint8_t* data, std::size_t size) {
    InputFile file;
    file.open = true;
    file.held = data;
    file.held_length = size;
    return file;
}

bool read_input(InputFile& file, void* destination, std::size_t length) {
    auto* to = static_cast<std::uint8_t*>(destination);
    while (length != 0) {
        if (file.position >= file.held_start && file.position - file.held_start < file.held_length) {
            auto offset = static_cast<std::size_t>(file.position - file.held_start);
            std::size_t take = file.held_length - offset < length ? file.held_length - offset : length;
            std::memcpy(to, file.held + offset, take);
            to += take;
            length -= take;
            file.position += take;
        } else if (!fill_buffer(file)) {
            return false;
        }
    }
    return true;
}

void rewind_input(InputFile& file, InputBuffer& buffer) {
    // A song in memory holds its bytes; a file is read again.
    if (file.buffer != nullptr) {
        file.buffer = buffer.bytes.get();
        file.held = nullptr;
        file.held_start = 0;
        file.held_length = 0;
    }
    file.position = 0;
    file.at_end = false;
}

void seek_input(InputFile& file, std::uint64_t position) {
    file.position = position;
    file.at_end = false;
}

std::size_t read_range(const FileHandle& handle, std::uint64_t position, std::uint8_t* to, std::size_t length) {
    std::size_t got = 0;
    while (got < length) {
        std::ptrdiff_t read = read_at(handle, position + got, to + got, length - got);
        if (read <= 0) break;
        got += static_cast<std::size_t>(read);
    }
    return got;
}

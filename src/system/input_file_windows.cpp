#include <windows.h>

#include <limits>
#include <utility>

#include "system/input_file.h"
#include "system/wide_text_windows.h"

namespace {

HANDLE as_handle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

FileHandle::~FileHandle() {
    if (value != -1) CloseHandle(as_handle(value));
}

bool is_standard_output(std::intptr_t handle) {
    BY_HANDLE_FILE_INFORMATION file;
    BY_HANDLE_FILE_INFORMATION output;
    HANDLE listing = GetStdHandle(STD_OUTPUT_HANDLE);
    return listing != nullptr && listing != INVALID_HANDLE_VALUE &&
           GetFileInformationByHandle(as_handle(handle), &file) && GetFileInformationByHandle(listing, &output) &&
           output.dwVolumeSerialNumber == file.dwVolumeSerialNumber && output.nFileIndexHigh == file.nFileIndexHigh &&
           output.nFileIndexLow == file.nFileIndexLow;
}

InputFile open_input(const std::string& path, InputBuffer& buffer) {
    if (buffer.bytes == nullptr) return InputFile{};
    // By the UTF-16 form of the name, which the UTF-8 form holds whole.
    // Others may go on reading and writing the file while it is listed.
    HANDLE opened = CreateFileW(utf8_to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        InputFile none;
        none.no_descriptors = GetLastError() == ERROR_TOO_MANY_OPEN_FILES;
        return none;
    }
    FileHandle handle(reinterpret_cast<std::intptr_t>(opened));
    // What counts is what was opened: a disk file, not a device, a pipe or a directory.
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(opened) != FILE_TYPE_DISK || !GetFileInformationByHandle(opened, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return InputFile{};
    if (is_standard_output(reinterpret_cast<std::intptr_t>(opened))) return InputFile{};
    return opened_input(std::move(handle), buffer);
}

std::ptrdiff_t read_at(const FileHandle& handle, std::uint64_t position, std::uint8_t* to,
                       std::size_t capacity) {
    // No byte lies beyond the positions that the system can name.
    if (position > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max())) return 0;
    DWORD asked = capacity > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max()
                                                                : static_cast<DWORD>(capacity);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    if (!ReadFile(as_handle(handle.value), to, asked, &got, &at))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return static_cast<std::ptrdiff_t>(got);
}

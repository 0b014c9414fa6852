#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "system/input_file.h"
#include "system/standard_input.h"

bool standard_input_file(std::time_t& last_write, std::uint64_t& size, bool& is_output) {
    // Raw bytes: no CR LF turned into LF, no Ctrl-Z taken for the end.
    _setmode(0, _O_BINARY);
    struct _stat64 info {};
    if (_fstat64(0, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return false;
    // `vorn.exe - < SONG.RCP >> SONG.RCP`: the listing would go into the song.
    is_output = is_standard_output(_get_osfhandle(0));
    last_write = static_cast<std::time_t>(info.st_mtime);
    size = info.st_size < 0 ? 0 : static_cast<std::uint64_t>(info.st_size);
    return true;
}

// A pipe whose writer has gone reads as its end.
std::ptrdiff_t read_standard_input_some(std::uint8_t* to, std::size_t capacity) {
    return _read(0, to, static_cast<unsigned>(capacity));
}

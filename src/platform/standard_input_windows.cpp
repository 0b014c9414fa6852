#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/standard_input.h"

bool read_standard_input(StandardInput& input, std::size_t limit) {
    input.bytes.clear();
    // Raw bytes: no CR LF turned into LF, no Ctrl-Z taken for the end.
    _setmode(0, _O_BINARY);
    struct _stat64 info {};
    if (_fstat64(0, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG) {
        input.regular_file = true;
        input.last_write = static_cast<std::time_t>(info.st_mtime);
        if (info.st_size > 0) input.bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), limit));
    }
    constexpr std::size_t chunk = 64 * 1024;
    while (input.bytes.size() < limit) {
        std::size_t have = input.bytes.size();
        std::size_t take = std::min(chunk, limit - have);
        input.bytes.resize(have + take);
        int got = _read(0, input.bytes.data() + have, static_cast<unsigned>(take));
        input.bytes.resize(have + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got > 0) continue;
        if (got == 0) break;  // also a pipe whose writer has gone
        return false;
    }
    return true;
}

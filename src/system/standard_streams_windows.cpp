#include <windows.h>

#include "system/standard_streams.h"

namespace {

bool is_missing(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

}  // namespace

// Files are opened as handles of their own here, never in a standard
// stream's place, and a write to a missing stream fails by itself: a
// missing handle only needs to be known.
ClosedStreams guard_standard_streams() {
    return ClosedStreams{is_missing(STD_INPUT_HANDLE), is_missing(STD_OUTPUT_HANDLE),
                         is_missing(STD_ERROR_HANDLE)};
}

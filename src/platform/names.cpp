#include "platform/encoding.h"
#include "platform/name_match.h"
#include "platform/names.h"

// Names on POSIX systems are bytes: UTF-8 on today's systems, Shift_JIS in
// folders unpacked from old archives.

SplitPath split_path(const std::string& path) { return split_posix_path(path); }

std::string shown_name(std::string_view name) { return name_in_cp932(name); }

bool found_name_matches(std::string_view pattern, std::string_view name) {
    return name_matches(pattern, name);
}

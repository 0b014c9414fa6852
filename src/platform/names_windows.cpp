#include "platform/encoding.h"
#include "platform/name_match.h"
#include "platform/names.h"

// Names and arguments on Windows come from the system in UTF-16 and are
// held in UTF-8, which keeps every character: the matcher, the order and the
// listing then see them in code page 932 terms as on POSIX, and the name
// still opens when code page 932 cannot hold it.

SplitPath split_path(const std::string& path) { return split_windows_path(path); }

std::string shown_name(std::string_view name) { return name_in_cp932(name); }

bool found_name_matches(std::string_view pattern, std::string_view name) {
    return name_matches(pattern, name);
}

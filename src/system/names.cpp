#include "system/names.h"

#include "text/encoding.h"
#include "text/name_match.h"

// Names on POSIX systems are bytes: UTF-8 on today's systems, Shift_JIS in
// folders unpacked from old archives. Names and arguments on Windows come
// from the system in UTF-16 and are held in UTF-8, which keeps every
// character. Either way the matcher, the order and the listing see them in
// code page 932 terms, and a name opens even when code page 932 cannot hold it.

std::string shown_name(std::string_view name) { return name_in_cp932(name); }

bool found_name_matches(std::string_view pattern, std::string_view name) {
    return name_matches(pattern, name);
}

#include "platform/terminal.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The locale that decides the character set: LC_ALL, else LC_CTYPE, else
// LANG, the first that is set and not empty.
std::string_view character_locale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "ja_JP.UTF-8", "C.utf8", "en_US.UTF-8@euro": the part after "." names the set.
bool names_utf8(std::string_view locale) {
    std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view set = locale.substr(dot + 1);
    set = set.substr(0, set.find('@'));
    std::string folded;
    for (char c : set)
        if (c != '-') folded += lower(c);
    return folded == "utf8";
}

}  // namespace

bool is_utf8_terminal(std::FILE* stream) {
    return isatty(fileno(stream)) == 1 && names_utf8(character_locale());
}

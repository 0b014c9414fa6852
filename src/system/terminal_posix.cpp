#include "system/terminal.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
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

// "UTF-8", "utf8" in any case.
bool is_utf8_set(std::string_view set) {
    std::string folded;
    for (char c : set)
        if (c != '-') folded += lower(c);
    return folded == "utf8";
}

// "ja_JP.UTF-8", "C.utf8", "en_US.UTF-8@euro": the part after "." names the
// set; "UTF-8" alone is how macOS sets LC_CTYPE.
bool names_utf8(std::string_view locale) {
    std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return is_utf8_set(locale);
    std::string_view set = locale.substr(dot + 1);
    return is_utf8_set(set.substr(0, set.find('@')));
}

// The C library knows what an installed locale holds, whatever its name
// says; a locale that is not installed is judged by its name. The program
// itself runs in the "C" locale, which is put back.
bool locale_is_utf8() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    std::string before = current != nullptr ? current : "C";
    if (std::setlocale(LC_CTYPE, "") == nullptr) return names_utf8(character_locale());
    bool utf8 = is_utf8_set(nl_langinfo(CODESET));
    std::setlocale(LC_CTYPE, before.c_str());
    return utf8;
}

}  // namespace

bool is_terminal(std::FILE* stream) {
    int fd = fileno(stream);
    return fd >= 0 && isatty(fd) == 1;
}

bool is_utf8_terminal(std::FILE* stream) { return is_terminal(stream) && locale_is_utf8(); }

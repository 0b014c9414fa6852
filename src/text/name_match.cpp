#include "text/name_match.h"

#include <cstddef>
#include <cstdint>

#include "text/encoding.h"
#include "text/sjis.h"

namespace {

struct MatchText {
    std::string_view text;
    bool utf8;  // read as UTF-8 characters, else as Shift_JIS
};

// Characters are compared by their code page 932 form, so that a name typed
// in UTF-8 finds the same name stored in Shift_JIS. The values of those forms
// lie above every Unicode value: a character that code page 932 lacks keeps
// its Unicode value and equals only itself.
constexpr std::uint32_t sjis_pair_tag = 0x1000000;
constexpr std::uint32_t sjis_byte_tag = 0x2000000;

std::uint32_t cp932_value(int code) {
    return code < 0x100 ? sjis_byte_tag | static_cast<std::uint32_t>(code)
                        : sjis_pair_tag | static_cast<std::uint32_t>(code);
}

// The character at `at` as a value to compare with; `at` moves past it.
std::uint32_t next_character(const MatchText& t, std::size_t& at) {
    unsigned char c = static_cast<unsigned char>(t.text[at]);
    if (c < 0x80) {
        ++at;
        return static_cast<unsigned char>(ascii_upper(static_cast<char>(c)));
    }
    if (t.utf8) {
        char32_t character = next_composed_character(t.text, at);
        int code = name_character_code(character);
        return code < 0x80 ? character : cp932_value(code);
    }
    if (is_lead_byte(c) && at + 1 < t.text.size() && is_trail_byte(static_cast<unsigned char>(t.text[at + 1]))) {
        std::uint32_t value = sjis_pair_tag | c << 8 | static_cast<unsigned char>(t.text[at + 1]);
        at += 2;
        return value;
    }
    ++at;
    return sjis_byte_tag | c;
}

// Greedy matching with only the last "*" remembered: a later "*" makes the
// earlier one final, so the cost stays at most pattern length times name length.
bool part_matches(const MatchText& pattern, const MatchText& name) {
    std::size_t p = 0;
    std::size_t n = 0;
    bool have_star = false;
    std::size_t star_p = 0;  // pattern position just after the last "*"
    std::size_t star_n = 0;  // name position where that star's run ends now
    while (n < name.text.size()) {
        if (p < pattern.text.size() && pattern.text[p] == '*') {
            have_star = true;
            star_p = ++p;
            star_n = n;
            continue;
        }
        if (p < pattern.text.size()) {
            std::size_t p_next = p;
            std::size_t n_next = n;
            bool any = pattern.text[p] == '?';
            if (any) ++p_next;
            std::uint32_t wanted = any ? 0 : next_character(pattern, p_next);
            std::uint32_t found = next_character(name, n_next);
            if (any || wanted == found) {
                p = p_next;
                n = n_next;
                continue;
            }
        }
        if (!have_star) return false;
        // Let the last star take one more character and retry after it.
        next_character(name, star_n);
        p = star_p;
        n = star_n;
    }
    while (p < pattern.text.size() && pattern.text[p] == '*') ++p;
    return p == pattern.text.size();
}

MatchText base_part(const MatchText& whole) {
    std::size_t dot = whole.text.rfind('.');
    return {dot == std::string_view::npos ? whole.text : whole.text.substr(0, dot), whole.utf8};
}

MatchText extension_part(const MatchText& whole) {
    std::size_t dot = whole.text.rfind('.');
    return {dot == std::string_view::npos ? std::string_view() : whole.text.substr(dot + 1), whole.utf8};
}

}  // namespace

bool name_matches(std::string_view pattern, std::string_view name) {
    // An ASCII text reads the same either way; only UTF-8 decides.
    MatchText p{pattern, is_valid_utf8(pattern)};
    MatchText n{name, is_valid_utf8(name)};
    return part_matches(base_part(p), base_part(n)) && part_matches(extension_part(p), extension_part(n));
}

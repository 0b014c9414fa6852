#include "platform/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/sjis.h"

namespace {

// One part (base name or extension) against the same part of a name. Greedy
// star matching with one remembered star: a later "*" makes the earlier one
// final, so the cost stays at most pattern length times name length.
bool match_part(const char* pattern, std::size_t pattern_length, const char* name,
                std::size_t name_length) {
    std::size_t p = 0;
    std::size_t n = 0;
    bool have_star = false;
    std::size_t star_p = 0;  // pattern position just after the last "*"
    std::size_t star_n = 0;  // name position that star's run would end at next
    while (n < name_length) {
        if (p < pattern_length && pattern[p] == '*') {
            have_star = true;
            star_p = ++p;
            star_n = n;
        } else if (p < pattern_length &&
                   (pattern[p] == '?' || ascii_upper(pattern[p]) == ascii_upper(name[n]))) {
            ++p;
            ++n;
        } else if (have_star) {
            // Let the last star take one more byte and retry from just after it.
            p = star_p;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (p < pattern_length && pattern[p] == '*') ++p;
    return p == pattern_length;
}

// Position of the last ".", or the length when there is none (empty extension).
std::size_t extension_start(const std::string& text) {
    std::size_t dot = text.rfind('.');
    return dot == std::string::npos ? text.size() : dot;
}

struct DosMoment {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
};

void pack_moment(const DosMoment& m, std::uint16_t& date, std::uint16_t& time) {
    date = static_cast<std::uint16_t>(((m.year - 1980) << 9) | (m.month << 5) | m.day);
    time = static_cast<std::uint16_t>((m.hour << 11) | (m.minute << 5) | (m.second / 2));
}

constexpr DosMoment earliest_moment{1980, 1, 1, 0, 0, 0};
constexpr DosMoment latest_moment{2107, 12, 31, 23, 59, 58};

bool moment_before(const DosMoment& a, const DosMoment& b) {
    const int left[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int right[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    return std::lexicographical_compare(std::begin(left), std::end(left), std::begin(right),
                                        std::end(right));
}

}  // namespace

bool wildcard_match(const std::string& pattern, const std::string& name) {
    std::size_t pattern_dot = extension_start(pattern);
    std::size_t name_dot = extension_start(name);
    if (!match_part(pattern.data(), pattern_dot, name.data(), name_dot)) return false;
    // The extensions without their dots; a missing one is empty.
    std::size_t pattern_ext = pattern_dot < pattern.size() ? pattern_dot + 1 : pattern.size();
    std::size_t name_ext = name_dot < name.size() ? name_dot + 1 : name.size();
    return match_part(pattern.data() + pattern_ext, pattern.size() - pattern_ext,
                      name.data() + name_ext, name.size() - name_ext);
}

void pack_dos_time(std::time_t when, std::uint16_t& date, std::uint16_t& time) {
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) {
        // Out of the range the system can break down: far before or far after.
        pack_moment(when < 0 ? earliest_moment : latest_moment, date, time);
        return;
    }
    // A leap second (60) would not fit the packed field's meaning.
    DosMoment moment{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
    if (moment_before(moment, earliest_moment)) moment = earliest_moment;
    if (moment_before(latest_moment, moment)) moment = latest_moment;
    pack_moment(moment, date, time);
}

bool find_first(DirSearch& search, const std::string& directory, const std::string& name_pattern,
                FindEntry& entry) {
    search.entries.clear();
    search.next = 0;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return false;
    int dir_fd = dirfd(dir);
    while (const dirent* item = readdir(dir)) {
        if (item->d_name[0] == '.') continue;  // hidden, and "." and ".."
        std::string name(item->d_name);
        if (!wildcard_match(name_pattern, name)) continue;
        // Relative to the open directory, following links: a link to a file
        // counts as that file, a broken link fails and is left out.
        struct stat info {};
        if (dir_fd < 0 || fstatat(dir_fd, item->d_name, &info, 0) != 0) continue;
        if (!S_ISREG(info.st_mode)) continue;
        FindEntry found;
        found.name = std::move(name);
        constexpr std::uint64_t size_limit = 0xFFFFFFFFu;
        std::uint64_t size = info.st_size < 0 ? 0 : static_cast<std::uint64_t>(info.st_size);
        found.size = static_cast<std::uint32_t>(std::min(size, size_limit));
        pack_dos_time(info.st_mtime, found.date, found.time);
        search.entries.push_back(std::move(found));
    }
    closedir(dir);
    std::sort(search.entries.begin(), search.entries.end(),
              [](const FindEntry& a, const FindEntry& b) {
                  return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
              });
    return find_next(search, entry);
}

bool find_next(DirSearch& search, FindEntry& entry) {
    if (search.next >= search.entries.size()) return false;
    entry = search.entries[search.next++];
    return true;
}

#include "system/dir_search.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "system/names.h"

// What every system's search shares: the clamped time packing, the entries
// and their order. The system's files read the directory.

namespace {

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

void pack_dos_time(std::time_t when, std::uint16_t& date, std::uint16_t& time) {
    std::tm local{};
    if (!local_time(when, local)) {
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

bool is_plain_name(const std::string& pattern) {
    return !pattern.empty() && pattern[0] != '.' && pattern.find_first_of("*?") == std::string::npos;
}

void fill_entry(FindEntry& entry, const std::string& name, std::uint64_t size, std::time_t last_write) {
    entry.name = name;
    entry.shown_name = shown_name(name);
    constexpr std::uint64_t size_limit = 0xFFFFFFFFu;
    entry.size = static_cast<std::uint32_t>(std::min(size, size_limit));
    pack_dos_time(last_write, entry.date, entry.time);
}

bool add_found(DirSearch& search, const std::string& name, std::uint64_t size, std::time_t last_write) {
    if (search.entries.size() + search.folders.size() >= search.entry_limit) return false;
    FindEntry found;
    fill_entry(found, name, size, last_write);
    search.entries.push_back(std::move(found));
    return true;
}

bool add_folder(DirSearch& search, const std::string& name) {
    if (!search.want_folders) return true;
    if (search.entries.size() + search.folders.size() >= search.entry_limit) return false;
    search.folders.push_back(name);
    return true;
}

namespace {

// By the name as the listing shows it; two that show alike keep the order
// of their stored bytes.
bool shows_before(const std::string& shown_a, const std::string& a, const std::string& shown_b,
                  const std::string& b) {
    int shown = std::strcmp(shown_a.c_str(), shown_b.c_str());
    return shown != 0 ? shown < 0 : std::strcmp(a.c_str(), b.c_str()) < 0;
}

void sort_folders(std::vector<std::string>& folders) {
    if (folders.size() < 2) return;
    std::vector<std::pair<std::string, std::string>> keyed;  // shown, stored
    keyed.reserve(folders.size());
    for (std::string& folder : folders) keyed.emplace_back(shown_name(folder), std::move(folder));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return shows_before(a.first, a.second, b.first, b.second);
    });
    for (std::size_t i = 0; i < folders.size(); ++i) folders[i] = std::move(keyed[i].second);
}

// Puts what a read of a folder found in order, or empties the search when
// the read or the order ran out of memory.
void finish_search(DirSearch& search, bool read) {
    search.out_of_memory = !read;
    if (!search.out_of_memory) {
        try {
            sort_folders(search.folders);
        } catch (const std::bad_alloc&) {
            search.out_of_memory = true;
        }
    }
    if (search.out_of_memory) {
        search.entries.clear();
        search.folders.clear();
        return;
    }
    std::sort(search.entries.begin(), search.entries.end(), [](const FindEntry& a, const FindEntry& b) {
        return shows_before(a.shown_name, a.name, b.shown_name, b.name);
    });
}

void clear_search(DirSearch& search) {
    search.entries.clear();
    search.folders.clear();
    search.next = 0;
    search.out_of_memory = false;
}

// Reads the folder walk.levels.back() into the walk's search; as next_folder.
bool read_current_folder(TreeWalk& walk) {
    FolderRead read = FolderRead::no_memory;
    try {
        read = read_walk_folder(walk);
    } catch (const std::bad_alloc&) {
    }
    // A top that is not there is no folder that cannot be read: it holds nothing.
    if (read == FolderRead::missing && walk.levels.size() == 1) {
        walk.over = true;
        walk.levels.clear();
        return false;
    }
    if (read == FolderRead::unreadable || read == FolderRead::missing || read == FolderRead::no_descriptors) {
        // A folder that went away while its parent was walked cannot be read.
        clear_search(walk.search);
        walk.unreadable = true;
        walk.no_descriptors = read == FolderRead::no_descriptors;
        if (read == FolderRead::unreadable && !walk.named_file.empty() && !add_walk_named_file(walk))
            throw std::bad_alloc();
        return true;
    }
    finish_search(walk.search, read == FolderRead::done);
    if (walk.search.out_of_memory) throw std::bad_alloc();
    // Kept in reverse, so that the next one is taken from the end.
    std::vector<std::string>& pending = walk.levels.back().folders;
    pending.assign(std::make_move_iterator(walk.search.folders.rbegin()),
                   std::make_move_iterator(walk.search.folders.rend()));
    walk.search.folders.clear();
    return true;
}

}  // namespace

bool find_first(DirSearch& search, const std::string& directory, const std::string& name_pattern,
                FindEntry& entry) {
    clear_search(search);
    bool read = false;
    try {
        read = read_directory(search, directory, name_pattern);
    } catch (const std::bad_alloc&) {
    }
    finish_search(search, read);
    return find_next(search, entry);
}

bool find_next(DirSearch& search, FindEntry& entry) {
    if (search.next >= search.entries.size()) return false;
    entry = search.entries[search.next++];
    return true;
}

void start_walk(TreeWalk& walk, const std::string& top, const std::string& name_pattern,
                const std::string& named_file) {
    walk.top = top;
    walk.name_pattern = name_pattern;
    walk.named_file = named_file;
    walk.levels.clear();
    walk.below.clear();
    clear_search(walk.search);
    walk.search.want_folders = true;
    walk.unreadable = false;
    walk.no_descriptors = false;
    walk.over = false;
}

bool next_folder(TreeWalk& walk) {
    clear_search(walk.search);
    walk.unreadable = false;
    walk.no_descriptors = false;
    if (walk.over) return false;
    if (walk.levels.empty()) {
        walk.levels.emplace_back();
    } else {
        // Up to the nearest folder with a subfolder still to walk, then into that.
        std::size_t to = walk.levels.size() - 1;
        while (walk.levels[to].folders.empty()) {
            if (to == 0) {
                walk.over = true;
                walk.levels.clear();
                return false;
            }
            --to;
        }
        climb_walk(walk, to);
        while (walk.levels.size() > to + 1) {
            walk.below.resize(walk.below.size() - walk.levels.back().name.size() - 1);
            walk.levels.pop_back();
        }
        std::vector<std::string>& folders = walk.levels.back().folders;
        WalkLevel next;
        next.name = std::move(folders.back());
        folders.pop_back();
        walk.below += next.name;
        walk.below += folder_separator;
        walk.levels.push_back(std::move(next));
    }
    return read_current_folder(walk);
}

bool read_folder_again(TreeWalk& walk) {
    clear_search(walk.search);
    walk.unreadable = false;
    walk.no_descriptors = false;
    return read_current_folder(walk);
}


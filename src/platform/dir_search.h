#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// One directory entry found by a search.
struct FindEntry {
    std::string name;
    std::uint32_t size = 0;
    std::uint16_t date = 0;  // packed DOS date of the last write
    std::uint16_t time = 0;  // packed DOS time of the last write
};

// A directory search by a DOS wildcard pattern: every regular, not hidden
// file of the directory whose name matches, sorted by name.
struct DirSearch {
    std::vector<FindEntry> entries;
    std::size_t next = 0;
};

// `directory` is the prefix to search in ("" for the current directory);
// `name_pattern` the base name and extension with "*" and "?".
bool find_first(DirSearch& search, const std::string& directory, const std::string& name_pattern,
                FindEntry& entry);
bool find_next(DirSearch& search, FindEntry& entry);

// DOS wildcard match of a whole name (base name and extension matched apart).
bool wildcard_match(const std::string& pattern, const std::string& name);

// Local time packed as DOS packs it, clamped to 1980-01-01 .. 2107-12-31 23:59:58.
void pack_dos_time(std::time_t when, std::uint16_t& date, std::uint16_t& time);

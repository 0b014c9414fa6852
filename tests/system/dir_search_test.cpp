/*
 * Checks file lookup from the bottom up: matching one name against a pattern, searching one
 * folder, walking a tree of folders, and packing a file's time into the 16-bit DOS date and time
 * words. The folder tests build a scratch directory, call find_first to start a search and take
 * its first entry, then call find_next with the same search record until it returns false. A tree
 * walk differs: next_folder readies the search inside the walk, so its files are taken with
 * find_next alone. Tests whose expected times depend on the zone set TZ before the first
 * conversion. Tests that need POSIX calls or a chosen TZ skip themselves on Windows.
 */
#include "system/dir_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "system/input_file.h"
#include "system/names.h"
#include "text/name_match.h"

namespace {

#ifndef _WIN32
// Sets TZ for one test and puts the old value back, even when an assertion ends the test early.
struct TimeZoneGuard {
    // Tells a TZ that was unset from one that was set to empty text; old is the same in both
    // cases, but the destructor has to unset the one and set the other.
    bool had_old = false;
    std::string old;
    explicit TimeZoneGuard(const char* zone) {
        const char* current = std::getenv("TZ");
        had_old = current != nullptr;
        // Copied before setenv runs, because setenv may overwrite or release the storage that
        // getenv pointed to.
        if (had_old) old = current;
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ now; localtime_r, for one, is not required to
        // look at the variable again by itself.
        tzset();
    }
    ~TimeZoneGuard() {
        if (had_old) {
            setenv("TZ", old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // Without this the library could go on using the test's zone in later tests of the same
        // process, although the variable is back.
        tzset();
    }
};
#endif

// A fresh temporary directory, removed with all it holds at the end of the test.
struct TempDir {
    std::string path = make_temp_dir();
    ~TempDir() {
        // The overload with an error code reports failure instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // The searches take a folder as a prefix that ends in a separator and goes directly before the
    // file name, hence the added slash.
    std::string prefix() const { return path + "/"; }
    std::string at(const std::string& name) const { return path + "/" + name; }
};

// Makes or replaces a file of size bytes, all 'x'. The ASSERT macros return from the function they
// stand in, so it has to return void, and a failure here leaves the helper but not the calling
// test.
void write_file(const std::string& path, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::string bytes(size, 'x');
    // For size 0 fwrite returns 0, which equals bytes.size(), so empty files pass this check as
    // well.
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    // Buffered bytes may reach the disk no earlier than here, so a full disk can show up first as
    // a failed close.
    ASSERT_EQ(std::fclose(file), 0);
}

#ifndef _WIN32
// utimensat takes the access time in times[0] and the modification time in times[1]; both get the
// same whole second, so no fraction can affect the rounding under test.
void set_mtime(const std::string& path, std::time_t when) {
    timespec times[2];
    times[0].tv_sec = when;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}
#endif

// Runs one search to its end and keeps the names in the order they came, so comparing the result
// checks the sorting as well as the selection. A search that finds nothing gives an empty list.
std::vector<std::string> found_names(const std::string& directory, const std::string& pattern) {
    std::vector<std::string> names;
    DirSearch search;
    FindEntry entry;
    for (bool more = find_first(search, directory, pattern, entry); more;
         more = find_next(search, entry)) {
        names.push_back(entry.name);
    }
    return names;
}

struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
};

const MatchCase match_cases[] = {
    // A base name with ".*": every extension, none included, any case.
    {"SONG.*", "SONG.RCP", true},
    {"SONG.*", "SONG.R36", true},
    {"SONG.*", "SONG", true},
    {"SONG.*", "song.rcp", true},
    {"SONG.*", "SONG.", true},
    {"SONG.*", "SONGS.RCP", false},
    {"SONG.*", "SON.RCP", false},
    {"SONG.*", "XSONG.RCP", false},
    // A fixed extension.
    {"*.RCP", "SONG.RCP", true},
    {"*.RCP", "song.rcp", true},
    {"*.RCP", "A.RCP", true},
    {"*.RCP", "SONG.R36", false},
    {"*.RCP", "SONG", false},
    {"*.RCP", "SONG.RCPX", false},
    {"*.RCP", "SONG.RC", false},
    {"*.RCP", "RCP", false},
    // "*" alone has an empty extension: only names without one.
    {"*", "SONG", true},
    {"*", "SONG.RCP", false},
    {"*.*", "SONG.RCP", true},
    {"*.*", "SONG", true},
    {"*.*", "A.B.RCP", true},
    // "?" is exactly one character.
    {"S?NG.RCP", "SONG.RCP", true},
    {"????.RCP", "SONG.RCP", true},
    {"???.RCP", "SONG.RCP", false},
    {"?????.RCP", "SONG.RCP", false},
    {"SONG.R??", "SONG.R36", true},
    {"SONG.R??", "SONG.RC", false},
    {"SONG.?", "SONG", false},
    {"?*.RCP", ".RCP", false},
    // A name with two dots splits at the last one.
    {"*.RCP", "A.B.RCP", true},
    {"A.B.*", "A.B.RCP", true},
    {"A.*", "A.B.RCP", false},
    {"A.B", "A.B.RCP", false},
    {"A?B.RCP", "A.B.RCP", true},
    // A pattern without a dot matches only names without one; a trailing dot is the same.
    {"SONG", "SONG", true},
    {"SONG", "SONG.RCP", false},
    {"SONG.", "SONG", true},
    {"SONG.", "SONG.RCP", false},
    // Stars inside a part.
    {"S*G.RCP", "SONG.RCP", true},
    {"S*G.RCP", "SG.RCP", true},
    {"S*G.RCP", "SONGS.RCP", false},
    {"*ONG*.RCP", "SONG.RCP", true},
    {"S*N*G.RCP", "SNG.RCP", true},
    {"*AB*AB.*", "XABYABZAB.RCP", true},
    {"*AB*AB.*", "XABYABZA.RCP", false},
    // Stars in a row match as one.
    {"SONG**.*", "SONG.RCP", true},
    {"SONG**.*", "SONGX.R36", true},
    {"SONG**.*", "SONX.RCP", false},
    {"S**G.RCP", "SONG.RCP", true},
    {"**.**", "SONG.RCP", true},
    // ASCII letters ignore case; other bytes match only themselves.
    {"song.r36", "SONG.R36", true},
    {"Song.Rcp", "sONG.rCP", true},
    {"SONG1.RCP", "song1.rcp", true},
    {"SONG1.RCP", "SONG2.RCP", false},
    {"\xE0.RCP", "\xC0.RCP", false},
    {"\x82\xA0.RCP", "\x82\xA0.rcp", true},
    // A double-byte character is one character.
    {"?.RCP", "\x82\xA0.RCP", true},
    {"??.RCP", "\x82\xA0.RCP", false},
    {"[AB].RCP", "A.RCP", false},
};

TEST(NameMatch, Table) {
    for (const MatchCase& c : match_cases) {
        EXPECT_EQ(name_matches(c.pattern, c.name), c.matches)
            << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
    }
}

// Many stars against a long name that almost matches: a backtracking matcher
// would never come back from this one.
TEST(NameMatch, ManyStarsAgainstLongName) {
    std::string pattern;
    for (int i = 0; i < 30; ++i) pattern += "*A";
    std::string near_miss = std::string(400, 'A') + "B";
    // The thirty "*A" and the B can all be placed, but the name holds no C. A matcher that retries
    // every placement of 30 letters among 400 would have to exhaust them all before answering
    // false.
    EXPECT_FALSE(name_matches(pattern + "B*C.*", near_miss + ".RCP"));
    // Same stars, but now a match exists: they absorb the 370 spare A's, and the last "*" may take
    // nothing before the final B.
    EXPECT_TRUE(name_matches(pattern + "*B.*", near_miss + ".RCP"));
    EXPECT_TRUE(name_matches("*.*", near_miss + "." + near_miss));
}

TEST(FindFirst, ListsVisibleRegularFilesSortedByBytes) {
#ifdef _WIN32
    GTEST_SKIP() << "names apart only by case, symbolic links and FIFOs are POSIX ones";
#else
    TempDir dir;
    write_file(dir.at("SONG.RCP"), 3);
    write_file(dir.at("song.rcp"), 1);
    write_file(dir.at("B.R36"), 0);
    write_file(dir.at("Z.RCP"), 0);
    write_file(dir.at("a.rcp"), 0);
    write_file(dir.at("\x82\xA0.RCP"), 0);  // "あ.RCP"
    write_file(dir.at("NOTES.TXT"), 0);
    write_file(dir.at(".HIDDEN.RCP"), 0);
    write_file(dir.at(".RCP"), 0);
    // The name fits "*.RCP", so its type alone has to keep it out; INNER.RCP inside it shows that
    // a plain search does not go down into folders.
    ASSERT_EQ(mkdir(dir.at("SUB.RCP").c_str(), 0755), 0);
    write_file(dir.at("SUB.RCP/INNER.RCP"), 0);
    // Link targets are relative to the folder holding the link. The three links lead to a file, to
    // nothing and to a folder, and just the first may be listed.
    ASSERT_EQ(symlink("SONG.RCP", dir.at("LINK.RCP").c_str()), 0);
    ASSERT_EQ(symlink("NOWHERE.RCP", dir.at("DEAD.RCP").c_str()), 0);
    ASSERT_EQ(symlink("SUB.RCP", dir.at("LDIR.RCP").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.at("PIPE.RCP").c_str(), 0644), 0);

    // Upper case before lower case, and a byte above 0x7F after both.
    const std::vector<std::string> all = {"B.R36",    "LINK.RCP", "NOTES.TXT", "SONG.RCP",
                                          "Z.RCP",    "a.rcp",    "song.rcp",  "\x82\xA0.RCP"};
    // The order needs bytes compared as unsigned: 'Z' is 0x5A, 'a' is 0x61 and the last name
    // starts with 0x82, which as a signed char would be negative and sort first.
    EXPECT_EQ(found_names(dir.prefix(), "*.*"), all);
    const std::vector<std::string> rcp = {"LINK.RCP", "SONG.RCP", "Z.RCP",
                                          "a.rcp",    "song.rcp", "\x82\xA0.RCP"};
    EXPECT_EQ(found_names(dir.prefix(), "*.RCP"), rcp);
    // Matching ignores case while sorting does not, so one pattern finds both files, upper case
    // first.
    EXPECT_EQ(found_names(dir.prefix(), "song.*"), (std::vector<std::string>{"SONG.RCP", "song.rcp"}));
    EXPECT_EQ(found_names(dir.prefix(), "*.MID"), std::vector<std::string>{});

    // A link to a file is found under its own name with the target's size.
    DirSearch search;
    FindEntry entry;
    ASSERT_TRUE(find_first(search, dir.prefix(), "LINK.*", entry));
    EXPECT_EQ(entry.name, "LINK.RCP");
    // SONG.RCP was written with 3 bytes. The link's own size would be 8, the length of its target
    // text.
    EXPECT_EQ(entry.size, 3u);
    EXPECT_FALSE(find_next(search, entry));
#endif
}

TEST(FindFirst, FillsNameSizeDateAndTime) {
#ifdef _WIN32
    GTEST_SKIP() << "local time on Windows follows the system's zone, not TZ; the cross-check covers it";
#else
    // Fixes the zone so that the packed values below are the same on every machine.
    TimeZoneGuard zone("UTC");
    TempDir dir;
    const std::string long_name = "A LONG NAME WITH SPACES, MORE THAN 8.3.RCP";
    write_file(dir.at(long_name), 1234);
    set_mtime(dir.at(long_name), 1000000000);  // 2001-09-09 01:46:40
    write_file(dir.at("OLD.RCP"), 7);
    set_mtime(dir.at("OLD.RCP"), 0);  // 1970, before the first DOS date

    DirSearch search;
    FindEntry entry;
    ASSERT_TRUE(find_first(search, dir.prefix(), "*.RCP", entry));
    EXPECT_EQ(entry.name, long_name);
    EXPECT_EQ(entry.size, 1234u);
    // Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0: 2001 gives 21, so
    // the word is 10752 + 288 + 9 = 11049.
    EXPECT_EQ(entry.date, (21 << 9) | (9 << 5) | 9);
    // Hours start at bit 11, minutes at bit 5, and seconds are stored halved: 01:46:40 gives 2048
    // + 1472 + 20 = 3540.
    EXPECT_EQ(entry.time, (1 << 11) | (46 << 5) | 20);

    ASSERT_TRUE(find_next(search, entry));
    EXPECT_EQ(entry.name, "OLD.RCP");
    EXPECT_EQ(entry.size, 7u);
    // 1970 is raised to 1980-01-01. Month and day count from 1, so the earliest date is 32 + 1 =
    // 33, not 0.
    EXPECT_EQ(entry.date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(entry.time, 0);

    EXPECT_FALSE(find_next(search, entry));
    // Asked again after the end, the search must keep answering false and not start over.
    EXPECT_FALSE(find_next(search, entry));
#endif
}

TEST(FindFirst, ClampsSizeAbove32Bits) {
#ifdef _WIN32
    GTEST_SKIP() << "makes its sparse files with POSIX calls";
#else
    TempDir dir;
    const std::string path = dir.at("HUGE.RCP");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Growing the file this way writes no data. Its size is 4 GiB + 7, so a size cut to its low 32
    // bits would show as 7.
    int truncated = ftruncate(fd, static_cast<off_t>(0x100000000LL + 7));  // sparse
    // Closed before the result is looked at, so that the skip below does not leave the descriptor
    // open.
    close(fd);
    if (truncated != 0) GTEST_SKIP() << "no sparse file of 4 GiB here";
    write_file(dir.at("EXACT.RCP"), 0);
    // The largest size that fits in 32 bits, which must be reported unchanged; HUGE.RCP must be
    // held at the same value.
    ASSERT_EQ(truncate(dir.at("EXACT.RCP").c_str(), static_cast<off_t>(0xFFFFFFFFLL)), 0);

    DirSearch search;
    FindEntry entry;
    ASSERT_TRUE(find_first(search, dir.prefix(), "*.RCP", entry));
    EXPECT_EQ(entry.name, "EXACT.RCP");
    EXPECT_EQ(entry.size, 4294967295u);
    ASSERT_TRUE(find_next(search, entry));
    EXPECT_EQ(entry.name, "HUGE.RCP");
    EXPECT_EQ(entry.size, 4294967295u);
#endif
}

TEST(FindFirst, DirectoryThatCannotBeOpenedFindsNothing) {
    TempDir dir;
    write_file(dir.at("SONG.RCP"), 0);

    DirSearch search;
    FindEntry entry;
    // Gives the search record a real result first, so the failed searches below start from a used
    // record and not a fresh one.
    ASSERT_TRUE(find_first(search, dir.prefix(), "*.*", entry));
    // The same search record, reused on a directory that is not there.
    EXPECT_FALSE(find_first(search, dir.at("MISSING") + "/", "*.*", entry));
    EXPECT_FALSE(find_next(search, entry));
    // A file is no directory.
    EXPECT_FALSE(find_first(search, dir.at("SONG.RCP") + "/", "*.*", entry));
    EXPECT_FALSE(find_next(search, entry));
}

TEST(FindFirst, EmptyPrefixSearchesTheCurrentDirectory) {
    TempDir dir;
    write_file(dir.at("SONG.RCP"), 0);
    write_file(dir.at("SONG.R36"), 0);
    write_file(dir.at("OTHER.RCP"), 0);

    // The current directory belongs to the whole process. It is put back before the names are
    // compared and before TempDir removes the folder, so later tests do not start in a deleted
    // directory.
    std::string before = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    std::vector<std::string> names = found_names("", "SONG.*");
    ASSERT_EQ(chdir(before.c_str()), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"SONG.R36", "SONG.RCP"}));
}

// The folders of a walk in order: each one's path below the top in
// brackets, then the files it found, or "cannot be read".
std::vector<std::string> walked(const std::string& top, const std::string& pattern) {
    std::vector<std::string> folders;
    TreeWalk walk;
    start_walk(walk, top, pattern, "");
    // next_folder has to come before any use of walk.search, and it moves on to the next folder
    // each time. When the top cannot be walked it returns false at once and the list stays empty.
    while (next_folder(walk)) {
        std::string folder = "[" + walk.below + "]";
        // A folder that cannot be read still gets its line, so it can be told from one that merely
        // holds no match.
        if (walk.unreadable) folder += " cannot be read";
        FindEntry entry;
        while (find_next(walk.search, entry)) folder += " " + entry.name;
        folders.push_back(folder);
    }
    return folders;
}

TEST(TreeWalk, EachFoldersFilesThenItsSubfoldersSorted) {
    TempDir dir;
    // Creating "a/x" creates "a" too, so "a" needs no entry of its own.
    for (const char* folder : {"b", "a/x", "a/.hidden", "c"}) std::filesystem::create_directories(dir.at(folder));
    for (const char* name : {"A.RCP", "NOTE.TXT", "b/B.RCP", "b/A.RCP", "a/A2.RCP", "a/x/X.RCP", "a/.hidden/H.RCP"})
        write_file(dir.at(name), 1);
    const std::string s(1, folder_separator);
    // Made with "/" and walked with the system's separator; hidden folders left out.
    EXPECT_EQ(walked(dir.prefix(), "*.RCP"), (std::vector<std::string>{"[] A.RCP", "[a" + s + "] A2.RCP",
                                                                      "[a" + s + "x" + s + "] X.RCP",
                                                                      "[b" + s + "] A.RCP B.RCP", "[c" + s + "]"}));
    // The pattern selects files, not folders: "a", "b" and "c" hold no match, yet they are
    // visited, and X.RCP is reached through "a".
    EXPECT_EQ(walked(dir.prefix(), "X.*"), (std::vector<std::string>{"[]", "[a" + s + "]", "[a" + s + "x" + s + "] X.RCP",
                                                                    "[b" + s + "]", "[c" + s + "]"}));
    // A top that is not there, or no folder: no folder at all.
    EXPECT_EQ(walked(dir.at("none") + "/", "*.*"), std::vector<std::string>{});
    EXPECT_EQ(walked(dir.at("A.RCP") + "/", "*.*"), std::vector<std::string>{});
}

TEST(TreeWalk, OpensTheFilesOfEachFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir.at("a/x"));
    write_file(dir.at("T.RCP"), 3);
    write_file(dir.at("a/x/X.RCP"), 5);
    InputBuffer buffer;
    // One buffer is made ahead of the walk and handed to every file opened in it.
    ASSERT_TRUE(make_input_buffer(buffer));
    TreeWalk walk;
    start_walk(walk, dir.prefix(), "*.RCP", "");
    std::vector<std::size_t> sizes;
    while (next_folder(walk)) {
        FindEntry entry;
        while (find_next(walk.search, entry)) {
            // The entry gives the file's name and the walk gives its folder, so the file is opened
            // while the walk still stands there.
            InputFile file = open_walk_file(walk, entry, buffer);
            ASSERT_TRUE(file.open) << entry.name;
            // Each file's own bytes, all "x", to their end.
            char bytes[8] = {};
            // Asks for 8 bytes from files of 3 and 5, so the read falls short and returns false.
            // The array was zeroed, so the bytes after the data end the string, and its length on
            // the next line is the number of bytes read.
            EXPECT_FALSE(read_input(file, bytes, sizeof bytes));
            sizes.push_back(std::string(bytes).size());
        }
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 5}));
}

// when is 64 bits wide whatever time_t is, so the table can hold the extreme values; it is
// converted at the call.
struct PackCase {
    std::int64_t when;
    std::uint16_t date;
    std::uint16_t time;
};

constexpr std::uint16_t first_date = (0 << 9) | (1 << 5) | 1;       // 1980-01-01
// The year has the 7 bits above bit 9, so 127 is its largest value and 1980 + 127 = 2107 the last
// year that can be packed.
constexpr std::uint16_t last_date = (127 << 9) | (12 << 5) | 31;    // 2107-12-31
// Seconds are stored halved, so 58 becomes 29, and 59 also gives 29.
constexpr std::uint16_t last_time = (23 << 11) | (59 << 5) | 29;    // 23:59:58

TEST(PackDosTime, UtcTableWithClamping) {
#ifdef _WIN32
    GTEST_SKIP() << "local time on Windows follows the system's zone, not TZ; the cross-check covers it";
#else
    if (sizeof(std::time_t) < 8) GTEST_SKIP() << "times after 2038 need a 64-bit time_t";
    TimeZoneGuard zone("UTC");
    // The rows stand on both sides of each limit: 315532799 is held at the first date and
    // 315532802 is the first time to give a nonzero word. The two int64 extremes lie in years too
    // large for the int year of a tm, and must still end at the nearer limit.
    const PackCase cases[] = {
        {1000000000, (21 << 9) | (9 << 5) | 9, (1 << 11) | (46 << 5) | 20},  // 2001-09-09 01:46:40
        {1000000001, (21 << 9) | (9 << 5) | 9, (1 << 11) | (46 << 5) | 20},  // odd second halves down
        {0, first_date, 0},                                                  // 1970
        {315532799, first_date, 0},                                          // 1979-12-31 23:59:59
        {315532800, first_date, 0},                                          // 1980-01-01 00:00:00
        {315532802, first_date, 1},                                          // 1980-01-01 00:00:02
        {4354819196, last_date, (23 << 11) | (59 << 5) | 28},                // 2107-12-31 23:59:56
        {4354819198, last_date, last_time},                                  // 2107-12-31 23:59:58
        {4354819199, last_date, last_time},                                  // 2107-12-31 23:59:59
        {4354819200, last_date, last_time},                                  // 2108-01-01 00:00:00
        {4354819200 + 400LL * 86400, last_date, last_time},
        {-86400, first_date, 0},
        {std::numeric_limits<std::int64_t>::max(), last_date, last_time},
        {std::numeric_limits<std::int64_t>::min(), first_date, 0},
    };
    for (const PackCase& c : cases) {
        // Neither word is 0xAAAA in any row, so an output that pack_dos_time left unwritten would
        // fail the comparison.
        std::uint16_t date = 0xAAAA;
        std::uint16_t time = 0xAAAA;
        pack_dos_time(static_cast<std::time_t>(c.when), date, time);
        EXPECT_EQ(date, c.date) << "at " << c.when;
        EXPECT_EQ(time, c.time) << "at " << c.when;
    }
#endif
}

// The packed time is local time, and the clamp applies to local time too.
TEST(PackDosTime, UsesLocalTime) {
#ifdef _WIN32
    GTEST_SKIP() << "local time on Windows follows the system's zone, not TZ; the cross-check covers it";
#else
    // In a POSIX TZ string the number is what must be added to local time to get UTC, so a zone
    // ahead of UTC has a minus sign.
    TimeZoneGuard zone("JST-9");  // nine hours ahead of UTC, no daylight saving
    std::uint16_t date = 0;
    std::uint16_t time = 0;
    pack_dos_time(1000000000, date, time);  // 2001-09-09 10:46:40 local
    EXPECT_EQ(date, (21 << 9) | (9 << 5) | 9);
    EXPECT_EQ(time, (10 << 11) | (46 << 5) | 20);

    // This is 315532802 less nine hours (32400 seconds). Clamping by UTC would give time 0; by
    // local time the 2 seconds survive as 1.
    pack_dos_time(315500402, date, time);  // 1980-01-01 00:00:02 local, still 1979 in UTC
    EXPECT_EQ(date, first_date);
    EXPECT_EQ(time, 1);
#endif
}

}  // namespace

// File names through the program: how a file argument splits and matches the
// names of a folder, how the FILE NAME line and the messages show a name
// (code page 932, "?" for what it lacks and for control bytes), a listing of
// a whole folder that is code page 932 throughout, and the search at its
// edges: a folder that may be entered but not read, memory that runs out.
//
// UTF-8 and code page 932 bytes below were made with `iconv -f UTF-8 -t CP932`.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "fixture/walk_harness.h"
#include "song_builder/rcp_builder.h"
#include "system/dir_search.h"

namespace {

// ---- The names, as stored (UTF-8 or Shift_JIS) and as shown (code page 932).

const std::string piano = "\xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E";          // ピアノ
const std::string piano_cp932 = "\x83\x73\x83\x41\x83\x6D";                // ピアノ
const std::string ano = "\xE3\x82\xA2\xE3\x83\x8E";                        // アノ
const std::string ogawa = "\xE6\x98\xA5\xE3\x81\xAE\xE5\xB0\x8F\xE5\xB7\x9D";  // 春の小川
const std::string ogawa_cp932 = "\x8F\x74\x82\xCC\x8F\xAC\x90\xEC";            // 春の小川
const std::string violin = "\xE3\x83\x90\xE3\x82\xA4\xE3\x82\xAA\xE3\x83\xAA\xE3\x83\xB3";  // バイオリン
// バイオリン as macOS stores it: ハ followed by the voiced mark U+3099.
const std::string violin_decomposed = "\xE3\x83\x8F\xE3\x82\x99\xE3\x82\xA4\xE3\x82\xAA\xE3\x83\xAA\xE3\x83\xB3";
const std::string violin_cp932 = "\x83\x6F\x83\x43\x83\x49\x83\x8A\x83\x93";  // バイオリン
const std::string iorin = "\xE3\x82\xA4\xE3\x82\xAA\xE3\x83\xAA\xE3\x83\xB3";   // イオリン
// 𠮷野家: the first kanji lies outside code page 932.
const std::string yoshinoya = "\xF0\xA0\xAE\xB7\xE9\x87\x8E\xE5\xAE\xB6";
const std::string yoshinoya_cp932 = "?\x96\xEC\x89\xC6";  // ?野家
const std::string hyouji = "\xE8\xA1\xA8\xE7\xA4\xBA";    // 表示
const std::string hyouji_sjis = "\x95\x5C\x8E\xA6";       // 表示, its first pair ending in 0x5C
const std::string kyokushuu = "\xE6\x9B\xB2\xE9\x9B\x86";  // 曲集
const std::string kyokushuu_cp932 = "\x8B\xC8\x8F\x57";    // 曲集
const std::string ah_sjis = "\x88\x9F";                    // 亜
const std::string nai = "\xE7\x84\xA1\xE3\x81\x84";        // 無い
const std::string nai_cp932 = "\x96\xB3\x82\xA2";          // 無い
// ESC, BEL and LF: a terminal escape and a false line end if shown raw.
const std::string with_controls = "A\x1B[2J\x07\nB";
const std::string with_controls_shown = "A?[2J??B";

// ---- Songs and folders.

// One track, one note, and nothing but ASCII in its texts.
Bytes plain_song() {
    SongBuilder song;
    song.track_count(1);
    song.title("PLAIN SONG");
    song.add_track().note(60, 48, 40, 100).measure_end().end();
    return song.bytes();
}

// A folder of its own, which nobody (65534) may enter too.
std::string open_temp_dir() {
    std::string dir = make_temp_dir();
    if (chmod(dir.c_str(), 0755) != 0) throw std::runtime_error("chmod " + dir);
    return dir;
}

void make_dir(const std::string& path, mode_t mode = 0755) {
    if (mkdir(path.c_str(), mode) != 0 || chmod(path.c_str(), mode) != 0)
        throw std::runtime_error("mkdir " + path);
}

void remove_path(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// What the FILE NAME line holds before its date: the name, `padding`
// spaces that fill it to 12 bytes, the size in eight columns.
std::string file_line_start(const std::string& shown, int padding, std::size_t size) {
    char size_field[32];
    std::snprintf(size_field, sizeof size_field, "%8zubyte  ", size);
    std::string line = "\r\nFILE NAME :";
    line += shown;
    line += std::string(static_cast<std::size_t>(padding), ' ');
    line += size_field;
    return line;
}

bool has_byte(const std::string& text, char byte) { return text.find(byte) != std::string::npos; }

}  // namespace

// ---- One name at a time: found, shown, and missing.

namespace {

struct NameCase {
    const char* what;
    std::string folder;    // the folder that holds the file, or ""
    std::string stored;    // the name on disk
    std::string argument;  // the file argument as typed
    std::string shown;     // the name in the FILE NAME line
    int padding;           // spaces after it: 12 less its code page 932 bytes
    std::string shown_path;  // folder and name as the messages show them
    std::string missing;     // the pattern of the not-found message without the file
};

const NameCase name_cases[] = {
    {"ASCII", "", "SONG.RCP", "SONG.RCP", "SONG.RCP", 4, "SONG.RCP", "SONG.RCP"},
    {"ASCII, no extension typed", "", "SONG.RCP", "SONG", "SONG.RCP", 4, "SONG.RCP", "SONG.*"},
    {"Shift_JIS, a 0x5C second byte", "", hyouji_sjis + ".R36", hyouji_sjis + ".R36", hyouji_sjis + ".R36", 4,
     hyouji_sjis + ".R36", hyouji_sjis + ".R36"},
    // 13 bytes of UTF-8, 10 of code page 932.
    {"UTF-8", "", piano + ".RCP", piano + ".RCP", piano_cp932 + ".RCP", 2, piano_cp932 + ".RCP",
     piano_cp932 + ".RCP"},
    {"UTF-8, lower-case extension", "", ogawa + ".rcp", ogawa, ogawa_cp932 + ".rcp", 0, ogawa_cp932 + ".rcp",
     ogawa_cp932 + ".*"},
    {"UTF-8 stored decomposed, typed composed", "", violin_decomposed + ".RCP", violin + ".RCP",
     violin_cp932 + ".RCP", 0, violin_cp932 + ".RCP", violin_cp932 + ".RCP"},
    {"UTF-8 stored and typed decomposed", "", violin_decomposed + ".RCP", violin_decomposed + ".RCP",
     violin_cp932 + ".RCP", 0, violin_cp932 + ".RCP", violin_cp932 + ".RCP"},
    {"a kanji outside code page 932", "", yoshinoya + ".RCP", yoshinoya + ".RCP", yoshinoya_cp932 + ".RCP", 3,
     yoshinoya_cp932 + ".RCP", yoshinoya_cp932 + ".RCP"},
    {"not UTF-8: shown as its bytes", "", "caf\xE9.RCP", "caf\xE9.RCP", "caf\xE9.RCP", 4, "caf\xE9.RCP",
     "caf\xE9.RCP"},
    {"ESC, BEL and LF", "", with_controls + ".RCP", with_controls + ".RCP", with_controls_shown + ".RCP", 0,
     with_controls_shown + ".RCP", with_controls_shown + ".RCP"},
    {"a Japanese folder", kyokushuu, "DEMO.RCP", kyokushuu + "/DEMO.RCP", "DEMO.RCP", 4,
     kyokushuu_cp932 + "/DEMO.RCP", kyokushuu_cp932 + "/DEMO.RCP"},
    {"a Japanese folder and name", kyokushuu, piano + ".RCP", kyokushuu + "/" + piano, piano_cp932 + ".RCP", 2,
     kyokushuu_cp932 + "/" + piano_cp932 + ".RCP", kyokushuu_cp932 + "/" + piano_cp932 + ".*"},
    {"a folder with ESC", "a\x1B" "b", "SONG.RCP", "a\x1B" "b/SONG.RCP", "SONG.RCP", 4, "a?b/SONG.RCP",
     "a?b/SONG.RCP"},
};

}  // namespace

TEST(Names, EachNameIsFoundShownAndReportedInCodePage932) {
    const Bytes song = plain_song();
    for (const NameCase& c : name_cases) {
        SCOPED_TRACE(c.what);
        std::string dir = make_temp_dir();
        std::string folder = dir;
        if (!c.folder.empty()) {
            folder += "/";
            folder += c.folder;
            make_dir(folder);
        }
        const std::string file = folder + "/" + c.stored;

        write_file(file, song);
        RunResult found = run_vorn({c.argument}, dir);
        EXPECT_EQ(found.status, 0);
        EXPECT_EQ(found.err, "");
        EXPECT_EQ(found.out.find(file_line_start(c.shown, c.padding, song.size())), 0u)
            << testing::PrintToString(found.out.substr(0, 60));

        // A file too short for a song: the message names it as the listing would.
        write_file(file, Bytes(100, 0));
        RunResult unreadable = run_vorn({c.argument}, dir);
        EXPECT_EQ(unreadable.status, 0);
        EXPECT_EQ(unreadable.out, "");
        EXPECT_EQ(unreadable.err, cannot_read(c.shown_path));

        remove_path(file);
        RunResult missing = run_vorn({c.argument}, dir);
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.out, "");
        EXPECT_EQ(missing.err, not_found(c.missing));
    }
}

TEST(Names, PatternsMatchCharacterByCharacterAndSortByTheShownName) {
    std::string dir = make_temp_dir();
    const Bytes song = plain_song();
    for (const std::string& name :
         {hyouji + ".R36", piano + ".RCP", violin_decomposed + ".RCP", ah_sjis + ".RCP", ano + ".RCP"})
        write_file(dir + "/" + name, song);
    struct Case {
        std::string argument;
        std::vector<std::string> listed;  // as shown
    };
    const Case cases[] = {
        {"??.R36", {hyouji_sjis + ".R36"}},  // 表示 in code page 932
        {"?" + ano + ".*", {piano_cp932 + ".RCP"}},
        {"?" + iorin + ".RCP", {violin_cp932 + ".RCP"}},  // ハ and its mark are one character
        {violin + ".RCP", {violin_cp932 + ".RCP"}},
        {"???.RCP", {piano_cp932 + ".RCP"}},
        {"?.RCP", {ah_sjis + ".RCP"}},  // a Shift_JIS pair is one character
        // By the code page 932 form: バ 0x836F, ピ 0x8373, 亜 0x889F, 表 0x955C,
        // where the stored bytes would put 亜 (0x88) before the UTF-8 names (0xE3...).
        {"*", {"\x83\x41\x83\x6D.RCP", violin_cp932 + ".RCP", piano_cp932 + ".RCP", ah_sjis + ".RCP",
               hyouji_sjis + ".R36"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.argument));
        RunResult run = run_vorn({c.argument}, dir);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(listed_names(run.out), c.listed);
    }
}

// ---- A whole folder: its listing and its messages are code page 932 throughout.

TEST(Names, ListingOfAFolderAndItsMessagesPassIconv) {
    if (iconv_cp932_to_utf8("\x82\xA0") != std::optional<std::string>("\xE3\x81\x82"))  // あ
        GTEST_SKIP() << "no iconv with a CP932 converter here";
    std::string dir = make_temp_dir();
    const Bytes song = plain_song();
    for (const std::string& name : {piano + ".RCP", ogawa + ".rcp", violin_decomposed + ".RCP",
                                    yoshinoya + ".RCP", hyouji_sjis + ".R36", with_controls + ".RCP"})
        write_file(dir + "/" + name, song);
    write_file(dir + "/" + nai + ".RCP", Bytes(100, 0));           // cannot be read
    write_file(dir + "/" + ogawa + ".R36", Bytes(2000, 'x'));      // not a song
    make_dir(dir + "/" + kyokushuu);
    write_file(dir + "/" + kyokushuu + "/" + violin + ".RCP", song);
    const std::string missing = nai + with_controls;

    RunResult run = run_vorn({"*", kyokushuu + "/*", missing}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(listed_names(run.out).size(), 7u);
    EXPECT_FALSE(has_byte(run.out, '\x1B') || has_byte(run.out, '\x07')) << "a control byte left raw";
    EXPECT_FALSE(has_byte(run.err, '\x1B') || has_byte(run.err, '\x07')) << "a control byte left raw";

    std::optional<std::string> listing = iconv_cp932_to_utf8(run.out);
    std::optional<std::string> messages = iconv_cp932_to_utf8(run.err);
    ASSERT_TRUE(listing.has_value()) << "iconv stopped in the listing";
    ASSERT_TRUE(messages.has_value()) << "iconv stopped in the messages";
    // The names come back as they were typed, composed, with "?" for the rest.
    for (const std::string& shown :
         {piano + ".RCP", ogawa + ".rcp", violin + ".RCP", std::string("?\xE9\x87\x8E\xE5\xAE\xB6.RCP"), hyouji + ".R36",
          with_controls_shown + ".RCP"})
        EXPECT_NE(listing->find("FILE NAME :" + shown), std::string::npos) << shown;
    EXPECT_NE(messages->find("[" + nai + ".RCP]"), std::string::npos);
    EXPECT_NE(messages->find("[" + ogawa + ".R36]"), std::string::npos);
    EXPECT_NE(messages->find("[" + nai + "A?[2J??B.*]"), std::string::npos);
}

// ---- The edges of the search.

TEST(Names, FolderThatMayBeEnteredButNotReadGivesOnlyNamedFiles) {
    // The superuser reads every folder: the program then runs as nobody.
    const bool root = geteuid() == 0;
    std::string dir = open_temp_dir();
    const std::string folder = dir + "/d";
    make_dir(folder);
    write_file(folder + "/IN.RCP", plain_song());
    write_file(folder + "/" + piano + ".RCP", plain_song());
    write_file(folder + "/.HIDDEN.RCP", plain_song());
    if (chmod(folder.c_str(), 0711) != 0) throw std::runtime_error("chmod");
    ChildSetup setup;
    std::string why_not;
    if (!run_as_other_user(setup, dir, why_not)) GTEST_SKIP() << why_not;

    RunResult named = run_vorn({"d/IN.RCP"}, dir, setup);
    if (root && named.status == child_cannot_change_user)
        GTEST_SKIP() << "running as root, and the user cannot be changed to nobody here";
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(named.err, "");
    EXPECT_EQ(listed_names(named.out), std::vector<std::string>{"IN.RCP"});

    // A name typed in full is looked up without the folder's list, a hidden one too.
    RunResult hidden = run_vorn({"d/.HIDDEN.RCP", "d/IN.RCP"}, dir, setup);
    EXPECT_EQ(hidden.status, 0);
    EXPECT_EQ(listed_names(hidden.out), (std::vector<std::string>{".HIDDEN.RCP", "IN.RCP"}));

    RunResult japanese = run_vorn({"d/" + piano + ".RCP"}, dir, setup);
    EXPECT_EQ(japanese.status, 0);
    EXPECT_EQ(listed_names(japanese.out), std::vector<std::string>{piano_cp932 + ".RCP"});

    // A pattern needs the folder's list of names; "IN" becomes the pattern "IN.*".
    struct Case {
        std::string argument;
        std::string pattern;
    };
    for (const Case& c : {Case{"d/*.RCP", "d/*.RCP"}, Case{"d/IN", "d/IN.*"}, Case{"d/I?.RCP", "d/I?.RCP"}}) {
        RunResult run = run_vorn({c.argument}, dir, setup);
        EXPECT_EQ(run.status, 1) << c.argument;
        EXPECT_EQ(run.out, "") << c.argument;
        EXPECT_EQ(run.err, not_found(c.pattern)) << c.argument;
    }
}

TEST(Names, SearchBeyondItsEntryLimitRunsOutOfMemory) {
    std::string dir = make_temp_dir();
    for (const char* name : {"A.RCP", "B.RCP", "C.RCP", "D.TXT"}) write_file(dir + "/" + name, plain_song());
    const std::string prefix = dir + "/";
    DirSearch search;
    FindEntry entry;
    for (std::size_t limit : {0u, 1u, 2u}) {
        search.entry_limit = limit;
        EXPECT_FALSE(find_first(search, prefix, "*.RCP", entry)) << limit;
        EXPECT_TRUE(search.out_of_memory) << limit;
        EXPECT_FALSE(find_next(search, entry)) << limit;
    }
    // Only the names that match count; the same search then finds them all.
    search.entry_limit = 3;
    ASSERT_TRUE(find_first(search, prefix, "*.RCP", entry));
    EXPECT_FALSE(search.out_of_memory);
    EXPECT_EQ(entry.name, "A.RCP");
    ASSERT_TRUE(find_next(search, entry));
    ASSERT_TRUE(find_next(search, entry));
    EXPECT_EQ(entry.name, "C.RCP");
    EXPECT_FALSE(find_next(search, entry));
    // A folder that is not there finds nothing, and that is no lack of memory.
    search.entry_limit = 0;
    EXPECT_FALSE(find_first(search, prefix + "nowhere/", "A.RCP", entry));
    EXPECT_FALSE(search.out_of_memory);
}

namespace {

RunResult run_within(const std::vector<std::string>& args, const std::string& dir, long address_space) {
    ChildSetup setup;
    setup.address_space_limit = address_space;
    return run_vorn(args, dir, setup);
}

bool is_not_found(const RunResult& run) {
    return run.status == 1 && run.out.empty() && run.err == not_found("*.*");
}

}  // namespace

TEST(Names, SearchThatRunsOutOfMemoryInTheProgramEndsTheRun) {
    if (under_sanitizer) GTEST_SKIP() << "the sanitizers need more address space than any limit leaves";
    // The least address space with which the program searches a folder of
    // one name, found by halving; with one MiB more it must still run out
    // on a folder whose names take several MiB to hold.
    std::string small = make_temp_dir();
    write_file(small + "/NOTES.TXT", Bytes(1, 0));
    constexpr long mib = 1L << 20;
    long enough = 1024 * mib;
    ASSERT_TRUE(is_not_found(run_within({"*"}, small, enough)));
    long too_little = 0;
    while (enough - too_little > 64 * 1024) {
        long middle = too_little + (enough - too_little) / 2;
        (is_not_found(run_within({"*"}, small, middle)) ? enough : too_little) = middle;
    }
    ASSERT_TRUE(is_not_found(run_within({"*"}, small, enough + mib)));

    // 8000 names of 200 bytes, links to one file: each is held twice (as
    // stored and as shown), about 5 MiB in all.
    std::string large = make_temp_dir();
    const std::string target = large + "/TARGET.TXT";
    write_file(target, Bytes(1, 0));
    for (int i = 0; i < 8000; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%05i.TXT", i);
        std::string name = large;
        name += '/';
        name += std::string(191, 'N');
        name += number;
        ASSERT_EQ(link(target.c_str(), name.c_str()), 0) << name;
    }
    ASSERT_TRUE(is_not_found(run_vorn({"*"}, large)));  // nothing but .TXT files
    RunResult starved = run_within({"*"}, large, enough + mib);
    EXPECT_EQ(starved.status, 1);
    EXPECT_EQ(starved.out, "");
    EXPECT_EQ(starved.err, no_memory_message());
    // The run ends there: a file argument after it is not searched.
    RunResult two = run_within({"*", "NOTES"}, large, enough + mib);
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(two.err, no_memory_message());
}

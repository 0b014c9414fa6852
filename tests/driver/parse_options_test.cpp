// The command line as parse_options reads it, the /M range, and the split of
// the file argument into drive, directory, base name and extension.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/parse_options.h"
#include "fixture/capture.h"
#include "system/names.h"

namespace {

struct Parsed {
    bool go_on = false;  // false: /H or /? ended the run
    Options result;
    Captured output;
};

// Parses `args` and, as the program does, writes the usage text when asked for it.
Parsed parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"vorn"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    Parsed parsed;
    CapturedRun captured;
    CommandLine command = parse_options(static_cast<int>(argv.size() - 1), argv.data());
    if (command.show_usage) print_usage(captured.run.listing, captured.run.errors);
    parsed.go_on = !command.show_usage;
    parsed.result = command.options;
    parsed.output = captured.take();
    return parsed;
}

void expect_options(const Options& actual, const Options& expected, const std::string& where) {
    EXPECT_EQ(actual.paths, expected.paths) << where;
    EXPECT_EQ(actual.track, expected.track) << where;
    EXPECT_EQ(actual.all_tracks, expected.all_tracks) << where;
    EXPECT_EQ(actual.listing.measure_range, expected.listing.measure_range) << where;
    EXPECT_EQ(actual.listing.measure_from, expected.listing.measure_from) << where;
    EXPECT_EQ(actual.listing.measure_to, expected.listing.measure_to) << where;
    EXPECT_EQ(actual.listing.smpu_notation, expected.listing.smpu_notation) << where;
    EXPECT_EQ(actual.listing.hex_column, expected.listing.hex_column) << where;
}

// The options a row expects: the defaults, changed by the calls made.
struct Want {
    Options result;
    Want& path(const std::string& text) {
        result.paths.push_back(text);
        return *this;
    }
    Want& track(std::int16_t number) {
        result.track = number;
        result.all_tracks = false;
        return *this;
    }
    Want& range(std::int16_t from, std::int16_t to) {
        result.listing.measure_range = true;
        result.listing.measure_from = from;
        result.listing.measure_to = to;
        return *this;
    }
    Want& smpu() {
        result.listing.smpu_notation = true;
        return *this;
    }
    Want& hex() {
        result.listing.hex_column = true;
        return *this;
    }
};

Want want() { return Want{}; }

struct SwitchCase {
    std::vector<std::string> args;
    Want expected;
};

}  // namespace

TEST(ParseOptions, SwitchTable) {
    const std::string long_path(300, 'a');
    const std::vector<SwitchCase> cases = {
        {{}, want()},
        // Track selection: the letter in either case, after "/" or "-".
        {{"/T5"}, want().track(5)},
        {{"/t5"}, want().track(5)},
        {{"-T5"}, want().track(5)},
        {{"/T36"}, want().track(36)},
        {{"/T37"}, want().track(36)},
        {{"/T99"}, want().track(36)},
        {{"/T-3"}, want().track(-3)},
        {{"/T0"}, want().track(0)},
        {{"/T"}, want().track(0)},
        {{"/Tx"}, want().track(0)},
        {{"/T7x"}, want().track(7)},
        {{"/T 7"}, want().track(7)},
        {{"/T\t+7"}, want().track(7)},
        {{"/T- 3"}, want().track(0)},
        // The value keeps its low 16 bits, then the upper limit applies.
        {{"/T65537"}, want().track(1)},
        {{"/T65535"}, want().track(-1)},
        {{"/T32768"}, want().track(-32768)},
        {{"/T-65535"}, want().track(1)},
        {{"/T70000"}, want().track(36)},
        // The last /T counts.
        {{"/T5", "/T7"}, want().track(7)},
        {{"/T5", "/T"}, want().track(0)},
        // Only the letter decides.
        {{"/S"}, want().smpu()},
        {{"/D"}, want().hex()},
        {{"/SD"}, want().smpu()},
        {{"/DS"}, want().hex()},
        {{"/s", "-d"}, want().smpu().hex()},
        {{"/S5"}, want().smpu()},
        // Letters that mean nothing, and a switch without a letter.
        {{"/X"}, want()},
        {{"/x5"}, want()},
        {{"/"}, want()},
        {{"/Z", "-Q", "/"}, want()},
        // "-" alone is standard input, a file argument.
        {{"-"}, want().path("-")},
        {{"/Z", "-", "-Q"}, want().path("-")},
        // A full-width letter is no switch letter: ＴＳ (0x82 0x73, 0x82 0x72).
        {{"/\x82\x73"}, want()},
        {{"-\x82\x72"}, want()},
        // An argument that begins with "-" is never a file name.
        {{"-SONG.RCP"}, want().smpu()},
        // File arguments: the last one counts; switches around them keep their effect.
        {{"SONG"}, want().path("SONG")},
        // Every file argument is kept, in its order.
        {{"A.RCP", "B.RCP"}, want().path("A.RCP").path("B.RCP")},
        {{"A.RCP", "/T2", "B", "/S"}, want().path("A.RCP").path("B").track(2).smpu()},
        {{"/D", "song.rcp"}, want().path("song.rcp").hex()},
#ifdef _WIN32
        // On Windows "/" always begins a switch.
        {{"/data/SONG.RCP"}, want().hex()},
        {{"/S/x"}, want().smpu()},
        {{"/T5/SONG"}, want().track(5)},
        {{"//SONGS"}, want()},
#else
        // An absolute POSIX path is a file argument, a lone "/X" a switch.
        {{"/home/me/SONG.RCP"}, want().path("/home/me/SONG.RCP")},
        {{"/home/me/SONG.RCP", "/S"}, want().path("/home/me/SONG.RCP").smpu()},
        {{"/S/x"}, want().path("/S/x")},
        {{"/T5/SONG"}, want().path("/T5/SONG")},
        {{"/music/"}, want().path("/music/")},
        // Right under the root, as `//SONGS` names /SONGS.
        {{"//SONGS"}, want().path("//SONGS")},
#endif
        // After "--" every argument is a file argument.
        {{"--", "-SONG.RCP", "/S", "-", "--"}, want().path("-SONG.RCP").path("/S").path("-").path("--")},
        {{"/S", "--", "/D"}, want().smpu().path("/D")},
        // A file argument is kept whole, whatever its length.
        {{long_path}, want().path(long_path)},
        // /M sets the range flag; the lower-case letter works too.
        {{"/M5"}, want().range(5, 5)},
        {{"/m5-12"}, want().range(5, 12)},
        {{"-M"}, want().range(0, 0)},
        // A second /M works on what the first one left.
        {{"/M3-5", "/M-8"}, want().range(3, 8)},
        {{"/M3-5", "/M-"}, want().range(3, 5)},
        {{"/M3-5", "/M-0"}, want().range(3, 20000)},
        {{"/M12-20", "/M-5"}, want().range(12, 12)},
        {{"/M5", "/M"}, want().range(5, 5)},
        {{"/M5-9", "/M2"}, want().range(2, 2)},
        // Everything together, in any order.
        {{"/D", "-t3", "SONG", "/m2-4", "/s"},
         want().path("SONG").track(3).range(2, 4).smpu().hex()},
    };
    for (const SwitchCase& c : cases) {
        const std::string where = shown_arguments(c.args);
        Parsed parsed = parse(c.args);
        EXPECT_TRUE(parsed.go_on) << where;
        EXPECT_EQ(parsed.output.listing, "") << where;
        EXPECT_EQ(parsed.output.errors, "") << where;
        expect_options(parsed.result, c.expected.result, where);
    }
}

TEST(ParseOptions, HelpEndsTheReadingOfArguments) {
    const std::vector<std::vector<std::string>> cases = {
        {"/H"}, {"/h"}, {"/Help"}, {"-H"}, {"/?"}, {"-?"},
        {"SONG.RCP", "/H"}, {"/T5", "/?", "/S", "OTHER"},
    };
    for (const std::vector<std::string>& args : cases) {
        const std::string where = shown_arguments(args);
        Parsed parsed = parse(args);
        EXPECT_FALSE(parsed.go_on) << where;
        EXPECT_EQ(parsed.output.listing, "") << where;
        // The usage text itself is checked byte by byte against the program.
        EXPECT_NE(parsed.output.errors, "") << where;
    }
    // What came before the /? stays; nothing after it is read.
    Parsed parsed = parse({"/T5", "/?", "/S", "OTHER"});
    EXPECT_EQ(parsed.result.track, 5);
    EXPECT_FALSE(parsed.result.listing.smpu_notation);
    EXPECT_TRUE(parsed.result.paths.empty());
}

namespace {

struct RangeCase {
    const char* text;  // what follows the letter M
    std::int16_t from;
    std::int16_t to;
};

// Reads `text` as the /M switch does: from the range that `options` holds, into it.
void read_range(Options& options, const char* text) {
    MeasureRange range = parse_measure_range(text, {options.listing.measure_from, options.listing.measure_to});
    options.listing.measure_from = range.from;
    options.listing.measure_to = range.to;
}

}  // namespace

TEST(ParseMeasureRange, SingleSwitchTable) {
    const std::vector<RangeCase> cases = {
        {"5", 5, 5},
        {"5-12", 5, 12},
        {"5-", 5, 20000},
        {"-12", 1, 12},
        {"-", 1, 20000},
        {"12-5", 12, 12},
        {"0-0", 1, 20000},
        {"", 0, 0},
        {"5-0", 5, 20000},
        {"0", 0, 0},
        // Whatever follows the digits is ignored; no blanks are skipped.
        {"5-7x", 5, 7},
        {"5x-7", 5, 5},
        {" 5", 0, 0},
        {"5 -7", 5, 5},
        // Values keep their low 16 bits and are compared signed.
        {"65541", 5, 5},
        {"65536-0", 1, 20000},
        {"40000", -25536, -25536},
        {"5-40000", 5, 5},
        // At most 20 digits are taken; the 21st ends the number as any other character.
        {"000000000000000000012", 1, 1},
        {"000000000000000000012-9", 1, 1},
        {"3-000000000000000000078", 3, 7},
        {"12345678901234567890", 2770, 2770},
    };
    for (const RangeCase& c : cases) {
        Options options;
        read_range(options, c.text);
        EXPECT_EQ(options.listing.measure_from, c.from) << "[" << c.text << "]";
        EXPECT_EQ(options.listing.measure_to, c.to) << "[" << c.text << "]";
        // The flag is the switch's business, not the range parser's.
        EXPECT_FALSE(options.listing.measure_range) << "[" << c.text << "]";
    }
}

TEST(ParseMeasureRange, StartsFromTheValuesLeftBefore) {
    Options options;
    options.listing.measure_from = 3;
    options.listing.measure_to = 5;
    read_range(options, "-8");
    EXPECT_EQ(options.listing.measure_from, 3);
    EXPECT_EQ(options.listing.measure_to, 8);

    Options other;
    other.listing.measure_from = 7;
    other.listing.measure_to = 9;
    read_range(other, "x");
    EXPECT_EQ(other.listing.measure_from, 7);
    EXPECT_EQ(other.listing.measure_to, 7);
}

namespace {

struct SplitCase {
    std::string path;
    std::string drive;
    std::string directory;
    std::string base_name;
    std::string extension;
};

std::string hex(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string result;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            result += static_cast<char>(c);
        } else {
            result += "\\x";
            result += digits[c >> 4];
            result += digits[c & 15];
        }
    }
    return result;
}

void expect_splits(const std::vector<SplitCase>& cases, SplitPath (*split_of)(const std::string&)) {
    for (const SplitCase& c : cases) {
        SplitPath split = split_of(c.path);
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "[" + std::string.
        std::string where = "[";
        where += hex(c.path);
        where += ']';
        EXPECT_EQ(hex(split.drive), hex(c.drive)) << where;
        EXPECT_EQ(hex(split.directory), hex(c.directory)) << where;
        EXPECT_EQ(hex(split.base_name), hex(c.base_name)) << where;
        EXPECT_EQ(hex(split.extension), hex(c.extension)) << where;
    }
}

}  // namespace

TEST(SplitPath, DosTable) {
    const std::vector<SplitCase> cases = {
        {"SONG.RCP", "", "", "SONG", ".RCP"},
        {"SONG", "", "", "SONG", ""},
        {"song.rcp", "", "", "song", ".rcp"},
        {"SONG.", "", "", "SONG", "."},
        {".RCP", "", "", "", ".RCP"},
        {"", "", "", "", ""},
        {"a.b.c", "", "", "a.b", ".c"},
        {"*", "", "", "*", ""},
        {"*.*", "", "", "*", ".*"},
        // "/" and "\" both end the directory; the last one counts.
        {"sub/SONG.RCP", "", "sub/", "SONG", ".RCP"},
        {"a/b\\c/d.e.f", "", "a/b\\c/", "d.e", ".f"},
        {"dir.v2/SONG", "", "dir.v2/", "SONG", ""},
        {"sub/", "", "sub/", "", ""},
        {"/home/me/SONG.RCP", "", "/home/me/", "SONG", ".RCP"},
        // A drive is the first two characters when the second is ":".
        {"C:\\MUSIC\\SONG.RCP", "C:", "\\MUSIC\\", "SONG", ".RCP"},
        {"X:SONG.R36", "X:", "", "SONG", ".R36"},
        {"X:", "X:", "", "", ""},
        {"XY:SONG", "", "", "XY:SONG", ""},
        // The second byte of a double-byte character is no separator: 表 is 0x95 0x5C.
        {"\x95\x5C.RCP", "", "", "\x95\x5C", ".RCP"},
        {"\x95\x5C", "", "", "\x95\x5C", ""},
        {"dir\\\x95\x5C\\\x95\x5C.RCP", "", "dir\\\x95\x5C\\", "\x95\x5C", ".RCP"},
        {"X:\x95\x5C.RCP", "X:", "", "\x95\x5C", ".RCP"},
        {"X:\\\x95\x5C\\SONG", "X:", "\\\x95\x5C\\", "SONG", ""},
        // Lead bytes run from 0x81 to 0x9F and from 0xE0 to 0xFC.
        {"\x81\x5C" "A", "", "", "\x81\x5C" "A", ""},
        {"\x9F\x5C.RCP", "", "", "\x9F\x5C", ".RCP"},
        {"\xE0\x5C.RCP", "", "", "\xE0\x5C", ".RCP"},
        {"\xFC\x5C.RCP", "", "", "\xFC\x5C", ".RCP"},
        // Half-width katakana and the bytes around the lead ranges are single bytes.
        {"\xB1\xB2.RCP", "", "", "\xB1\xB2", ".RCP"},
        {"\xDF\\X", "", "\xDF\\", "X", ""},
        {"\x80\\X", "", "\x80\\", "X", ""},
        {"\xA0\\X", "", "\xA0\\", "X", ""},
        {"\xFD\\X", "", "\xFD\\", "X", ""},
        // The byte after a lead byte is passed over whatever it is, and a lead
        // byte at the very end ends the scan.
        {"A\x81.RCP", "", "", "A\x81.RCP", ""},
        {"SONG\x81", "", "", "SONG\x81", ""},
        {"sub/SONG\x95", "", "sub/", "SONG\x95", ""},
    };
    expect_splits(cases, split_dos_path);
}

TEST(SplitPath, PosixTable) {
    const std::vector<SplitCase> cases = {
        {"SONG.RCP", "", "", "SONG", ".RCP"},
        {"SONG", "", "", "SONG", ""},
        {"a.b.c", "", "", "a.b", ".c"},
        {"sub/SONG.RCP", "", "sub/", "SONG", ".RCP"},
        {"/home/me/SONG.RCP", "", "/home/me/", "SONG", ".RCP"},
        {"dir.v2/SONG", "", "dir.v2/", "SONG", ""},
        // "\" and ":" are bytes of a name; there is no drive.
        {"a\\b/c\\d.e.f", "", "a\\b/", "c\\d.e", ".f"},
        {"C:\\MUSIC\\SONG.RCP", "", "", "C:\\MUSIC\\SONG", ".RCP"},
        {"X:SONG.R36", "", "", "X:SONG", ".R36"},
        // UTF-8 names: ピアノ.RCP ends in 0x8E before the ".", 曲集/ holds 0x9B.
        {"\xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E.RCP", "", "", "\xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E", ".RCP"},
        {"\xE6\x9B\xB2\xE9\x9B\x86/DEMO.RCP", "", "\xE6\x9B\xB2\xE9\x9B\x86/", "DEMO", ".RCP"},
        // Shift_JIS names without "\" split as they do on DOS: 表 is 0x95 0x5C.
        {"\x95\x5C.RCP", "", "", "\x95\x5C", ".RCP"},
        {"dir/\x95\x5C\x8E\xA6.R36", "", "dir/", "\x95\x5C\x8E\xA6", ".R36"},
        {"A\x81.RCP", "", "", "A\x81", ".RCP"},
    };
    expect_splits(cases, split_posix_path);
}

TEST(SplitPath, WindowsTable) {
    const std::vector<SplitCase> cases = {
        {"SONG.RCP", "", "", "SONG", ".RCP"},
        {"a/b\\c/d.e.f", "", "a/b\\c/", "d.e", ".f"},
        {"C:\\MUSIC\\SONG.RCP", "C:", "\\MUSIC\\", "SONG", ".RCP"},
        {"X:SONG.R36", "X:", "", "SONG", ".R36"},
        {"XY:SONG", "", "", "XY:SONG", ""},
        // UTF-8 names keep their "." and their separators: ピアノ.RCP ends
        // in 0x8E before the ".", which the DOS split takes for a lead byte.
        {"\xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E.RCP", "", "", "\xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E", ".RCP"},
        {"X:\\\xE6\x9B\xB2\xE9\x9B\x86\\DEMO.RCP", "X:", "\\\xE6\x9B\xB2\xE9\x9B\x86\\", "DEMO", ".RCP"},
    };
    expect_splits(cases, split_windows_path);
}

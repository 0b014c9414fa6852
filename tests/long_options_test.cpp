// The long options through the program: --help and --version answer on the
// standard output with status 0 and list nothing, wherever they stand; --utf8
// is taken; any other argument that begins with "--" is passed over.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/parse_options.h"
#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "song_builder/rcp_builder.h"
#include "vorn_version.h"

namespace {

std::string show(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += "[" + a + "] ";
    return text;
}

// A folder holding SONG.RCP, a song of one track with one note.
std::string song_dir() {
    SongBuilder song;
    song.track_count(1);
    song.add_track().note(60, 48, 40, 100).measure_end().end();
    std::string dir = make_temp_dir();
    write_file(dir + "/SONG.RCP", song.bytes());
    return dir;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find("\r\n")); }

// The first line of the usage text: "\n" and then
// ＲＣＰファイルテキスト出力ユーティリティー (its first words, RCP file text output utility).
const std::string usage_start =
    "\r\n\x82\x71\x82\x62\x82\x6f\x83\x74\x83\x40\x83\x43\x83\x8b\x83\x65\x83\x4c\x83\x58\x83\x67"
    "\x8f\x6f\x97\xcd\x83\x86\x81\x5b\x83\x65\x83\x42\x83\x8a\x83\x65\x83\x42\x81\x5b";

}  // namespace

TEST(LongOptions, HelpText) {
    RunResult run = run_vorn({"--help"}, song_dir());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(first_line(run.out), "Usage: vorn [switches] FILE...");
    // It names every switch, the long options, both encodings, the exit status and the manual.
    const std::vector<std::string> named = {
        "/Tn", "/Mn1-n2", "/S ", "/D ", "/H", "/?", "--help", "--version", "--utf8",
        "code page 932", "CR LF", "UTF-8", "LF line ends", "Exit status", "man vorn",
    };
    for (const std::string& text : named) EXPECT_NE(run.out.find(text), std::string::npos) << text;
    // Printable ASCII in lines of at most 79 columns, each ended by CR LF as in every file.
    ASSERT_GE(run.out.size(), 2u);
    EXPECT_EQ(run.out.substr(run.out.size() - 2), "\r\n");
    std::vector<std::string> lines = split_crlf(run.out);
    EXPECT_EQ(lines.back(), "");
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 79u) << line;
        for (char c : line) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << line;
    }
}

TEST(LongOptions, Version) {
    // The number itself is the build's: major.minor.patch.
    const std::string version = vorn_version;
    std::size_t dots = 0;
    for (char c : version) {
        if (c == '.') ++dots;
        else EXPECT_TRUE(c >= '0' && c <= '9') << version;
    }
    EXPECT_EQ(dots, 2u) << version;
    RunResult run = run_vorn({"--version"}, song_dir());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "vorn " + version + "\r\n");
}

TEST(LongOptions, HelpAndVersionEndTheRunWhereverTheyStand) {
    const std::string dir = song_dir();
    const std::string help = run_vorn({"--help"}, dir).out;
    const std::string version = run_vorn({"--version"}, dir).out;
    // The help is ASCII: in UTF-8 it differs only by its LF line ends.
    std::string help_utf8;
    for (char c : help)
        if (c != '\r') help_utf8 += c;
    struct Case {
        std::vector<std::string> args;
        const std::string& expected;
    };
    const std::vector<Case> cases = {
        {{"SONG.RCP", "--help"}, help},
        {{"--help", "SONG.RCP"}, help},
        {{"/T1", "SONG.RCP", "--help", "/D"}, help},
        {{"MISSING.RCP", "--help"}, help},
        {{"--utf8", "--xyz", "--help"}, help_utf8},
        {{"--help", "--version"}, help},
        {{"--help", "/H"}, help},
        {{"SONG.RCP", "--version"}, version},
        {{"--version", "SONG.RCP"}, version},
        {{"/M1-2", "--version", "MISSING.RCP"}, version},
        {{"--version", "--help"}, version},
        {{"--version", "-?"}, version},
    };
    for (const Case& c : cases) {
        RunResult run = run_vorn(c.args, dir);
        EXPECT_EQ(run.status, 0) << show(c.args);
        EXPECT_EQ(run.err, "") << show(c.args);
        EXPECT_EQ(run.out, c.expected) << show(c.args);
        EXPECT_EQ(run.out.find("FILE NAME"), std::string::npos) << show(c.args);
    }
}

TEST(LongOptions, UsageSwitchStillWritesTheUsageTextToStandardError) {
    const std::string dir = song_dir();
    const std::vector<std::vector<std::string>> cases = {
        {"/H"}, {"/?"}, {"/H", "--help"}, {"-?", "--version"}, {"SONG.RCP", "-h", "--version"},
    };
    for (const std::vector<std::string>& args : cases) {
        RunResult run = run_vorn(args, dir);
        EXPECT_EQ(run.status, 0) << show(args);
        EXPECT_EQ(run.out, "") << show(args);
        EXPECT_EQ(run.err.substr(0, usage_start.size()), usage_start) << show(args);
        EXPECT_EQ(run.err.find("Usage"), std::string::npos) << show(args);
    }
}

TEST(LongOptions, OtherLongArgumentsArePassedOver) {
    const std::string dir = song_dir();
    const RunResult plain = run_vorn({"SONG.RCP"}, dir);
    ASSERT_EQ(plain.status, 0);
    ASSERT_EQ(plain.err, "");
    ASSERT_NE(plain.out.find("FILE NAME :SONG.RCP"), std::string::npos);
    const std::vector<std::vector<std::string>> cases = {
        {"--xyz", "SONG.RCP"},     {"SONG.RCP", "--xyz"}, {"--", "SONG.RCP"},
        {"--HELP", "SONG.RCP"},    {"--Version", "SONG.RCP"}, {"--help=1", "SONG.RCP"},
        {"--versions", "SONG.RCP"}, {"--utf", "SONG.RCP"},  {"---help", "SONG.RCP"},
    };
    for (const std::vector<std::string>& args : cases) {
        RunResult run = run_vorn(args, dir);
        EXPECT_EQ(run.status, 0) << show(args);
        EXPECT_EQ(run.err, "") << show(args);
        EXPECT_EQ(run.out, plain.out) << show(args);
    }
    // Nor are they file arguments: alone, they leave the run without one.
    const RunResult none = run_vorn({}, dir);
    for (const std::string argument : {"--xyz", "--", "--utf8"}) {
        RunResult run = run_vorn({argument}, dir);
        EXPECT_EQ(run.status, 1) << argument;
        EXPECT_EQ(run.out, "") << argument;
        // The messages' encoding is --utf8's business; the others leave them as they are.
        if (argument != "--utf8") {
            EXPECT_EQ(run.err, none.err) << argument;
        }
    }
}

TEST(LongOptions, Utf8IsTakenWhereverItStands) {
    struct Case {
        std::vector<std::string> args;
        bool utf8;
    };
    const std::vector<Case> cases = {
        {{"SONG"}, false},
        {{"--utf8", "SONG"}, true},
        {{"SONG", "/D", "--utf8"}, true},
        {{"--UTF8", "SONG"}, false},
        {{"--utf-8", "SONG"}, false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"vorn"};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        CommandLine command = parse_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_FALSE(command.show_help || command.show_version || command.show_usage) << show(c.args);
        EXPECT_EQ(command.options.utf8, c.utf8) << show(c.args);
        EXPECT_EQ(command.options.paths, std::vector<std::string>{"SONG"}) << show(c.args);
    }
}

TEST(LongOptions, HelpThatCannotBeWrittenEndsWithStatusOne) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/full, a file that refuses every write";
#endif
    // A full disk takes none of the text.
    int full_fd = open("/dev/full", O_WRONLY);
    if (full_fd < 0) throw std::runtime_error("/dev/full");
    int err_fd = anonymous_file();
    ProgramEnd end = wait_vorn(start_vorn({"--help"}, song_dir(), full_fd, err_fd));
    close(full_fd);
    lseek(err_fd, 0, SEEK_SET);
    std::string err = read_all(err_fd);
    close(err_fd);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(err, write_failure_message());
}

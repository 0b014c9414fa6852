// The long options through the program: --help and --version answer on the
// standard output with status 0 and list nothing, wherever they stand, in
// plain text with the system's line ends; --utf8 and --cp932, the later
// holding; "--" ends the switches; any other argument that begins with "--"
// is one line on standard error and status 2.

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

#ifdef _WIN32
const std::string line_end = "\r\n";
const std::string program = "Usage: vorn.exe";
const std::string folder_separator = "\\";
#else
const std::string line_end = "\n";
const std::string program = "Usage: vorn";
const std::string folder_separator = "/";
#endif

std::string first_line(const std::string& text) { return text.substr(0, text.find(line_end)); }

// Splits at the system's line end; the part after the last one is the last element.
std::vector<std::string> system_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find(line_end); at != std::string::npos; at = text.find(line_end, from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + line_end.size();
    }
    lines.push_back(text.substr(from));
    return lines;
}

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
    EXPECT_EQ(first_line(run.out), program + " [switches] [--] FILE...");
    // It names every switch, every long option, every form of FILE, both
    // encodings, the exit status and the manual.
    std::vector<std::string> named = {
        "/Tn", "/Mn1-n2", "/S ", "/D ", "/H", "/?", "--help", "--version", "--utf8", "--cp932",
        "--recursive", "--jobs N", "  --   ", "SONG.RCP", "PATTERN", "FOLDER" + folder_separator, "  -  ",
        "code page 932", "CR LF", "UTF-8", "LF line ends", "Exit status", " 2 ",
    };
#ifdef _WIN32
    // Windows speaks of its own program name and quotes, and has no man.
    named.insert(named.end(), {"vorn.exe \"", "vorn.html beside vorn.exe"});
    EXPECT_EQ(run.out.find("man vorn"), std::string::npos);
    EXPECT_EQ(run.out.find("'*"), std::string::npos);
#else
    named.insert(named.end(), {"'PATTERN'", "unzip -p SONGS.ZIP A.RCP | vorn -", "man vorn"});
#endif
    for (const std::string& text : named) EXPECT_NE(run.out.find(text), std::string::npos) << text;
    // Printable ASCII in lines of at most 79 columns, each ended by the
    // system's own line end.
    std::vector<std::string> lines = system_lines(run.out);
    ASSERT_GE(lines.size(), 2u);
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
    EXPECT_EQ(run.out, "vorn " + version + line_end);
}

TEST(LongOptions, HelpAndVersionEndTheRunWhereverTheyStandInEveryMode) {
    const std::string dir = song_dir();
    const std::string help = run_vorn({"--help"}, dir).out;
    const std::string version = "vorn " + std::string(vorn_version) + line_end;
    struct Case {
        std::vector<std::string> args;
        const std::string& expected;
    };
    // The same bytes, line ends included, whatever the encoding of the listing.
    const std::vector<Case> cases = {
        {{"SONG.RCP", "--help"}, help},
        {{"--help", "SONG.RCP"}, help},
        {{"/T1", "SONG.RCP", "--help", "/D"}, help},
        {{"MISSING.RCP", "--help"}, help},
        {{"--utf8", "--help"}, help},
        {{"--cp932", "--help"}, help},
        {{"--utf8", "--recursive", "--help"}, help},
        {{"--help", "--version"}, help},
        {{"--help", "/H"}, help},
        {{"--help", "--no-such"}, help},
        {{"SONG.RCP", "--version"}, version},
        {{"--version", "SONG.RCP"}, version},
        {{"--utf8", "--version"}, version},
        {{"/M1-2", "--version", "MISSING.RCP"}, version},
        {{"--version", "--help"}, version},
        {{"--version", "-?"}, version},
    };
    for (const Case& c : cases) {
        RunResult run = run_vorn(c.args, dir);
        EXPECT_EQ(run.status, 0) << show(c.args);
        EXPECT_EQ(run.err, "") << show(c.args);
        EXPECT_EQ(run.out, c.expected) << show(c.args);
        EXPECT_EQ(run.out.find("FILE NAME :"), std::string::npos) << show(c.args);
    }
}

TEST(LongOptions, UsageSwitchStillWritesTheUsageTextToStandardError) {
    const std::string dir = song_dir();
    const std::vector<std::vector<std::string>> cases = {
        {"/H"}, {"/?"}, {"/H", "--help"}, {"-?", "--version"}, {"SONG.RCP", "-h", "--version"},
        {"/H", "--no-such"},
    };
    for (const std::vector<std::string>& args : cases) {
        RunResult run = run_vorn(args, dir);
        EXPECT_EQ(run.status, 0) << show(args);
        EXPECT_EQ(run.out, "") << show(args);
        EXPECT_EQ(run.err.substr(0, usage_start.size()), usage_start) << show(args);
        EXPECT_EQ(run.err.find("Usage"), std::string::npos) << show(args);
    }
}

TEST(LongOptions, UnknownLongOptionIsOneLineAndStatusTwo) {
    const std::string dir = song_dir();
    auto message = [](const std::string& shown) {
        return "vorn: unknown option '" + shown + "' (vorn --help lists the options)" + line_end;
    };
    struct Case {
        std::vector<std::string> args;
        std::string shown;  // the argument as the message shows it
    };
    // Long options are matched exactly; the first unknown one ends the
    // reading, before any file is searched, so none is listed.
    const std::vector<Case> cases = {
        {{"SONG.RCP", "--utf-8"}, "--utf-8"},
        {{"--utf8x", "SONG.RCP"}, "--utf8x"},
        {{"--utf", "SONG.RCP"}, "--utf"},
        {{"--UTF8", "SONG.RCP"}, "--UTF8"},
        {{"--HELP"}, "--HELP"},
        {{"--Version"}, "--Version"},
        {{"--help=1"}, "--help=1"},
        {{"--versions"}, "--versions"},
        {{"---help"}, "---help"},
        {{"--recurse", "SONG.RCP"}, "--recurse"},
        {{"--xyz", "--help"}, "--xyz"},
        {{"--xyz", "/H"}, "--xyz"},
        {{"MISSING.RCP", "--xyz"}, "--xyz"},
        {{"--x", "--y"}, "--x"},
        // A control byte cannot reach the terminal.
        {{"--a\x1b[2Jb"}, "--a?[2Jb"},
        {{"--line\nfeed"}, "--line?feed"},
    };
    for (const Case& c : cases) {
        RunResult run = run_vorn(c.args, dir);
        EXPECT_EQ(run.status, 2) << show(c.args);
        EXPECT_EQ(run.out, "") << show(c.args);
        EXPECT_EQ(run.err, message(c.shown)) << show(c.args);
    }
    // The line is the same in UTF-8 mode, line end included.
    RunResult utf8 = run_vorn({"--utf8", "--utf-8"}, dir);
    EXPECT_EQ(utf8.status, 2);
    EXPECT_EQ(utf8.err, message("--utf-8"));
}

TEST(LongOptions, DoubleDashEndsTheSwitches) {
    const std::string dir = song_dir();
    write_file(dir + "/-X.RCP", read_file(dir + "/SONG.RCP"));
    write_file(dir + "/--utf8.RCP", read_file(dir + "/SONG.RCP"));
    const std::string song = run_vorn({"SONG.RCP"}, dir).out;
    auto renamed = [&](const std::string& name) {
        std::string text = song;
        const std::string from = "FILE NAME :SONG.RCP    ";
        std::string to = "FILE NAME :" + name;
        to.resize(from.size(), ' ');
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        std::vector<std::string> args;
        std::string out;
        int status;
    };
    const std::vector<Case> cases = {
        {{"--", "-X.RCP"}, renamed("-X.RCP"), 0},
        {{"--", "--utf8.RCP"}, renamed("--utf8.RCP"), 0},
        {{"/S", "--", "/S"}, "", 1},
        // Switches before it still hold; "--" itself is no file.
        {{"/T1", "--", "SONG.RCP"}, run_vorn({"/T1", "SONG.RCP"}, dir).out, 0},
        {{"--", "--", "SONG.RCP"}, "", 1},
        {{"--", "SONG.RCP", "--help"}, "", 1},
    };
    for (const Case& c : cases) {
        RunResult run = run_vorn(c.args, dir);
        EXPECT_EQ(run.status, c.status) << show(c.args);
        if (c.status == 0) {
            EXPECT_EQ(run.err, "") << show(c.args);
            EXPECT_EQ(run.out, c.out) << show(c.args);
        }
    }
    // What follows "--" is searched, not read as a switch.
    RunResult slash = run_vorn({"--", "/S"}, dir);
    EXPECT_NE(slash.err.find("[/S.*]"), std::string::npos) << slash.err;
    RunResult help = run_vorn({"--", "SONG.RCP", "--help"}, dir);
    EXPECT_NE(help.out.find("FILE NAME :SONG.RCP"), std::string::npos);
    EXPECT_NE(help.err.find("[--help.*]"), std::string::npos) << help.err;
    // Alone, "--" leaves the run without a file argument.
    const RunResult none = run_vorn({}, dir);
    RunResult alone = run_vorn({"--"}, dir);
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.err, none.err);
}

TEST(LongOptions, LaterOfUtf8AndCp932Holds) {
    struct Case {
        std::vector<std::string> args;
        bool utf8;
        bool cp932;
        bool recursive;
    };
    const std::vector<Case> cases = {
        {{"SONG"}, false, false, false},
        {{"--utf8", "SONG"}, true, false, false},
        {{"SONG", "/D", "--utf8"}, true, false, false},
        {{"--cp932", "SONG"}, false, true, false},
        {{"--utf8", "--cp932", "SONG"}, false, true, false},
        {{"--cp932", "SONG", "--utf8"}, true, false, false},
        {{"--recursive", "SONG"}, false, false, true},
        {{"SONG", "--recursive", "--cp932"}, false, true, true},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"vorn"};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        CommandLine command = parse_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_FALSE(command.show_help || command.show_version || command.show_usage) << show(c.args);
        EXPECT_EQ(command.unknown_option, "") << show(c.args);
        EXPECT_EQ(command.options.utf8, c.utf8) << show(c.args);
        EXPECT_EQ(command.options.cp932, c.cp932) << show(c.args);
        EXPECT_EQ(command.options.recursive, c.recursive) << show(c.args);
        EXPECT_EQ(command.options.paths, std::vector<std::string>{"SONG"}) << show(c.args);
    }
    // Into a file --cp932 changes nothing; --utf8 after it makes UTF-8.
    const std::string dir = song_dir();
    const std::string plain = run_vorn({"SONG.RCP"}, dir).out;
    EXPECT_EQ(run_vorn({"--cp932", "SONG.RCP"}, dir).out, plain);
    EXPECT_EQ(run_vorn({"--utf8", "--cp932", "SONG.RCP"}, dir).out, plain);
    EXPECT_NE(run_vorn({"--cp932", "--utf8", "SONG.RCP"}, dir).out, plain);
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

TEST(LongOptions, JobsTakesANumberFromOneTo256) {
    struct Case {
        std::vector<std::string> args;
        int jobs;               // 0: the default
        std::string bad;        // the option as the error shows it; empty: none
        std::vector<std::string> paths;
    };
    const std::vector<Case> cases = {
        {{"SONG"}, 0, "", {"SONG"}},
        {{"--jobs", "4", "SONG"}, 4, "", {"SONG"}},
        {{"SONG", "--jobs=1"}, 1, "", {"SONG"}},
        {{"--jobs=256", "SONG"}, 256, "", {"SONG"}},
        {{"--jobs=08", "SONG"}, 8, "", {"SONG"}},
        // The later holds, as for the other options.
        {{"--jobs=3", "SONG", "--jobs", "5"}, 5, "", {"SONG"}},
        {{"--", "--jobs=2"}, 0, "", {"--jobs=2"}},
        {{"--jobs=0", "SONG"}, 0, "--jobs=0", {}},
        {{"--jobs", "257", "SONG"}, 0, "--jobs 257", {}},
        {{"--jobs=-2", "SONG"}, 0, "--jobs=-2", {}},
        {{"--jobs=+2", "SONG"}, 0, "--jobs=+2", {}},
        {{"--jobs=", "SONG"}, 0, "--jobs=", {}},
        {{"--jobs= 2", "SONG"}, 0, "--jobs= 2", {}},
        {{"--jobs=2x", "SONG"}, 0, "--jobs=2x", {}},
        {{"--jobs", "SONG"}, 0, "--jobs SONG", {}},
        {{"SONG", "--jobs"}, 0, "--jobs", {"SONG"}},
        // A next argument that begins with "--" is the next option, not the value.
        {{"--jobs", "--json", "SONG"}, 0, "--jobs", {}},
        {{"--jobs", "--help"}, 0, "--jobs", {}},
        {{"--jobs", "--", "SONG"}, 0, "--jobs", {}},
        {{"--jobs=99999999999999999999", "SONG"}, 0, "--jobs=99999999999999999999", {}},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"vorn"};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        CommandLine command = parse_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(command.unknown_option, "") << show(c.args);
        EXPECT_EQ(command.bad_jobs, c.bad) << show(c.args);
        if (c.bad.empty()) {
            EXPECT_EQ(command.options.jobs, c.jobs) << show(c.args);
        }
        EXPECT_EQ(command.options.paths, c.paths) << show(c.args);
    }
    // A bad number is an error of the command line: one line, status 2, nothing listed.
    const std::string dir = song_dir();
    for (const Case& c : cases) {
        if (c.bad.empty()) continue;
        RunResult run = run_vorn(c.args, dir);
        EXPECT_EQ(run.status, 2) << show(c.args);
        EXPECT_EQ(run.out, "") << show(c.args);
        EXPECT_EQ(run.err, "vorn: '" + c.bad + "': --jobs takes a number from 1 to 256 (vorn --help lists the options)" +
                               line_end)
            << show(c.args);
    }
}

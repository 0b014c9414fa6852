// The standard streams at the edges of a run: closed when it starts, a pipe
// whose reader has gone under either disposition of SIGPIPE, an error
// stream that takes no message, and the unknown-option line in the form the
// stream it goes to shows names in.
//
// Code page 932 bytes below were made with `iconv -f UTF-8 -t CP932`.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "fixture/pseudo_terminal.h"
#include "song_builder/rcp_builder.h"

extern char** environ;

namespace {

const std::string write_failure = write_failure_message();

// A folder with A.RCP, a song of one track, and B.RCP, a file too short to
// be a song: its name is found, and it gives the cannot-read message.
std::string song_folder() {
    SongBuilder song;
    song.track_count(1);
    song.add_track().note(60, 48, 40, 100).measure_end().end();
    std::string dir = make_temp_dir();
    write_file(dir + "/A.RCP", song.bytes());
    write_file(dir + "/B.RCP", Bytes(100, 0));
    return dir;
}

struct Ended {
    int status = -1;  // exit status, or -1 when a signal ended the program
    int signal = 0;
    std::string out;
    std::string err;
};

// Reads what the program left in a scratch file and closes it; -1 gives "".
std::string take_file(int fd) {
    if (fd < 0) return "";
    lseek(fd, 0, SEEK_SET);
    std::string text = read_all(fd);
    close(fd);
    return text;
}

// Runs the program with each output in a scratch file, or on `out_fd` or
// `err_fd` when one is given (closed here once the program has it).
Ended run_program(const std::vector<std::string>& args, const std::string& dir, const ChildSetup& setup,
                  int out_fd = -1, int err_fd = -1) {
    int out_file = out_fd < 0 ? anonymous_file() : -1;
    int err_file = err_fd < 0 ? anonymous_file() : -1;
    StartedProgram program =
        start_vorn(args, dir, out_fd < 0 ? out_file : out_fd, err_fd < 0 ? err_file : err_fd, setup);
    if (out_fd >= 0) close(out_fd);
    if (err_fd >= 0) close(err_fd);
    ProgramEnd end = wait_vorn(program);
    return Ended{end.status, end.signal, take_file(out_file), take_file(err_file)};
}

// How the program ended, and what its files received.
void expect_end(const Ended& ended, int signal, int status, const std::string& out, const std::string& err) {
    EXPECT_EQ(ended.signal, signal);
    EXPECT_EQ(ended.status, status);
    EXPECT_TRUE(ended.out == out) << ended.out.size() << " bytes listed";
    EXPECT_EQ(ended.err, err);
}

// The writing end of a pipe whose reader has already gone.
int pipe_without_reader() {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe");
    close(ends[0]);
    return ends[1];
}

}  // namespace

TEST(ClosedStreams, NoFileTakesTheirPlace) {
    // `vorn A.RCP >&-`: with standard output closed nothing can be listed,
    // and no song or folder is opened for it (B.RCP would give its message);
    // a text that would go there cannot be written. With standard input
    // closed, "-" cannot be read and the other arguments are listed.
    const std::string dir = song_folder();
    const std::string a_listing = run_vorn({"A.RCP"}, dir).out;
    ASSERT_FALSE(a_listing.empty());
    struct Case {
        std::vector<int> closed;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{1}, {"A.RCP"}, 1, "", write_failure},
        {{1}, {"B.RCP"}, 1, "", write_failure},
        {{1}, {"*.RCP"}, 1, "", write_failure},
        {{1}, {"./"}, 1, "", write_failure},
        {{1}, {"--recursive", "."}, 1, "", write_failure},
        {{1}, {"--json", "A.RCP"}, 1, "", write_failure},
        {{1}, {"-"}, 1, "", write_failure},
        {{1}, {"--help"}, 1, "", write_failure},
        {{1}, {"--version"}, 1, "", write_failure},
        // Texts of the error stream alone are given as always.
        {{1}, {"/H"}, 0, "", usage_text()},
        {{1}, {}, 1, "", no_file_message() + usage_text()},
        {{0}, {"-"}, 0, "", cannot_read("-")},
        {{0}, {"-", "A.RCP"}, 0, a_listing, cannot_read("-")},
        {{0}, {"A.RCP", "-"}, 0, a_listing, cannot_read("-")},
        {{0, 1}, {"A.RCP", "-"}, 1, "", write_failure},
        {{0, 1, 2}, {"A.RCP"}, 1, "", ""},
    };
    for (const Case& c : cases) {
        for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
            std::string closed;
            for (int fd : c.closed) closed += std::to_string(fd) + ">&- ";
            std::vector<std::string> args = c.args;
            args.push_back(jobs);
            SCOPED_TRACE(closed + shown_arguments(args));
            ChildSetup setup;
            setup.closed_fds = c.closed;
            expect_end(run_program(args, dir, setup), 0, c.status, c.out, c.err);
        }
    }
}

TEST(ClosedPipes, DefaultSigpipeEndsTheRunAndAnIgnoredOneIsAWriteError) {
    // A pipe whose reader has gone, as either stream. With SIGPIPE at its
    // default the signal ends the run, as it ends cat; where a parent left
    // it ignored, a closed listing pipe is one write-error message (not one
    // per file) and status 1, and a closed error pipe loses the message:
    // the listing goes on, status 1.
    const std::string dir = song_folder();
    const std::string a_listing = run_vorn({"A.RCP"}, dir).out;
    struct Case {
        std::string what;
        bool errors_pipe;  // the pipe is the error stream, else the listing
        bool ignored;
        std::vector<std::string> args;
        int signal;
        int status;
        std::string out;  // the listing, when it goes to its file
        std::string err;  // the messages, when they go to theirs
    };
    const std::vector<Case> cases = {
        {"listing, default", false, false, {"A.RCP"}, SIGPIPE, -1, "", ""},
        {"listing, default, then a message", false, false, {"A.RCP", "B.RCP"}, SIGPIPE, -1, "", ""},
        {"listing, ignored", false, true, {"A.RCP"}, 0, 1, "", write_failure},
        {"listing, ignored, two files", false, true, {"*.RCP"}, 0, 1, "", write_failure},
        {"listing, ignored, --json", false, true, {"--json", "A.RCP"}, 0, 1, "", write_failure},
        {"errors, default", true, false, {"B.RCP", "A.RCP"}, SIGPIPE, -1, "", ""},
        {"errors, ignored", true, true, {"B.RCP", "A.RCP"}, 0, 1, a_listing, ""},
        {"errors, ignored, no message", true, true, {"A.RCP"}, 0, 0, a_listing, ""},
    };
    for (const Case& c : cases) {
        for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
            SCOPED_TRACE(c.what + ", " + jobs);
            std::vector<std::string> args = c.args;
            args.push_back(jobs);
            ChildSetup setup;
            setup.ignore_sigpipe = c.ignored;
            int pipe_end = pipe_without_reader();
            Ended ended = c.errors_pipe ? run_program(args, dir, setup, -1, pipe_end)
                                        : run_program(args, dir, setup, pipe_end, -1);
            expect_end(ended, c.signal, c.status, c.out, c.err);
        }
    }
}

TEST(LostMessages, MakeTheStatusOneAndTheListingGoesOn) {
    // An error stream that takes nothing: a full disk, closed, a pipe
    // without reader where SIGPIPE is ignored. A run that gave a message
    // ends with status 1 (`vorn bad/ 2>/dev/full`), and everything else is
    // listed; a run without one keeps its status, and so does an error of
    // the command line.
    const std::string dir = song_folder();
    const std::string a_listing = run_vorn({"A.RCP"}, dir).out;
    const std::string bad = dir + "/bad";
    ASSERT_EQ(mkdir(bad.c_str(), 0755), 0);
    for (const char* name : {"/X.RCP", "/Y.RCP", "/Z.RCP"}) write_file(bad + name, Bytes(10, 0));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"bad/"}, 1, ""},
        {{"B.RCP", "A.RCP"}, 1, a_listing},
        {{"A.RCP", "B.RCP"}, 1, a_listing},
        {{"A.RCP"}, 0, a_listing},
        {{"MISSING.RCP", "A.RCP"}, 1, a_listing},
        {{"/H"}, 1, ""},
        {{"--no-such", "A.RCP"}, 2, ""},
    };
    enum class Way { full_disk, closed, pipe_without_reader };
    for (Way way : {Way::full_disk, Way::closed, Way::pipe_without_reader}) {
        const char* shown_way = way == Way::full_disk ? "2>/dev/full " : way == Way::closed ? "2>&- " : "2>|gone ";
        for (const Case& c : cases) {
            SCOPED_TRACE(shown_way + shown_arguments(c.args));
            ChildSetup setup;
            setup.ignore_sigpipe = true;
            int err_fd = -1;
            if (way == Way::full_disk) err_fd = open("/dev/full", O_WRONLY);
            if (way == Way::pipe_without_reader) err_fd = pipe_without_reader();
            if (way == Way::closed) setup.closed_fds = {2};
            // No message reaches anything the test can read.
            expect_end(run_program(c.args, dir, setup, -1, err_fd), 0, c.status, c.out, "");
        }
    }
}

// ---- The unknown-option line, shown as names are on its stream.

namespace {

// The test's environment with `locale` in place of its own locale settings.
std::vector<std::string> environment_for(const std::string& locale) {
    std::vector<std::string> environment = {locale};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        std::string text = *variable;
        if (text.rfind("LANG=", 0) != 0 && text.rfind("LC_", 0) != 0) environment.push_back(text);
    }
    return environment;
}

}  // namespace

TEST(UnknownOption, ShownAsNamesAreOnItsStream) {
    // Typed in UTF-8: a pipe gets code page 932, as a name; a UTF-8 terminal
    // or --utf8 gets UTF-8; --cp932 gives code page 932 on a terminal too. A
    // character that code page 932 lacks is "?", and so is a control byte.
    const std::string piano = "\xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E";  // ピアノ
    const std::string piano_cp932 = "\x83\x73\x83\x41\x83\x6D";        // ピアノ
    const std::string e_acute = "\xC3\xA9";                            // é
    auto line = [](const std::string& shown) {
        return "vorn: unknown option '--" + shown + "' (vorn --help lists the options)\n";
    };
    struct Case {
        bool terminal;
        std::string locale;
        std::vector<std::string> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {false, "LANG=C.UTF-8", {"--" + piano}, line(piano_cp932)},
        {false, "LANG=C.UTF-8", {"--" + piano_cp932}, line(piano_cp932)},
        {false, "LANG=C.UTF-8", {"--" + e_acute + "x"}, line("?x")},
        {false, "LANG=C.UTF-8", {"--utf8", "--" + piano}, line(piano)},
        {false, "LANG=C", {"--utf8", "--" + piano_cp932}, line(piano)},
        {true, "LANG=C.UTF-8", {"--" + piano}, line(piano)},
        {true, "LANG=C.UTF-8", {"--" + piano_cp932}, line(piano)},
        {true, "LANG=C.UTF-8", {"--" + e_acute + "x"}, line("?x")},
        {true, "LANG=C.UTF-8", {"--a\x1b]0;t\x07" + piano}, line("a?]0;t?" + piano)},
        {true, "LANG=C.UTF-8", {"--cp932", "--" + piano}, line(piano_cp932)},
        {true, "LANG=C", {"--" + piano}, line(piano_cp932)},
        // A byte that begins no character in code page 932 (the C1 CSI of an
        // 8-bit terminal) reaches a pipe as it is, a terminal as "?".
        {false, "LANG=C", {"--a\x9b"}, line("a\x9b")},
        {true, "LANG=C", {"--a\x9b"}, line("a?")},
    };
    const std::string dir = song_folder();
    const bool terminal_missing = !pseudo_terminal_missing().empty();
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.terminal ? "terminal, " : "pipe, ") + c.locale + " " + shown_arguments(c.args));
        ChildSetup setup;
        setup.environment = environment_for(c.locale);
        int out_fd = anonymous_file();
        std::string err;
        int status = -1;
        if (c.terminal) {
            if (terminal_missing) {
                skipped = true;
                close(out_fd);
                continue;
            }
            Terminal terminal;
            StartedProgram program = start_vorn(c.args, dir, out_fd, terminal.slave, setup);
            err = terminal.read_until_closed();
            status = wait_vorn(program).status;
        } else {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            StartedProgram program = start_vorn(c.args, dir, out_fd, ends[1], setup);
            close(ends[1]);
            err = read_all(ends[0]);
            close(ends[0]);
            status = wait_vorn(program).status;
        }
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err, c.expected);
        EXPECT_EQ(take_file(out_fd), "");
    }
    if (skipped) GTEST_SKIP() << "needs a pseudo-terminal for its terminal cases, and none can be opened here ("
                              << pseudo_terminal_missing() << ")";
}

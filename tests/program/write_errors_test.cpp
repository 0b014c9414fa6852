// The program's output streams when they cannot be written: a full disk
// (/dev/full) ends the run with status 1 and one message, a reader that goes
// away early ends it by SIGPIPE (or, where that is ignored, as a full disk
// does), a pipe left non-blocking is waited on; and an output that is also
// an input.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "song_builder/rcp_builder.h"

namespace {

const std::string write_failure = write_failure_message();

struct Ending {
    int status = -1;  // exit status, or -1 when killed
    int signal = 0;   // the signal that killed it, or 0
    std::string err;
};

Ending finish(StartedProgram program, int err_fd) {
    ProgramEnd end = wait_vorn(program);
    Ending ending;
    ending.status = end.status;
    ending.signal = end.signal;
    lseek(err_fd, 0, SEEK_SET);
    ending.err = read_all(err_fd);
    close(err_fd);
    return ending;
}

// Runs the program with its listing going to /dev/full: every write to it fails.
Ending run_into_full_disk(const std::vector<std::string>& args, const std::string& cwd) {
    int full_fd = open("/dev/full", O_WRONLY);
    if (full_fd < 0) throw std::runtime_error("/dev/full");
    int err_fd = anonymous_file();
    StartedProgram program = start_vorn(args, cwd, full_fd, err_fd);
    close(full_fd);
    return finish(program, err_fd);
}

// A song whose listing is far longer than any output buffer: 18 tracks of 2000 notes.
Bytes long_song() {
    SongBuilder song;
    for (int k = 0; k < 18; ++k) {
        TrackBuilder& track = song.add_track();
        for (int i = 0; i < 2000; ++i) track.note(static_cast<std::uint8_t>(40 + i % 40), 12, 10, 90);
        track.end();
    }
    return song.bytes();
}

std::string directory_with(const std::vector<std::pair<std::string, Bytes>>& files) {
    std::string dir = make_temp_dir();
    for (const auto& [name, bytes] : files) write_file(dir + "/" + name, bytes);
    return dir;
}

const std::string demo_path = std::string(VORN_SOURCE_DIR) + "/examples/DEMO.RCP";

TEST(WriteErrors, FullDiskEndsWithStatusOneAndOneMessage) {
    struct Case {
        std::string what;
        std::vector<std::pair<std::string, Bytes>> files;
        std::vector<std::string> args;
        bool song_on_input = false;  // B.RCP is also standard input
    };
    const Bytes demo = read_file(demo_path);
    const std::vector<Case> cases = {
        {"the demo song", {{"DEMO.RCP", demo}}, {"DEMO.RCP"}},
        {"the demo song, /D", {{"DEMO.RCP", demo}}, {"/D", "DEMO.RCP"}},
        {"the demo song, /T2 /M1", {{"DEMO.RCP", demo}}, {"/T2", "/M1", "DEMO.RCP"}},
        // The failure shows while the song is listed, not only at the final flush.
        {"a listing longer than the buffer", {{"LONG.RCP", long_song()}}, {"LONG.RCP"}},
        {"two long listings", {{"A.RCP", long_song()}, {"B.RCP", long_song()}}, {"*.RCP"}},
        // The second file would give the cannot-read message, but the run has stopped.
        {"a long listing, then a short file", {{"A.RCP", long_song()}, {"B.RCP", Bytes(100, 0)}}, {"*.RCP"}},
        {"long listings and short files in turn",
         {{"A.RCP", long_song()}, {"B.RCP", Bytes(100, 0)}, {"C.RCP", long_song()}, {"D.RCP", Bytes(100, 0)}},
         {"*.RCP"}},
    };
    for (const Case& c : cases) {
        std::string dir = directory_with(c.files);
        // Files listed ahead on other threads give nothing after the failure either.
        for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
            SCOPED_TRACE(c.what + ", " + jobs);
            std::vector<std::string> args = c.args;
            args.push_back(jobs);
            Ending ending = run_into_full_disk(args, dir);
            EXPECT_EQ(ending.signal, 0);
            EXPECT_EQ(ending.status, 1);
            EXPECT_EQ(ending.err, write_failure);
        }
    }
}

TEST(WriteErrors, FullDiskStopsBeforeTheNextFilesMessage) {
    // The demo's listing fits the buffer; the flush before the next file's
    // message is the first write, and it fails: the run stops there.
    std::string dir = directory_with({{"A.RCP", read_file(demo_path)}, {"B.RCP", Bytes(100, 0)}});
    for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
        SCOPED_TRACE(jobs);
        Ending ending = run_into_full_disk({"*.RCP", jobs}, dir);
        EXPECT_EQ(ending.signal, 0);
        EXPECT_EQ(ending.status, 1);
        EXPECT_EQ(ending.err, write_failure);
    }
}

TEST(WriteErrors, ListingCutShortByAFileSizeLimitIsAFailure) {
    // The output takes the first bytes of a write and refuses the rest: a
    // short write, not a failed one, must still end the run with status 1.
    // The demo's listing goes out in one write, the last one of the run.
    struct Case {
        std::string name;
        Bytes song;
        long limit;
    };
    const std::vector<Case> cases = {
        {"LONG.RCP", long_song(), 100},
        {"LONG.RCP", long_song(), 1000},
        {"LONG.RCP", long_song(), 300000},
        {"DEMO.RCP", read_file(demo_path), 100},
        {"DEMO.RCP", read_file(demo_path), 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + ", limit " + std::to_string(c.limit));
        std::string dir = directory_with({{c.name, c.song}});
        RunResult normal = run_vorn({c.name}, dir);
        ASSERT_EQ(normal.status, 0);
        ASSERT_GT(normal.out.size(), static_cast<std::size_t>(c.limit));
        int out_fd = anonymous_file();
        int err_fd = anonymous_file();
        StartedProgram program = start_vorn({c.name}, dir, out_fd, err_fd, c.limit);
        Ending ending = finish(program, err_fd);
        lseek(out_fd, 0, SEEK_SET);
        std::string written = read_all(out_fd);
        close(out_fd);
        EXPECT_EQ(ending.signal, 0);
        EXPECT_EQ(ending.status, 1);
        EXPECT_EQ(ending.err, write_failure);
        EXPECT_EQ(written, normal.out.substr(0, static_cast<std::size_t>(c.limit)));
    }
}

TEST(WriteErrors, NothingToWriteIsNoFailure) {
    // Runs that write no listing end as they do with a working output.
    std::string dir = directory_with({{"DEMO.RCP", read_file(demo_path)}, {"SHORT.RCP", Bytes(100, 0)}});
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/H"}, {}, {"MISSING.RCP"}, {"SHORT.RCP"}}) {
        SCOPED_TRACE(args.empty() ? std::string("no arguments") : args[0]);
        RunResult normal = run_vorn(args, dir);
        Ending ending = run_into_full_disk(args, dir);
        EXPECT_EQ(ending.signal, 0);
        EXPECT_EQ(ending.status, normal.status);
        EXPECT_EQ(ending.err, normal.err);
        EXPECT_FALSE(normal.err.empty());
        EXPECT_EQ(normal.err.find(write_failure), std::string::npos);
    }
}

TEST(WriteErrors, ReaderThatClosesEarlyEndsTheRunBySigpipeOrAsAWriteError) {
    // As `vorn LONG.RCP | head`: SIGPIPE at its default ends the run quietly,
    // as it ends cat; where it is ignored the closed pipe is a write error.
    std::string dir = directory_with({{"LONG.RCP", long_song()}, {"MORE.RCP", long_song()}});
    for (bool ignored : {false, true}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"LONG.RCP"}, {"/D", "LONG.RCP"}, {"*.RCP", "--jobs=4"}}) {
            SCOPED_TRACE(args[0] + (ignored ? ", SIGPIPE ignored" : ", SIGPIPE at its default"));
            int pipe_fds[2];
            ASSERT_EQ(pipe(pipe_fds), 0);
            int err_fd = anonymous_file();
            ChildSetup setup;
            setup.ignore_sigpipe = ignored;
            StartedProgram program = start_vorn(args, dir, pipe_fds[1], err_fd, setup);
            close(pipe_fds[1]);
            // Read the first lines, as `head` does, then go away.
            std::string head;
            char chunk[256];
            while (head.size() < 200) {
                ssize_t got = read(pipe_fds[0], chunk, sizeof chunk);
                if (got <= 0) break;
                head.append(chunk, static_cast<std::size_t>(got));
            }
            close(pipe_fds[0]);
            Ending ending = finish(program, err_fd);
            EXPECT_EQ(head.rfind("\r\nFILE NAME :LONG.RCP ", 0), 0u);
            EXPECT_EQ(ending.signal, ignored ? 0 : SIGPIPE);
            EXPECT_EQ(ending.status, ignored ? 1 : -1);
            EXPECT_EQ(ending.err, ignored ? write_failure : "");
        }
    }
}

}  // namespace

namespace {

// Reads `fd` to its end slowly, so that the writer finds the pipe full
// again and again.
std::string read_slowly(int fd) {
    usleep(50000);
    std::string text;
    char chunk[4096];
    for (int reads = 1;; ++reads) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(chunk, static_cast<std::size_t>(got));
        if (reads % 16 == 0) usleep(1000);
    }
    return text;
}

}  // namespace

TEST(WriteErrors, NonBlockingPipeIsWaitedOn) {
    // A parent may leave its pipe non-blocking; the program then waits for
    // room and goes on, and the reader gets everything, for either stream in
    // either encoding. 2000 files that cannot be read give more messages
    // than a pipe holds (64 KiB).
    std::string dir = directory_with({{"LONG.RCP", long_song()}});
    std::string songs_dir = directory_with({{"A.RCP", long_song()}, {"B.RCP", long_song()}, {"C.RCP", long_song()}});
    std::string messages_dir = make_temp_dir();
    for (int i = 0; i < 2000; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/SHORT_FILE_OF_ONE_HUNDRED_BYTES_%04i.RCP", i);
        write_file(messages_dir + name, Bytes(100, 0));
    }
    struct Case {
        std::string what;
        bool errors;  // the stream that goes to the pipe
        std::vector<std::string> args;
        std::string cwd;
    };
    const std::vector<Case> cases = {
        {"listing", false, {"LONG.RCP"}, dir},
        {"listing, UTF-8", false, {"--utf8", "LONG.RCP"}, dir},
        {"messages", true, {"*.RCP"}, messages_dir},
        {"messages, UTF-8", true, {"--utf8", "*.RCP"}, messages_dir},
        // Files listed ahead wait in memory while the head one waits for room.
        {"listings of several files, 4 jobs", false, {"*.RCP", "--jobs=4"}, songs_dir},
        {"messages, 4 jobs", true, {"*.RCP", "--jobs=4"}, messages_dir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult normal = run_vorn(c.args, c.cwd);
        ASSERT_EQ(normal.status, 0);
        ASSERT_GT((c.errors ? normal.err : normal.out).size(), 100000u);
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        ASSERT_EQ(fcntl(pipe_fds[1], F_SETFL, fcntl(pipe_fds[1], F_GETFL) | O_NONBLOCK), 0);
        int other_fd = anonymous_file();
        StartedProgram program = c.errors ? start_vorn(c.args, c.cwd, other_fd, pipe_fds[1])
                                          : start_vorn(c.args, c.cwd, pipe_fds[1], other_fd);
        close(pipe_fds[1]);
        std::string piped = read_slowly(pipe_fds[0]);
        close(pipe_fds[0]);
        ProgramEnd end = wait_vorn(program);
        lseek(other_fd, 0, SEEK_SET);
        std::string other = read_all(other_fd);
        close(other_fd);
        EXPECT_EQ(end.signal, 0);
        EXPECT_EQ(end.status, 0);
        EXPECT_TRUE(piped == (c.errors ? normal.err : normal.out)) << piped.size() << " bytes arrived";
        EXPECT_EQ(other, c.errors ? normal.out : normal.err);
    }
}

TEST(WriteErrors, TextThatEndsTheRunUnwrittenIsAFailure) {
    // /H and /? write the usage text to the error output, --help and
    // --version theirs to the standard output.
    struct Case {
        std::string arg;
        bool errors_full;
    };
    for (const Case& c : {Case{"/H", true}, Case{"/?", true}, Case{"-H", true}, Case{"--help", false},
                          Case{"--version", false}}) {
        SCOPED_TRACE(c.arg);
        int full_fd = open("/dev/full", O_WRONLY);
        ASSERT_GE(full_fd, 0);
        int file_fd = anonymous_file();
        StartedProgram program = c.errors_full ? start_vorn({c.arg}, ".", file_fd, full_fd)
                                               : start_vorn({c.arg}, ".", full_fd, file_fd);
        close(full_fd);
        ProgramEnd end = wait_vorn(program);
        close(file_fd);
        EXPECT_EQ(end.signal, 0);
        EXPECT_EQ(end.status, 1);
    }
}

TEST(WriteErrors, TheListingsOwnOutputFileIsNotRead) {
    // `vorn B.RCP >> B.RCP` and `vorn B.RCP 1<> B.RCP`, or the song on
    // standard input (`vorn - < B.RCP >> B.RCP`): the song is the file that
    // the listing goes to. It is not read, and it stays as it was unless a
    // later file's listing goes into it; the run goes on.
    const Bytes song = read_file(demo_path);
    std::string dir = directory_with({{"B.RCP", song}, {"C.RCP", song}});
    const std::string c_listing = run_vorn({"C.RCP"}, dir).out;
    struct Case {
        std::string what;
        int flags;  // how the shell opens the output
        std::vector<std::string> args;
        bool song_on_input = false;  // B.RCP is also standard input
    };
    const std::vector<Case> cases = {
        {">> B.RCP", O_WRONLY | O_APPEND, {"B.RCP"}},
        {"1<> B.RCP", O_RDWR, {"B.RCP"}},
        {">> B.RCP, then C.RCP", O_WRONLY | O_APPEND, {"B.RCP", "C.RCP"}},
        {"1<> B.RCP, then C.RCP", O_RDWR, {"B.RCP", "C.RCP"}},
        {">> B.RCP, both found by the search", O_WRONLY | O_APPEND, {"*.RCP"}},
        {"- < B.RCP >> B.RCP", O_WRONLY | O_APPEND, {"-"}, true},
        {"- < B.RCP 1<> B.RCP", O_RDWR, {"-"}, true},
    };
    const std::string path = dir + "/B.RCP";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path, song);
        // A time long past, so that any write to the file shows.
        const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
        int out_fd = open(path.c_str(), c.flags);
        ASSERT_GE(out_fd, 0);
        int err_fd = anonymous_file();
        ChildSetup setup;
        if (c.song_on_input) setup.input_fd = open(path.c_str(), O_RDONLY);
        StartedProgram program = start_vorn(c.args, dir, out_fd, err_fd, setup);
        close(out_fd);
        if (setup.input_fd >= 0) close(setup.input_fd);
        Ending ending = finish(program, err_fd);
        EXPECT_EQ(ending.signal, 0);
        EXPECT_EQ(ending.status, 0);
        EXPECT_EQ(ending.err, cannot_read(c.song_on_input ? "-" : "B.RCP"));
        const Bytes now = read_file(path);
        const std::string text(now.begin(), now.end());
        const std::string original(song.begin(), song.end());
        if (c.args.size() == 1 && (c.args[0] == "B.RCP" || c.args[0] == "-")) {
            EXPECT_TRUE(now == song);
            struct stat status;
            ASSERT_EQ(stat(path.c_str(), &status), 0);
            EXPECT_EQ(status.st_mtim.tv_sec, past[1].tv_sec);
            EXPECT_EQ(status.st_mtim.tv_nsec, 0);
        } else if (c.flags & O_APPEND) {
            EXPECT_EQ(text, original + c_listing);
        } else {
            // Written from the start of the file, over the song.
            ASSERT_GE(text.size(), c_listing.size());
            EXPECT_EQ(text.substr(0, c_listing.size()), c_listing);
        }
    }
}

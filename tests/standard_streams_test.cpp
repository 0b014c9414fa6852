// The standard streams at the edges of a run: closed when it starts.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "song_builder/rcp_builder.h"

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

std::string show(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += "[" + a + "] ";
    return text;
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
        std::string closed;
        for (int fd : c.closed) closed += std::to_string(fd) + ">&- ";
        SCOPED_TRACE(closed + show(c.args));
        ChildSetup setup;
        setup.closed_fds = c.closed;
        Ended ended = run_program(c.args, dir, setup);
        EXPECT_EQ(ended.signal, 0);
        EXPECT_EQ(ended.status, c.status);
        EXPECT_TRUE(ended.out == c.out) << ended.out.size() << " bytes listed";
        EXPECT_EQ(ended.err, c.err);
    }
}

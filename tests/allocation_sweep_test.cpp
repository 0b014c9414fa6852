// Memory that runs out at any point of a run: a build of the program whose
// n-th allocation fails (that one alone, or every one from it on) lists a
// folder, the largest song, the folder's tree, and the folder in UTF-8 mode, for n = 1, 2, 3,
// ... until a run ends without reaching its n-th allocation. Every run must end cleanly: no signal, and either the
// whole listing as a run with memory enough gives it, or status 1 with the
// memory message. Never status 0 with something lost.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "song_builder/rcp_builder.h"

extern char** environ;

namespace {

const std::string demo_path = std::string(VORN_SOURCE_DIR) + "/examples/DEMO.RCP";

// 36 tracks whose size words are all 65535: the largest body a block can
// have, of notes, a comment, an exclusive and measure ends.
Bytes largest_song() {
    SongBuilder song;
    song.track_count(36);
    for (int k = 0; k < 36; ++k) {
        TrackBuilder& track = song.add_track();
        track.comment_event("a comment of two records");
        track.exclusive(0, 0x10, 0x20, {0x41, 0x10, 0x42, 0x12, 0xF7});
        while (track.body.size() + 8 <= 65535 - 44) {
            if (track.body.size() % 400 == 0)
                track.measure_end();
            else
                track.note(static_cast<std::uint8_t>(30 + track.body.size() % 60), 24, 30, 100);
        }
        track.end();
        track.body.resize(65535 - 44);
    }
    return song.bytes();
}

std::vector<std::string> environment_failing_at(long n, bool from_then_on, const std::string& mark) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    environment.push_back("VORN_FAIL_ALLOCATION=" + std::to_string(n));
    environment.push_back("VORN_FAIL_ALLOCATION_MARK=" + mark);
    if (from_then_on) environment.push_back("VORN_FAIL_ALLOCATION_ON=1");
    return environment;
}

bool exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The memory message as a stream in UTF-8 mode writes it.
const std::string no_memory_utf8 = "\n\xE3\x83\xA1\xE3\x83\xA2\xE3\x83\xAA\xE3\x83\xBC\xE3\x81\x8C"
                                   "\xE8\xB6\xB3\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x80\x82\n";

}  // namespace

TEST(AllocationSweep, EveryFailedAllocationEndsCleanly) {
    std::string dir = make_temp_dir();
    write_file(dir + "/A.RCP", read_file(demo_path));
    write_file(dir + "/B.RCP", Bytes(100, 0));  // cannot be read: a message
    Bytes foreign(2000, 'x');
    write_file(dir + "/C.RCP", foreign);  // a foreign file: another message
    SongBuilder two;
    two.title("two tracks").add_track().note(60, 48, 40, 100).measure_end().end();
    two.add_track().note(64, 48, 40, 100).end();
    write_file(dir + "/D.R36", two.bytes());
    ASSERT_EQ(mkdir((dir + "/songs").c_str(), 0700), 0);
    write_file(dir + "/songs/LARGEST.RCP", largest_song());
    const std::string mark = dir + "/reached";

    struct Sweep {
        std::vector<std::string> args;
        bool from_then_on;
    };
    const std::vector<Sweep> sweeps = {
        {{"*.*"}, false},
        {{"*.*"}, true},
        {{"songs/LARGEST.RCP"}, false},
        {{"--recursive", "*.*"}, false},
        {{"--recursive", "*.*"}, true},
        {{"--utf8", "*.*", "MISSING.RCP"}, false},
        {{"--utf8", "*.*", "MISSING.RCP"}, true},
        {{"--json", "*.*", "MISSING.RCP"}, false},
        {{"--json", "*.*", "MISSING.RCP"}, true},
    };
    for (const auto& [args, from_then_on] : sweeps) {
        SCOPED_TRACE(args[0] + (from_then_on ? ", every allocation from the n-th on" : ", the n-th allocation"));
        RunResult whole = run_vorn(args, dir);
        ASSERT_FALSE(whole.out.empty());
        long n = 1;
        for (;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            unlink(mark.c_str());
            ChildSetup setup;
            setup.program = VORN_FAILING_ALLOCATION_BINARY;
            setup.environment = environment_failing_at(n, from_then_on, mark);
            RunResult failed = run_vorn(args, dir, setup);
            ASSERT_GE(failed.status, 0) << "ended by a signal";
            if (!exists(mark)) {
                // The run made fewer than n allocations: it is the whole run.
                EXPECT_EQ(failed.status, whole.status);
                EXPECT_EQ(failed.out, whole.out);
                EXPECT_EQ(failed.err, whole.err);
                break;
            }
            // An allocation that the program can do without loses nothing.
            bool whole_listing = failed.status == whole.status && failed.out == whole.out && failed.err == whole.err;
            if (!whole_listing) {
                ASSERT_EQ(failed.status, 1);
                // Before the streams are had, the message goes out as code
                // page 932 bytes in every mode.
                ASSERT_TRUE(contains(failed.err, no_memory_message()) ||
                            (args[0] == "--utf8" && contains(failed.err, no_memory_utf8)))
                    << failed.err;
            }
        }
        EXPECT_GT(n, 1);
    }
}

TEST(AllocationSweep, EveryLimitOnTheAddressSpaceEndsCleanly) {
    if (under_sanitizer) GTEST_SKIP() << "the sanitizers need more address space than any limit leaves";
    std::string dir = make_temp_dir();
    write_file(dir + "/A.RCP", read_file(demo_path));
    write_file(dir + "/B.RCP", Bytes(100, 0));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"*.RCP"}, {"--utf8", "*.RCP"}, {"--json", "*.RCP"}}) {
        SCOPED_TRACE(args[0]);
        const RunResult whole = run_vorn(args, dir);
        auto within = [&](long limit) {
            ChildSetup setup;
            setup.address_space_limit = limit;
            return run_vorn(args, dir, setup);
        };
        auto is_whole = [&](const RunResult& run) {
            return run.status == whole.status && run.out == whole.out && run.err == whole.err;
        };
        // The least limit that gives the whole listing, found by halving.
        long enough = 1L << 30;
        ASSERT_TRUE(is_whole(within(enough)));
        long too_little = 0;
        while (enough - too_little > 4096) {
            long middle = too_little + (enough - too_little) / 2;
            (is_whole(within(middle)) ? enough : too_little) = middle;
        }
        // From there down, until the system cannot even start the program
        // (its loader fails with status 127 before the program runs).
        int runs = 0;
        for (long limit = enough - 4096; limit > 0; limit -= 16 * 1024, ++runs) {
            SCOPED_TRACE("limit " + std::to_string(limit));
            RunResult run = within(limit);
            ASSERT_GE(run.status, 0) << "ended by a signal: " << run.err;
            if (run.status == 127) break;
            if (is_whole(run)) continue;
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(contains(run.err, no_memory_message()) || contains(run.err, no_memory_utf8)) << run.err;
        }
        EXPECT_GT(runs, 0);
    }
}

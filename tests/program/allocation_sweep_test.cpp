// Memory that runs out at any point of a run: a build of the program whose
// n-th allocation fails (that one alone, or every one from it on) lists
// folders, a tree, standard input, the largest song, and a folder in UTF-8
// mode and as JSON, for n = 1, 2, 3, ... until a run ends without reaching
// its n-th allocation.
//
// What such a run may write, against a run with memory enough, whose
// listing is its files' listings L1 ... Lm in order:
// - No memory message: nothing was lost. Both streams and the status are
//   the whole run's, byte for byte.
// - The memory message: status 1, and the listing is L1 ... Lk for some
//   k <= m, each Li whole or cut right after the header of one of its
//   tracks (that track's body, or its measure table, could not be had: the
//   rest of that file is not listed, nor the message its rest would give,
//   and the next file follows). When k < m the run ended there: a failure
//   outside a track ends the run, between two files. The other messages are
//   the start of the whole run's, without those of the files cut short.
// - When the n-th allocation alone fails there is one memory message, and a
//   file cut short costs nothing else: every later file and message follows.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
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

// Notes whose tie the few records after them do not settle, so that the
// listing takes memory for the track's tie look-ahead: C 4 is struck again
// ten steps on, inside its gate of 200 (tied); E 4's gate of 12 ends before
// it is struck again (not tied).
Bytes song_of_long_ties() {
    SongBuilder song;
    song.title("long ties");
    TrackBuilder& track = song.add_track();
    track.note(60, 0, 200, 100);
    for (std::uint8_t k = 0; k < 10; ++k) track.note(static_cast<std::uint8_t>(62 + k), 1, 1, 90);
    track.note(60, 1, 20, 100);
    track.measure_end();
    track.note(64, 0, 12, 100);
    for (std::uint8_t k = 0; k < 12; ++k) track.note(static_cast<std::uint8_t>(72 + k), 1, 1, 80);
    track.note(64, 1, 10, 100);
    track.end();
    song.add_track().note(67, 48, 40, 100).end();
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

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
bool starts_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The memory message as a stream in UTF-8 mode writes it.
const std::string no_memory_utf8 = "\n\xE3\x83\xA1\xE3\x83\xA2\xE3\x83\xAA\xE3\x83\xBC\xE3\x81\x8C"
                                   "\xE8\xB6\xB3\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x80\x82\n";
// Its --json object: the text without its line ends.
const std::string no_memory_object = "{\"type\":\"message\",\"kind\":\"memory\",\"text\":\"" +
                                     no_memory_utf8.substr(1, no_memory_utf8.size() - 2) + "\"}\n";

// The error stream without its memory messages, in either form; `removed`
// counts them.
std::string without_memory_messages(std::string text, int& removed) {
    removed = 0;
    for (const std::string& message : {no_memory_message(), no_memory_utf8})
        for (std::size_t at; (at = text.find(message)) != std::string::npos; ++removed)
            text.erase(at, message.size());
    return text;
}

// The JSON Lines without their message objects.
std::string without_message_objects(const std::string& out) {
    std::string kept;
    for (std::size_t at = 0; at < out.size();) {
        std::size_t end = out.find('\n', at);
        end = end == std::string::npos ? out.size() : end + 1;
        if (!starts_with(std::string_view(out).substr(at), "{\"type\":\"message\",")) kept.append(out, at, end - at);
        at = end;
    }
    return kept;
}

// One file's listing, the name it shows for the file, and where in the
// listing a track's header ends.
struct FileListing {
    std::string_view text;
    std::string name;
    std::vector<std::size_t> header_ends;
};

// A whole run's listing split into its files' listings. A listing begins
// with the empty line before its FILE NAME line, or as JSON with its "file"
// object; a track's header ends with the line under its column heading, or
// as JSON with its "track" object.
std::vector<FileListing> file_listings(std::string_view whole, bool json) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < whole.size();) {
        std::size_t end = whole.find('\n', at);
        end = end == std::string_view::npos ? whole.size() : end + 1;
        lines.push_back(whole.substr(at, end - at));
        at = end;
    }
    const std::string_view name_line = json ? "{\"type\":\"file\",\"format\":1,\"name\":\"" : "FILE NAME :";
    std::vector<FileListing> files;
    std::size_t file_start = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::size_t named = json ? k : k + 1;
        std::size_t at = static_cast<std::size_t>(lines[k].data() - whole.data());
        if (named < lines.size() && starts_with(lines[named], name_line)) {
            if (files.empty()) {
                EXPECT_EQ(at, 0u) << "the listing begins with no file";
            }
            // The fixtures' names hold no space and no quote.
            std::string_view name = lines[named].substr(name_line.size());
            files.push_back({whole.substr(at), std::string(name.substr(0, name.find_first_of(" \""))), {}});
            file_start = at;
        }
        bool ends_header = json ? starts_with(lines[k], "{\"type\":\"track\"")
                                : k > 0 && starts_with(lines[k - 1], "MEAS STEP ");
        if (ends_header && !files.empty()) files.back().header_ends.push_back(at + lines[k].size() - file_start);
    }
    for (std::size_t k = 0; k + 1 < files.size(); ++k)
        files[k].text = files[k].text.substr(0, files[k].text.size() - files[k + 1].text.size());
    return files;
}

// How a failed run's listing follows the whole one.
struct Followed {
    bool to_the_end = false;       // every file was reached
    std::vector<std::string> cut;  // the names of the files cut short
    std::string why;               // where it does not follow, when it does not
};

// Whether `out` is the files' listings in order, each whole or cut right
// after a track's header, up to some file or the last.
bool follows_listing(const std::vector<FileListing>& files, std::string_view out, Followed& followed) {
    std::size_t k = 0;
    for (; k < files.size() && !out.empty(); ++k) {
        const FileListing& file = files[k];
        if (starts_with(out, file.text)) {
            out.remove_prefix(file.text.size());
            continue;
        }
        // The one place where the file can have been cut: the latest header
        // end that the output still follows.
        std::size_t cut = 0;
        for (std::size_t end : file.header_ends)
            if (starts_with(out, file.text.substr(0, end))) cut = end;
        if (cut == 0) {
            followed.why = file.name + " is listed otherwise: " + std::string(out.substr(0, 300));
            return false;
        }
        out.remove_prefix(cut);
        followed.cut.push_back(file.name);
    }
    if (!out.empty()) {
        followed.why = "listed after the last file: " + std::string(out.substr(0, 300));
        return false;
    }
    followed.to_the_end = k == files.size();
    return true;
}

// The messages without the one that names `path`: a file cut short gives
// none of those that its rest would have given (a damaged block further on).
std::string without_message_naming(std::string messages, const std::string& path) {
    std::size_t at = messages.find("[" + path + "]");
    if (at == std::string::npos) return messages;
    // A message is an empty line and its text.
    std::size_t start = messages.rfind('\n', at);
    start = start == std::string::npos || start == 0 ? 0 : start - (messages[start - 1] == '\r' ? 1 : 0);
    std::size_t end = messages.find('\n', at);
    messages.erase(start, end == std::string::npos ? std::string::npos : end + 1 - start);
    return messages;
}

}  // namespace

TEST(AllocationSweep, TheSongOfLongTiesHasBoth) {
    // Without the tie look-ahead of its track this song would not test it.
    std::string dir = make_temp_dir();
    write_file(dir + "/E.RCP", song_of_long_ties());
    RunResult run = run_vorn({"E.RCP"}, dir);
    EXPECT_TRUE(contains(run.out, "   1    1 :C 4  60     200*100 \r\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "   2    1 :E 4  64      12 100 \r\n")) << run.out;
}

TEST(AllocationSweep, EveryFailedAllocationListsOnlyWhatIsRight) {
    std::string dir = make_temp_dir();
    write_file(dir + "/A.RCP", read_file(demo_path));
    write_file(dir + "/B.RCP", Bytes(100, 0));  // cannot be read: a message
    Bytes foreign(2000, 'x');
    write_file(dir + "/C.RCP", foreign);  // a foreign file: another message
    SongBuilder two;
    two.title("two tracks").add_track().note(60, 48, 40, 100).measure_end().end();
    two.add_track().note(64, 48, 40, 100).end();
    write_file(dir + "/D.R36", two.bytes());
    write_file(dir + "/E.RCP", song_of_long_ties());
    ASSERT_EQ(mkdir((dir + "/songs").c_str(), 0700), 0);
    write_file(dir + "/songs/LARGEST.RCP", largest_song());
    ASSERT_EQ(mkdir((dir + "/more").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/more/deeper").c_str(), 0700), 0);
    write_file(dir + "/more/F.RCP", two.bytes());
    write_file(dir + "/more/deeper/G.RCP", song_of_long_ties());
    const std::string mark = dir + "/reached";

    struct Sweep {
        std::vector<std::string> args;
        bool from_then_on;
        std::string folder;  // what a message shows before a listed name
        std::string input = "";  // the file on standard input, if any
    };
    const std::vector<Sweep> sweeps = {
        {{"*.*"}, false, ""},
        {{"*.*"}, true, ""},
        {{"songs/LARGEST.RCP"}, false, "songs/"},
        {{"--recursive", "more"}, false, "more/"},
        {{"-", "D.R36"}, false, "", "E.RCP"},
        {{"--utf8", "*.*", "MISSING.RCP"}, false, ""},
        {{"--utf8", "*.*", "MISSING.RCP"}, true, ""},
        {{"--json", "*.*", "MISSING.RCP"}, false, ""},
        {{"--json", "*.*", "MISSING.RCP"}, true, ""},
        {{"--recursive", "*.*"}, false, ""},
        {{"--recursive", "*.*"}, true, ""},
        // Listed on threads: a failure in a file listed ahead is that
        // file's message in its place, and the same rules hold.
        {{"*.*", "--jobs=4"}, false, ""},
        {{"*.*", "--jobs=4"}, true, ""},
        // Two threads: the run's own lists every file, the other writes.
        {{"*.*", "MISSING.RCP", "--jobs=2"}, false, ""},
        {{"--json", "*.*", "MISSING.RCP", "--jobs=4"}, false, ""},
        {{"--recursive", "*.*", "--jobs=4"}, true, ""},
    };
    for (const Sweep& sweep : sweeps) {
        // Named one by one: a lambda may not capture a structured binding
        // under every compiler that builds the tests.
        const std::vector<std::string>& args = sweep.args;
        const std::string& input = sweep.input;
        const bool from_then_on = sweep.from_then_on;
        std::string shown;
        for (const std::string& arg : args) shown += arg + " ";
        SCOPED_TRACE(shown + (from_then_on ? ", every allocation from the n-th on" : ", the n-th allocation"));
        auto run_with = [&](ChildSetup setup) {
            int fd = input.empty() ? -1 : open((dir + "/" + input).c_str(), O_RDONLY);
            setup.input_fd = fd;
            RunResult result = run_vorn(args, dir, setup);
            if (fd >= 0) close(fd);
            return result;
        };
        RunResult whole = run_with(ChildSetup{});
        ASSERT_FALSE(whole.out.empty());
        const bool json = args[0] == "--json";
        // Under --json the messages are objects among the files' objects;
        // what follows the whole run is the listing without them, as the
        // error stream's texts are followed apart.
        auto listing_of = [json](const std::string& out) { return json ? without_message_objects(out) : out; };
        const std::string whole_listing = listing_of(whole.out);
        const std::vector<FileListing> files = file_listings(whole_listing, json);
        ASSERT_FALSE(files.empty());
        long n = 1;
        for (;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            unlink(mark.c_str());
            ChildSetup setup;
            setup.program = VORN_FAILING_ALLOCATION_BINARY;
            setup.environment = environment_failing_at(n, from_then_on, mark);
            RunResult failed = run_with(setup);
            ASSERT_GE(failed.status, 0) << "ended by a signal";
            bool reached = exists(mark);
            int told = 0;
            std::string other_messages = without_memory_messages(failed.err, told);
            if (told == 0) {
                ASSERT_EQ(failed.status, whole.status);
                ASSERT_EQ(failed.out, whole.out);
                ASSERT_EQ(failed.err, whole.err);
            } else {
                ASSERT_EQ(failed.status, 1);
                // Under --json it is also an object, once the run has its listing.
                if (json && !failed.out.empty()) {
                    EXPECT_TRUE(contains(failed.out, no_memory_object)) << failed.out;
                }
                Followed followed;
                ASSERT_TRUE(follows_listing(files, listing_of(failed.out), followed)) << followed.why;
                std::string messages = whole.err;
                for (const std::string& name : followed.cut)
                    messages = without_message_naming(messages, sweep.folder + name);
                ASSERT_TRUE(starts_with(messages, other_messages)) << failed.err;
                if (!from_then_on) {
                    // One failure, one message; one that cost a file's rest
                    // costs nothing more.
                    ASSERT_EQ(told, 1) << failed.err;
                    if (!followed.cut.empty()) {
                        ASSERT_TRUE(followed.to_the_end);
                        ASSERT_EQ(other_messages, messages);
                    }
                }
            }
            // A run that made fewer than n allocations is the whole run.
            if (!reached) {
                EXPECT_EQ(told, 0);
                break;
            }
        }
        EXPECT_GT(n, 1);
    }
}

// --html: a failed allocation ends the run (or a song's tracks) with the
// memory message and status 1, no crash and nothing on standard output;
// where no message is given, the pages are the whole run's, byte for byte.
TEST(AllocationSweep, EveryFailedAllocationLeavesPagesWholeOrTold) {
    std::string dir = make_temp_dir();
    write_file(dir + "/A.RCP", read_file(demo_path));
    write_file(dir + "/B.RCP", Bytes(100, 0));
    write_file(dir + "/E.RCP", song_of_long_ties());
    const std::string mark = dir + "/reached";
    auto page_texts = [&](const std::string& folder) {
        std::string texts;
        for (const char* name : {"index.html", "0001.html", "0002.html"}) {
            if (!exists(folder + "/" + name)) continue;
            Bytes bytes = read_file(folder + "/" + name);
            texts += std::string(name) + ":" + std::string(bytes.begin(), bytes.end());
        }
        return texts;
    };
    RunResult whole = run_vorn({"--html", "whole", "*.*"}, dir);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string whole_pages = page_texts(dir + "/whole");
    for (long n = 1;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        unlink(mark.c_str());
        ChildSetup setup;
        setup.program = VORN_FAILING_ALLOCATION_BINARY;
        setup.environment = environment_failing_at(n, false, mark);
        const std::string folder = "failed" + std::to_string(n);
        RunResult failed = run_vorn({"--html", folder, "*.*"}, dir, setup);
        ASSERT_GE(failed.status, 0) << "ended by a signal";
        EXPECT_EQ(failed.out, "");
        int told = 0;
        without_memory_messages(failed.err, told);
        if (told == 0) {
            ASSERT_EQ(failed.status, whole.status);
            ASSERT_EQ(failed.err, whole.err);
            ASSERT_EQ(page_texts(dir + "/" + folder), whole_pages);
        } else {
            ASSERT_EQ(failed.status, 1);
            ASSERT_EQ(told, 1) << failed.err;
        }
        if (!exists(mark)) break;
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
            // Nothing is listed; under --json the message's object is, where
            // the run has its listing's buffer.
            if (args[0] == "--json" && !run.out.empty()) {
                EXPECT_EQ(run.out, no_memory_object);
            } else {
                EXPECT_EQ(run.out, "");
            }
            EXPECT_TRUE(contains(run.err, no_memory_message()) || contains(run.err, no_memory_utf8)) << run.err;
        }
        EXPECT_GT(runs, 0);
    }
}

TEST(AllocationSweep, MemoryThatRunsOutInAThreadCostsNoByte) {
    // The n-th allocation of the threads other than the run's own fails:
    // a file whose listing has nothing written yet is listed again at the
    // head, on one thread, so every run lists what the whole run lists.
    std::string dir = make_temp_dir();
    write_file(dir + "/A.RCP", read_file(demo_path));
    SongBuilder two;
    two.title("two tracks").add_track().note(60, 48, 40, 100).measure_end().end();
    two.add_track().note(64, 48, 40, 100).end();
    write_file(dir + "/D.R36", two.bytes());
    write_file(dir + "/E.RCP", song_of_long_ties());
    for (int n = 0; n < 16; ++n) write_file(dir + "/S" + std::to_string(n) + ".RCP", song_of_long_ties());
    ASSERT_EQ(mkdir((dir + "/more").c_str(), 0700), 0);
    write_file(dir + "/more/F.RCP", two.bytes());
    write_file(dir + "/more/G.RCP", read_file(demo_path));
    const std::string mark = dir + "/reached";
    // Which files the threads take varies from run to run: a run that did
    // not reach its n-th allocation ends the sweep only when two more runs
    // do not either.
    long failed_runs = 0;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"*.*", "--jobs=4"}, {"--json", "*.*", "--jobs=8"}, {"--recursive", "*.*", "--jobs=8"},
          {"*.*", "more/*", "--jobs=3"}}) {
        SCOPED_TRACE(shown_arguments(args));
        std::vector<std::string> one = args;
        one.back() = "--jobs=1";
        const RunResult whole = run_vorn(one, dir);
        ASSERT_EQ(whole.status, 0) << whole.err;
        int misses = 0;
        for (long n = 1;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            unlink(mark.c_str());
            ChildSetup setup;
            setup.program = VORN_FAILING_ALLOCATION_BINARY;
            setup.environment = environment_failing_at(n, false, mark);
            setup.environment->push_back("VORN_FAIL_ALLOCATION_ELSEWHERE=1");
            const RunResult failed = run_vorn(args, dir, setup);
            ASSERT_EQ(failed.status, whole.status) << failed.err;
            ASSERT_EQ(failed.err, whole.err);
            ASSERT_TRUE(failed.out == whole.out) << failed.out.size() << " bytes";
            if (!exists(mark)) {
                if (++misses == 3) break;
                --n;
                continue;
            }
            misses = 0;
            ++failed_runs;
        }
    }
    EXPECT_GT(failed_runs, 20);
}


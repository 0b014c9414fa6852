// Files listed on several threads: both streams, their interleaving in one
// file (`2>&1`) and the exit status are the one-thread run's, for folders,
// trees, damaged songs and missing arguments, in every output mode.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "fixture/folder_tree.h"
#include "fixture/walk_harness.h"
#include "driver/list_on_threads.h"
#include "song_builder/rcp_builder.h"

extern char** environ;

namespace {

const std::string demo_path = std::string(VORN_SOURCE_DIR) + "/examples/DEMO.RCP";

// Both streams apart, and both into one file.
struct Ran {
    RunResult apart;
    std::string together;
    int together_status = -1;
};

Ran run_both_ways(const std::vector<std::string>& args, const std::string& cwd) {
    Ran ran;
    ran.apart = run_vorn(args, cwd);
    int fd = anonymous_file();
    ProgramEnd end = wait_vorn(start_vorn(args, cwd, fd, fd));
    lseek(fd, 0, SEEK_SET);
    ran.together = read_all(fd);
    close(fd);
    ran.together_status = end.status;
    return ran;
}

// `args` on 2, 3 and 8 threads: both streams apart and together, and the
// statuses, are those of `alone`, the run of `args` on one thread.
void expect_as_on_one_thread(const std::vector<std::string>& args, const std::string& dir, const Ran& alone) {
    for (const char* jobs : {"--jobs=2", "--jobs=3", "--jobs=8"}) {
        SCOPED_TRACE(jobs);
        std::vector<std::string> several = args;
        several.push_back(jobs);
        const Ran ran = run_both_ways(several, dir);
        EXPECT_EQ(ran.apart.status, alone.apart.status);
        EXPECT_EQ(ran.together_status, alone.together_status);
        EXPECT_TRUE(ran.apart.out == alone.apart.out) << ran.apart.out.size() << " bytes";
        EXPECT_EQ(ran.apart.err, alone.apart.err);
        EXPECT_TRUE(ran.together == alone.together) << ran.together.size() << " bytes";
    }
}

// A song whose listing fills several buffers of a thread's stream.
Bytes long_song(int tracks) {
    SongBuilder song;
    song.title("long");
    for (int k = 0; k < tracks; ++k) {
        TrackBuilder& track = song.add_track();
        for (int i = 0; i < 1500; ++i) {
            track.note(static_cast<std::uint8_t>(40 + i % 40), 12, 10, 90);
            if (i % 16 == 15) track.measure_end();
        }
        track.end();
    }
    return song.bytes();
}

Bytes small_song(int n) {
    SongBuilder song;
    song.title("song " + std::to_string(n));
    song.add_track().note(static_cast<std::uint8_t>(48 + n), 24, 20, 100).measure_end().end();
    return song.bytes();
}

// A song cut inside its second track's body: listed up to there, then its message.
Bytes cut_song() {
    Bytes bytes = long_song(2);
    bytes.resize(bytes.size() - 3000);
    return bytes;
}

// songs/: good, damaged and foreign files, one long listing, a folder
// below with more of them; an unreadable folder where the user cannot read
// every folder.
std::string song_tree() {
    std::string dir = make_temp_dir();
    const std::string songs = dir + "/songs";
    mkdir(songs.c_str(), 0755);
    mkdir((songs + "/sub").c_str(), 0755);
    mkdir((songs + "/sub/deeper").c_str(), 0755);
    write_file(songs + "/A.RCP", read_file(demo_path));
    write_file(songs + "/B.RCP", Bytes(100, 0));
    write_file(songs + "/C.RCP", Bytes(2000, 'x'));
    write_file(songs + "/D.R36", long_song(3));
    write_file(songs + "/E.RCP", cut_song());
    for (int n = 0; n < 12; ++n) write_file(songs + "/S" + std::to_string(10 + n) + ".RCP", small_song(n));
    write_file(songs + "/sub/F.RCP", small_song(20));
    write_file(songs + "/sub/G.RCP", Bytes(40, 0));
    write_file(songs + "/sub/deeper/H.RCP", long_song(1));
    if (geteuid() != 0) {
        mkdir((songs + "/shut").c_str(), 0755);
        write_file(songs + "/shut/I.RCP", small_song(30));
        chmod((songs + "/shut").c_str(), 0);
    }
    return dir;
}

TEST(ListOnThreads, BothStreamsAndTheirOrderAreTheOneThreadRuns) {
    const std::string dir = song_tree();
    struct Case {
        std::vector<std::string> args;
        int status;  // the one-thread run's
    };
    // Messages of the run's own thread enough to fill the order of files
    // while the files before them still wait to be listed.
    std::vector<std::string> many_missing = {"songs/*"};
    for (int n = 0; n < 200; ++n) many_missing.push_back(std::to_string(n).append(".RCP"));
    many_missing.push_back("songs/S1*");
    const std::vector<Case> cases = {
        {{"songs/*"}, 0},
        {{"songs/A.RCP", "MISSING.RCP", "songs/", "NONE*.RCP", "songs/B.RCP", "songs/D.R36"}, 1},
        {{"--recursive", "songs/sub"}, 0},
        {{"--recursive", "songs/*.RCP", "missing/"}, 1},
        {many_missing, 1},
    };
    const std::vector<std::vector<std::string>> modes = {{}, {"/D"}, {"--utf8"}, {"--json"}};
    for (const Case& c : cases) {
        for (const std::vector<std::string>& mode : modes) {
            std::vector<std::string> args = mode;
            args.insert(args.end(), c.args.begin(), c.args.end());
            std::string shown;
            for (const std::string& arg : args) shown += arg + " ";
            std::vector<std::string> one = args;
            one.push_back("--jobs=1");
            const Ran alone = run_both_ways(one, dir);
            SCOPED_TRACE(shown);
            ASSERT_EQ(alone.apart.status, c.status) << alone.apart.err;
            ASSERT_EQ(alone.together_status, c.status);
            ASSERT_FALSE(alone.apart.out.empty());
            expect_as_on_one_thread(args, dir, alone);
        }
    }
}

// A song large enough to be listed in pieces, a track block a piece: `tracks`
// tracks of `notes` notes each, the fifth holding its end alone; a count
// byte of 0 stands for 18 blocks.
Bytes large_song(int tracks, int notes, std::uint8_t count) {
    SongBuilder song;
    song.title("large").track_count(count);
    for (int k = 0; k < tracks; ++k) {
        TrackBuilder& track = song.add_track();
        track.track_number = static_cast<std::uint8_t>(k + 1);
        for (int i = 0; k != 4 && i < notes; ++i) {
            track.note(static_cast<std::uint8_t>(30 + (i * 7 + k) % 60), static_cast<std::uint8_t>(6 + i % 5), 5,
                       static_cast<std::uint8_t>(60 + i % 60));
            if (i % 24 == 23) track.measure_end();
        }
        track.end();
    }
    return song.bytes();
}

TEST(ListOnThreads, LargeSongsListedInPiecesAreListedAsOnOneThread) {
    // Each track block of a large song is a piece of its own; a damaged
    // block ends the song where the one-thread run ends it, its message in
    // the same place, and nothing of the blocks after it is written.
    const std::string dir = make_temp_dir();
    mkdir((dir + "/big").c_str(), 0755);
    const Bytes whole = large_song(20, 3500, 20);
    ASSERT_GT(whole.size(), 256u * 1024);
    const std::size_t block = 44 + 4 * 3500 + 4 * (3500 / 24) + 4;
    const std::size_t seventh = 1414 + 6 * block - 4 * 3500 - 4 * (3500 / 24);
    Bytes cut_in_body = whole;
    cut_in_body.resize(1414 + 11 * block + 5000);
    Bytes cut_in_header = whole;
    cut_in_header.resize(seventh + 6 * block + 20);
    Bytes foreign = whole;
    foreign[0] = 'X';
    SongBuilder bad_size_song;
    bad_size_song.track_count(20);
    for (int k = 0; k < 20; ++k) {
        TrackBuilder& track = bad_size_song.add_track();
        for (int i = 0; i < 3500; ++i) track.note(60, 4, 2, 90);
        track.end();
        if (k == 9) track.size_override = 10;
    }
    write_file(dir + "/big/A.RCP", whole);
    write_file(dir + "/big/B.RCP", large_song(10, 7000, 0));  // 18 blocks expected, 10 there
    write_file(dir + "/big/C.RCP", cut_in_body);
    write_file(dir + "/big/D.RCP", cut_in_header);
    write_file(dir + "/big/E.RCP", foreign);
    write_file(dir + "/big/F.RCP", bad_size_song.bytes());
    write_file(dir + "/big/S1.RCP", small_song(1));
    write_file(dir + "/big/S2.RCP", cut_song());
    const std::vector<std::vector<std::string>> runs = {
        {"big/A.RCP"},
        {"big/B.RCP"},
        {"big/C.RCP"},
        {"big/*"},
        {"big/D.RCP", "MISSING.RCP", "big/S1.RCP", "big/F.RCP", "big/E.RCP", "big/S2.RCP", "big/A.RCP"},
        {"--recursive", "big"},
    };
    for (const std::vector<std::string>& args : runs) {
        for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {"/D"}, {"--json"}}) {
            std::vector<std::string> with_mode = mode;
            with_mode.insert(with_mode.end(), args.begin(), args.end());
            SCOPED_TRACE(shown_arguments(with_mode));
            std::vector<std::string> one = with_mode;
            one.push_back("--jobs=1");
            const Ran alone = run_both_ways(one, dir);
            ASSERT_FALSE(alone.apart.out.empty());
            expect_as_on_one_thread(with_mode, dir, alone);
        }
    }
    // The damaged songs give their messages where the one-thread run does.
    const Ran lone = run_both_ways({"big/C.RCP", "big/B.RCP", "big/F.RCP", "--jobs=1"}, dir);
    EXPECT_NE(lone.apart.err.find(cannot_read("big/C.RCP")), std::string::npos);
    EXPECT_NE(lone.apart.err.find(cannot_read("big/B.RCP")), std::string::npos);
    EXPECT_NE(lone.apart.err.find(cannot_read("big/F.RCP")), std::string::npos);
}

TEST(ListOnThreads, MessagesStandWhereTheOneThreadRunGivesThem) {
    // Into one file the messages fall between the listings: the not-found of
    // an argument after the song before it, a damaged song's after its
    // listing so far, and before what follows.
    const std::string dir = song_tree();
    const Ran ran = run_both_ways({"songs/E.RCP", "MISSING.RCP", "songs/A.RCP", "--jobs=4"}, dir);
    const std::string& both = ran.together;
    const std::size_t e_listed = both.find("\r\nFILE NAME :E.RCP");
    const std::size_t e_message = both.find(cannot_read("songs/E.RCP"));
    const std::size_t missing = both.find(not_found("MISSING.RCP"));
    const std::size_t a_listed = both.find("\r\nFILE NAME :A.RCP");
    ASSERT_NE(e_message, std::string::npos) << both.substr(0, 300);
    ASSERT_NE(missing, std::string::npos);
    EXPECT_EQ(e_listed, 0u);
    EXPECT_LT(e_listed, e_message);
    EXPECT_EQ(missing, e_message + cannot_read("songs/E.RCP").size());
    EXPECT_EQ(a_listed, missing + not_found("MISSING.RCP").size());
    EXPECT_EQ(ran.together_status, 1);
}

TEST(ListOnThreads, FewDescriptorsLoseNoSong) {
    // The listers hold a song each, and the walk its folders: together they
    // hold descriptors that the one-thread run never holds at once.
    const std::string dir = make_temp_dir();
    const std::string top = dir + "/t";
    mkdir(top.c_str(), 0755);
    mkdir((top + "/sub").c_str(), 0755);
    for (int n = 0; n < 30; ++n) {
        write_file(top + "/S" + std::to_string(10 + n) + ".RCP", small_song(n));
        write_file(top + "/sub/T" + std::to_string(10 + n) + ".RCP", small_song(n));
    }
    for (long limit : {12L, 16L, 24L, 40L}) {
        SCOPED_TRACE(limit);
        ChildSetup setup;
        setup.descriptor_limit = limit;
        const RunResult alone = run_vorn({"--jobs=1", "--recursive", "t"}, dir, setup);
        ASSERT_EQ(alone.status, 0) << alone.err;
        ASSERT_EQ(listed_names(alone.out).size(), 60u);
        for (const char* jobs : {"--jobs=4", "--jobs=8"}) {
            SCOPED_TRACE(jobs);
            const RunResult ran = run_vorn({jobs, "--recursive", "t"}, dir, setup);
            EXPECT_EQ(ran.status, 0);
            EXPECT_EQ(ran.err, alone.err);
            EXPECT_TRUE(ran.out == alone.out) << ran.out.size() << " bytes";
        }
    }
}

TEST(ListOnThreads, AFailingOutputEndsARunWhoseMessagesWaitForRoom) {
    // Listings larger than the pool together, and a not-found message of
    // the walk after each song: when the listing cannot be written, every
    // slot is over, the message's too, and the run ends with status 1.
    const std::string dir = make_temp_dir();
    std::vector<std::string> args;
    const Bytes song = long_song(8);
    for (int n = 0; n < 40; ++n) {
        const std::string number = std::to_string(10 + n);
        write_file(dir + "/L" + number + ".RCP", song);
        args.push_back(dir + "/L" + number + ".RCP");
        args.push_back(dir + "/MISSING" + number + ".RCP");
    }
    for (const char* jobs : {"--jobs=2", "--jobs=4", "--jobs=8"}) {
        SCOPED_TRACE(jobs);
        std::vector<std::string> run_args = args;
        run_args.push_back(jobs);
        const int full_fd = open("/dev/full", O_WRONLY);
        ASSERT_GE(full_fd, 0);
        const int err_fd = anonymous_file();
        const ProgramEnd end = wait_vorn(start_vorn(run_args, dir, full_fd, err_fd));
        close(full_fd);
        lseek(err_fd, 0, SEEK_SET);
        const std::string told = read_all(err_fd);
        close(err_fd);
        EXPECT_EQ(end.status, 1);
        EXPECT_TRUE(told.find("MISSING49.RCP") == std::string::npos) << told;
    }
}

TEST(ListOnThreads, PagesAreWrittenAsOnOneThread) {
    // The pages are made on the threads, and numbered in the order of the
    // files: several jobs give the same folder of pages, the same messages
    // in the same places and the same status as one. A folder that holds a
    // foreign file of a page's name ends the run at that page, as one
    // thread ends it.
    const std::string dir = song_tree();
    write_file(dir + "/songs/L.RCP", large_song(20, 3500, 20));
    std::vector<std::string> songs = {"songs/A.RCP", "songs/B.RCP", "MISSING.RCP", "songs/D.R36", "songs/L.RCP",
                                      "songs/E.RCP", "songs/S10.RCP", "songs/C.RCP", "songs/S11.RCP"};
    std::vector<std::string> many = {"songs/*", "NONE*.RCP", "--recursive", "songs/sub"};
    for (const std::vector<std::string>& args : {songs, many}) {
        for (bool foreign : {false, true}) {
            SCOPED_TRACE(shown_arguments(args) + (foreign ? ", a foreign 0003.html" : ""));
            // The same folder each time, as the messages name it.
            const std::string folder = dir + "/pages";
            auto run_into_pages = [&](const char* jobs) {
                std::filesystem::remove_all(folder);
                if (foreign) {
                    mkdir(folder.c_str(), 0755);
                    write_file(folder + "/0003.html", Bytes(10, 'x'));
                }
                std::vector<std::string> with_jobs = {"--html", "pages", jobs};
                with_jobs.insert(with_jobs.end(), args.begin(), args.end());
                return run_both_ways(with_jobs, dir);
            };
            const Ran alone = run_into_pages("--jobs=1");
            const auto made = tree_of(folder);
            EXPECT_EQ(alone.apart.status, 1);
            // Refused at its third page, a run ends before its last message.
            EXPECT_EQ(alone.apart.err.find(not_found(args == songs ? "MISSING.RCP" : "NONE*.RCP")) ==
                          std::string::npos,
                      foreign && args != songs);
            ASSERT_GT(made.size(), foreign ? 0u : 5u);
            for (const char* jobs : {"--jobs=2", "--jobs=4", "--jobs=8"}) {
                SCOPED_TRACE(jobs);
                const Ran ran = run_into_pages(jobs);
                EXPECT_EQ(ran.apart.status, alone.apart.status);
                EXPECT_EQ(ran.apart.out, alone.apart.out);
                EXPECT_EQ(ran.apart.err, alone.apart.err);
                EXPECT_EQ(ran.together, alone.together);
                EXPECT_TRUE(tree_of(folder) == made);
            }
        }
    }
}

// A tree of small songs in folders of `per_folder`, as an archive is kept.
std::string archive_tree(int songs, int per_folder) {
    const std::string dir = make_temp_dir();
    mkdir((dir + "/t").c_str(), 0755);
    for (int n = 0; n < songs; ++n) {
        const std::string folder = dir + "/t/d" + std::to_string(n / per_folder);
        mkdir(folder.c_str(), 0755);
        write_file(folder + "/S" + std::to_string(1000 + n) + ".RCP", small_song(n % 40));
    }
    return dir;
}

TEST(ListOnThreads, DescriptorsLeftOpenByTheParentLoseNoSong) {
    // The limit counts the descriptors that the program was started with:
    // 27 of 40 leave it ten, fewer than the threads would hold.
    const std::string dir = archive_tree(340, 40);
    struct Case {
        long limit;
        int inherited;
    };
    for (const Case c : {Case{40, 27}, Case{36, 27}, Case{20, 0}, Case{24, 8}}) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + ", " + std::to_string(c.inherited) + " left open");
        ChildSetup setup;
        setup.descriptor_limit = c.limit;
        setup.inherited_descriptors = c.inherited;
        const RunResult alone = run_vorn({"--jobs=1", "--recursive", "t"}, dir, setup);
        ASSERT_EQ(alone.status, 0) << alone.err;
        ASSERT_EQ(listed_names(alone.out).size(), 340u);
        for (int run = 0; run < 4; ++run) {
            for (const char* jobs : {"--jobs=2", "--jobs=8", "--jobs=16"}) {
                SCOPED_TRACE(jobs);
                const RunResult ran = run_vorn({jobs, "--recursive", "t"}, dir, setup);
                ASSERT_EQ(ran.status, 0);
                ASSERT_EQ(ran.err, alone.err);
                ASSERT_TRUE(ran.out == alone.out) << ran.out.size() << " bytes";
            }
        }
    }
}

TEST(ListOnThreads, EveryMemoryLimitThatListsOnOneThreadListsOnSeveral) {
    if (under_sanitizer) GTEST_SKIP() << "the sanitizers need more address space than any limit leaves";
    // Threads are taken, with their pool, buffers and stacks, only where the
    // run keeps room enough beside them for what one thread needs: here the
    // search of a folder of many songs.
    const std::string dir = archive_tree(2500, 2500);
    int whole_runs = 0;
    for (long megabytes = 9; megabytes <= 40; ++megabytes) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        ChildSetup setup;
        setup.address_space_limit = megabytes << 20;
        const RunResult alone = run_vorn({"--jobs=1", "t/d0/"}, dir, setup);
        // Each song of one track gives its message of the blocks it lacks.
        if (alone.status != 0 || listed_names(alone.out).size() != 2500) continue;
        ++whole_runs;
        for (const char* jobs : {"--jobs=2", "--jobs=3", "--jobs=8"}) {
            SCOPED_TRACE(jobs);
            const RunResult ran = run_vorn({jobs, "t/d0/"}, dir, setup);
            EXPECT_EQ(ran.status, 0) << ran.err;
            EXPECT_EQ(ran.err, alone.err);
            EXPECT_TRUE(ran.out == alone.out) << ran.out.size() << " bytes";
        }
    }
    EXPECT_GT(whole_runs, 20);
}

TEST(ListOnThreads, TheDefaultIsTheProcessorsItMayUseAtMostEight) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    for (int processors : {2, 4, 12}) {
        SCOPED_TRACE(std::to_string(processors) + " processors");
        if (CPU_COUNT(&all) < processors) {
            std::cout << "skipped: the process may use " << CPU_COUNT(&all) << " processors\n";
            continue;
        }
        // Set in a child, as taskset sets it, so that the tests keep theirs.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            cpu_set_t some;
            CPU_ZERO(&some);
            int taken = 0;
            for (int cpu = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu)
                if (CPU_ISSET(cpu, &all)) {
                    CPU_SET(cpu, &some);
                    ++taken;
                }
            if (sched_setaffinity(0, sizeof some, &some) != 0) _exit(100);
            _exit(default_jobs());
        }
        int wait_status = 0;
        waitpid(pid, &wait_status, 0);
        ASSERT_TRUE(WIFEXITED(wait_status));
        EXPECT_EQ(WEXITSTATUS(wait_status), processors < 8 ? processors : 8);
    }
}

TEST(ListOnThreads, ThreadsThatCannotBeStartedLeaveTheSameListing) {
    // The n-th thread that the run starts cannot be had, or none from it on:
    // the run lists on those it has, down to its own alone.
    const std::string dir = song_tree();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"songs/*", "MISSING.RCP"}, {"--json", "--recursive", "songs"}}) {
        SCOPED_TRACE(shown_arguments(args));
        std::vector<std::string> one = args;
        one.push_back("--jobs=1");
        const Ran alone = run_both_ways(one, dir);
        std::vector<std::string> several = args;
        several.push_back("--jobs=8");
        // --jobs 8 starts seven listers; the run's own thread writes.
        for (int n = 1; n <= 8; ++n) {
            for (bool from_then_on : {false, true}) {
                SCOPED_TRACE("thread " + std::to_string(n) + (from_then_on ? " and every later one" : ""));
                ChildSetup setup;
                setup.program = VORN_FAILING_ALLOCATION_BINARY;
                std::vector<std::string> environment;
                for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
                environment.push_back("VORN_FAIL_THREAD_START=" + std::to_string(n));
                if (from_then_on) environment.push_back("VORN_FAIL_THREAD_START_ON=1");
                setup.environment = environment;
                const RunResult ran = run_vorn(several, dir, setup);
                EXPECT_EQ(ran.status, alone.apart.status);
                EXPECT_EQ(ran.err, alone.apart.err);
                EXPECT_TRUE(ran.out == alone.apart.out) << ran.out.size() << " bytes";
            }
        }
    }
}

}  // namespace


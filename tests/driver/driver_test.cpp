// The program as a whole, run as a separate process in a directory of its
// own: the command line, the directory search, the per-file checks, the walk
// over the track blocks, the messages and the exit status.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "fixture/walk_harness.h"
#include "song_builder/rcp_builder.h"

namespace {

// ---- Song files.

// Block k: a stored track number k, the comment "BLOCK k" and k notes in one
// measure, so that every block has a size of its own.
TrackBuilder block(int k) {
    // The growing size matters to the tests that select a block: a seek that is off by one block's
    // length lands at a wrong place instead of on an identical block. Block 3 has three notes,
    // block 4 has four.
    TrackBuilder track;
    track.track_number = static_cast<std::uint8_t>(k);
    track.comment = "BLOCK " + std::to_string(k);
    for (int i = 0; i < k; ++i) track.note(60, 12, 10, 100);
    track.measure_end().end();
    return track;
}

// A song of `blocks` blocks whose header says `count_byte` blocks.
SongBuilder song(int blocks, std::uint8_t count_byte) {
    SongBuilder s;
    // The count is set apart from the blocks pushed below and may disagree with them. song(5, 3)
    // holds more than it says, and song(1, 0) holds one block while its zero stands for 18.
    s.track_count(count_byte);
    for (int k = 1; k <= blocks; ++k) s.tracks.push_back(block(k));
    return s;
}

// A well-formed song of one block.
Bytes small_song() { return song(1, 1).bytes(); }

Bytes cut(Bytes bytes, std::size_t size) {
    // resize() also grows a vector, filling with zero bytes, so the size passed must not exceed
    // the file's own if a shortened file is wanted.
    bytes.resize(size);
    return bytes;
}

Bytes append(Bytes bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

Bytes first_bytes(const Bytes& bytes, std::size_t count) {
    // The count must not exceed the size, because there is no check and the range would run past
    // the end. Callers here take 20 or 30 bytes of a block whose header alone is 44.
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// A fresh directory for one case, removed with everything in it at the end.
struct ScratchDir {
    // The directory is made by this initializer, so an object never exists without one, and a
    // failing make_temp_dir() that throws leaves nothing to clean up.
    std::string path = make_temp_dir();
    ScratchDir() = default;
    // Copying is barred because both copies would hold the same path, and the first one destroyed
    // would delete the directory under the other.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        std::error_code ignored;
        // The overload with an error code is used because a destructor must not let a filesystem
        // error escape as an exception. A directory that cannot be removed is left behind and does
        // not fail the case.
        std::filesystem::remove_all(path, ignored);
    }
};

std::string in(const std::string& dir, const std::string& name) { return dir + "/" + name; }

void put(const std::string& dir, const std::string& name, const Bytes& bytes) {
    write_file(in(dir, name), bytes);
}

void make_dir(const std::string& path) {
    // create_directory() returns false when the directory is already there, so a name used twice
    // throws here too. Other failures throw from the call itself.
    if (!std::filesystem::create_directory(path)) throw std::runtime_error("mkdir " + path);
}

// ---- Reading the listing.

std::size_t count_of(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    // The search resumes one byte after each match, not after its end, so overlapping matches
    // count separately: "aa" is found twice in "aaa".
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// The block positions of the full track header blocks, in order; each line must be whole.
std::vector<int> truck_numbers(const std::string& listing) {
    const std::string head = "=======  Truck No.";
    std::vector<int> numbers;
    for (const std::string& line : split_crlf(listing)) {
        // compare() clamps the length on a line shorter than the head, so short and empty lines
        // are passed over without a range error.
        if (line.compare(0, head.size(), head) != 0) continue;
        // The number is right-aligned in three columns, and atoi() skips the leading blanks: "  5"
        // gives 5.
        int number = std::atoi(line.substr(head.size(), 3).c_str());
        char expected[64];
        std::snprintf(expected, sizeof expected, "=======  Truck No.%3i  ======= ", number);
        // The line is rebuilt from the number just read and compared whole, so wrong padding or a
        // lost trailing space is reported. The check is not fatal: the number is still collected
        // and the caller's comparison goes on.
        EXPECT_EQ(line, expected);
        numbers.push_back(number);
    }
    return numbers;
}

// The block positions of the compact track headers (/M), in order.
std::vector<int> compact_numbers(const std::string& listing) {
    // Under this head the number takes two columns, against three in the full header. The rest of
    // the line is not checked.
    const std::string head = "======== TR. ";
    std::vector<int> numbers;
    for (const std::string& line : split_crlf(listing))
        if (line.compare(0, head.size(), head) == 0)
            numbers.push_back(std::atoi(line.substr(head.size(), 2).c_str()));
    return numbers;
}

std::size_t walked_tracks(const std::string& listing) {
    // This counts the closing line of each track, so a track whose header was written but whose
    // events were not listed is left out. That is why it can be lower than the number of headers.
    return count_of(listing, ";***  Truck End  ***");
}

std::vector<int> one_to(int last) {
    std::vector<int> numbers;
    for (int k = 1; k <= last; ++k) numbers.push_back(k);
    return numbers;
}

// Every line feed of a DOS text stream comes with its carriage return.
void expect_crlf_only(const std::string& text, const std::string& which) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        // The i > 0 test comes first so that a line feed at byte 0 fails cleanly instead of
        // reading before the text. ASSERT leaves this helper at the first bare line feed but not
        // the calling test, so a broken stream gives one report and not one for each line.
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << which << ": bare line feed at byte " << i;
    }
}

void expect_dos_streams(const RunResult& run) {
    expect_crlf_only(run.out, "listing");
    expect_crlf_only(run.err, "errors");
}

// Runs the program with its listing and its messages going to one file, as
// "2>&1" does, and returns what arrived there.
std::string run_merged(const std::vector<std::string>& args, const std::string& cwd) {
    int fd = anonymous_file();
    // Both streams get the same descriptor, so the text lands in the order in which the program
    // wrote it out. The exit status is dropped here; callers that need it make a separate run.
    wait_vorn(start_vorn(args, cwd, fd, fd));
    // Writing moved the file's position to the end, so without this seek the read would start
    // after the text and return nothing.
    lseek(fd, 0, SEEK_SET);
    std::string text = read_all(fd);
    close(fd);
    return text;
}

}  // namespace

// ---- The command line.

TEST(Program, NoFileArgumentGivesMessageUsageAndStatusOne) {
    ScratchDir dir_scratch;
    const std::string& dir = dir_scratch.path;
    // A song that could be listed is present, so the failure comes from the missing argument and
    // not from an empty directory.
    put(dir, "SONG.RCP", small_song());
    // Anything that begins with "/" or "-" counts as a switch, even an unknown one, a bare "/" or
    // "-SONG.RCP". None of these is taken as a file name.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"/T5"}, {"/S", "-D", "/M3-5"}, {"/X"}, {"/"}, {"/-"}, {"-SONG.RCP"}, {"/Z", "-t", "/m"},
    };
    for (const std::vector<std::string>& args : cases) {
        RunResult run = run_vorn(args, dir);
        EXPECT_EQ(run.status, 1) << shown_arguments(args);
        EXPECT_EQ(run.out, "") << shown_arguments(args);
        EXPECT_EQ(run.err, no_file_message() + usage_text()) << shown_arguments(args);
    }
}

// No program is run here. The expected text of the fixture is itself checked, because the other
// cases compare the program's messages against usage_text() and a gap mistyped there would mislead
// them all.
TEST(Program, UsageTextLayout) {
    // The lines as the program's help shows them, checked where the gaps are.
    std::vector<std::string> lines = split_crlf(usage_text());
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[10], "");
    // This is one character of two bytes in Shift-JIS. It looks much like ordinary blanks in an
    // editor, so the lines below count it by its bytes.
    const std::string space = "\x81\x40";  // ideographic space
    EXPECT_EQ(count_of(lines[1], space), 2u);
    EXPECT_EQ(count_of(lines[3], space), 4u);
    EXPECT_EQ(count_of(lines[5], space), 2u);
    EXPECT_EQ(count_of(lines[6], space), 3u);
    EXPECT_EQ(count_of(lines[7], space), 8u);
    EXPECT_EQ(count_of(lines[8], space), 8u);
    EXPECT_EQ(count_of(lines[9], space), 6u);
    EXPECT_NE(lines[5].find("\x82\x50\x81\x60\x82\x52\x82\x55"), std::string::npos);  // １～３６
    EXPECT_NE(lines[6].find("\x82\x50\x81\x7c\x82\x8e"), std::string::npos);          // １－ｎ
    EXPECT_NE(lines[7].find("\x82\x72\x81\x7c\x82\x6c"), std::string::npos);          // Ｓ－Ｍ
}

TEST(Program, HelpSwitchAnywhereGivesUsageAloneAndStatusZero) {
    ScratchDir dir_scratch;
    const std::string& dir = dir_scratch.path;
    put(dir, "SONG.RCP", small_song());
    // Help wins over everything else on the line, in either letter case and with either switch
    // sign. Only the first letter decides, as "/Help" shows, and "MISSING.RCP" beside "/?" gives
    // neither its not-found message nor status 1.
    const std::vector<std::vector<std::string>> cases = {
        {"/H"},
        {"/h"},
        {"/Help"},
        {"-H"},
        {"/?"},
        {"-?"},
        {"SONG.RCP", "/H"},
        {"/H", "SONG.RCP"},
        {"SONG", "/T1", "-?"},
        {"MISSING.RCP", "/?"},
        {"/S", "/D", "/h", "/T2"},
    };
    for (const std::vector<std::string>& args : cases) {
        RunResult run = run_vorn(args, dir);
        EXPECT_EQ(run.status, 0) << shown_arguments(args);
        EXPECT_EQ(run.out, "") << shown_arguments(args);
        EXPECT_EQ(run.err, usage_text()) << shown_arguments(args);
    }
}

TEST(Program, EveryFileArgumentIsListedInTurn) {
    ScratchDir dir_scratch;
    const std::string& dir = dir_scratch.path;
    put(dir, "SONG.RCP", small_song());
    put(dir, "OTHER.RCP", small_song());
    // As the shell gives an unquoted *.RCP: every name, in its order.
    RunResult run = run_vorn({"SONG.RCP", "OTHER.RCP", "SONG.RCP"}, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The name given twice is listed twice, so arguments are neither merged nor sorted.
    EXPECT_EQ(listed_names(run.out), (std::vector<std::string>{"SONG.RCP", "OTHER.RCP", "SONG.RCP"}));

    // The switches hold for every file argument, wherever they stand.
    RunResult switched = run_vorn({"SONG.RCP", "/T1", "OTHER.RCP"}, dir);
    // The switch stands between the two names, yet the output must equal two single runs joined
    // together, one with the switch before its file and one with it after.
    EXPECT_EQ(switched.out, run_vorn({"/T1", "SONG.RCP"}, dir).out + run_vorn({"OTHER.RCP", "/T1"}, dir).out);

    // One that finds nothing has its message, the others are still listed,
    // and the status says that one failed.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"MISSING.RCP", "SONG.RCP"},
                                                 std::vector<std::string>{"SONG.RCP", "MISSING.RCP"}}) {
        run = run_vorn(args, dir);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, not_found("MISSING.RCP"));
        EXPECT_EQ(listed_names(run.out), std::vector<std::string>{"SONG.RCP"});
    }
    run = run_vorn({"NONE", "MISSING.RCP"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // Each message shows the pattern that was searched for: "NONE" has no extension and becomes
    // "NONE.*", while "MISSING.RCP" stays as typed. The messages follow the order of the
    // arguments.
    EXPECT_EQ(run.err, not_found("NONE.*") + not_found("MISSING.RCP"));
}

// ---- Search patterns.

namespace {

struct PatternCase {
    std::vector<std::string> files;
    std::string argument;
    // The names stand in the order of the listing, which is not that of creation: SONG.RCP is
    // written first in the mixed set, yet SONG.R36 is expected before it.
    std::vector<std::string> listed;
};

}  // namespace

TEST(Program, PatternsListTheFilesWithAnRcpOrR36Extension) {
    const std::vector<std::string> mixed = {"SONG.RCP", "SONG.R36", "SONG.BAK", "TUNE.RCP"};
    const std::vector<PatternCase> cases = {
        // No extension, or one that is not kept: base name with ".*".
        {mixed, "SONG", {"SONG.R36", "SONG.RCP"}},
        {mixed, "SONG.TXT", {"SONG.R36", "SONG.RCP"}},
        {mixed, "SONG.", {"SONG.R36", "SONG.RCP"}},
        {mixed, "S?NG", {"SONG.R36", "SONG.RCP"}},
        // ".RCP" and ".R36" are kept as typed.
        {mixed, "SONG.RCP", {"SONG.RCP"}},
        {mixed, "SONG.R36", {"SONG.R36"}},
        {mixed, "*.RCP", {"SONG.RCP", "TUNE.RCP"}},
        {mixed, "*.R36", {"SONG.R36"}},
        // Every RCP and R36 file, the others passed over.
        {mixed, "*", {"SONG.R36", "SONG.RCP", "TUNE.RCP"}},
        {mixed, "*.*", {"SONG.R36", "SONG.RCP", "TUNE.RCP"}},
        {mixed, "*.MID", {"SONG.R36", "SONG.RCP", "TUNE.RCP"}},
        // A lower-case extension is not kept, and names match without regard to
        // case; but a name typed in full that exists is that file alone.
        {{"song.rcp", "song.r36", "song.bak"}, "song.txt", {"song.r36", "song.rcp"}},
        {{"song.rcp", "song.r36", "song.bak"}, "song.rcp", {"song.rcp"}},
        {{"song.rcp"}, "SONG", {"song.rcp"}},
        {{"song.rcp", "SONG.R36"}, "*.RCP", {"song.rcp"}},
        {{"SONG.Rcp", "TUNE.r36"}, "*", {"SONG.Rcp", "TUNE.r36"}},
        // Names beyond the 8.3 form are shown whole.
        {{"LONGFILENAME.RCP"}, "LONGFILENAME", {"LONGFILENAME.RCP"}},
    };
    for (const PatternCase& c : cases) {
        // Each case gets a directory of its own, since files left from an earlier one would also
        // match patterns such as "*".
        ScratchDir dir_scratch;
        const std::string& dir = dir_scratch.path;
        for (const std::string& name : c.files) put(dir, name, small_song());
        RunResult run = run_vorn({c.argument}, dir);
        const std::string where = "[" + c.argument + "]";
        EXPECT_EQ(run.status, 0) << where;
        EXPECT_EQ(run.err, "") << where;
        EXPECT_EQ(listed_names(run.out), c.listed) << where;
        // Each file holds exactly one block, so there must be as many track headers as files. A
        // name shown without its track would be caught here.
        EXPECT_EQ(truck_numbers(run.out).size(), c.listed.size()) << where;
        expect_dos_streams(run);
    }
}

namespace {

struct NotFoundCase {
    std::vector<std::string> files;
    std::string argument;
    std::string pattern;  // as the message shows it
};

}  // namespace

TEST(Program, NothingFoundGivesTheNotFoundMessageAndStatusOne) {
    const std::vector<NotFoundCase> cases = {
        {{"SONG.MID"}, "SONG", "SONG.*"},
        {{"SONG.MID"}, "SONG.RCP", "SONG.RCP"},
        {{"SONG.MID", "SONG.BAK"}, "*", "*.*"},
        {{"SONG"}, "SONG", "SONG.*"},
        {{"SONG.RCP"}, "OTHER", "OTHER.*"},
        {{"SONG.RCP"}, "SONG.R36", "SONG.R36"},
        {{}, "song.rcp", "song.*"},
        {{}, "SONG.Rcp", "SONG.*"},
        {{}, "*.*", "*.*"},
        {{"SONG.RCP"}, "nodir/SONG.RCP", "nodir/SONG.RCP"},
        {{"SONG.RCP"}, "nodir/SONG", "nodir/SONG.*"},
        {{"SONG.RCP"}, "X:SONG", "X:SONG.*"},
    };
    for (const NotFoundCase& c : cases) {
        ScratchDir dir_scratch;
        const std::string& dir = dir_scratch.path;
        // Even the .MID and .BAK files hold a well-formed song, so it is the name alone that keeps
        // them from being found.
        for (const std::string& name : c.files) put(dir, name, small_song());
        RunResult run = run_vorn({c.argument}, dir);
        const std::string where = "[" + c.argument + "]";
        EXPECT_EQ(run.status, 1) << where;
        EXPECT_EQ(run.out, "") << where;
        EXPECT_EQ(run.err, not_found(c.pattern)) << where;
    }
}

TEST(Program, HiddenFilesDirectoriesAndBrokenLinksAreNotFound) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows; the Windows tests check attributes";
#else
    ScratchDir dir_scratch;
    const std::string& dir = dir_scratch.path;
    put(dir, "A.RCP", small_song());
    put(dir, ".B.RCP", small_song());
    // A directory whose name matches is neither listed nor entered, so the song put inside it must
    // not appear either.
    make_dir(in(dir, "C.RCP"));
    put(in(dir, "C.RCP"), "D.RCP", small_song());
    // A relative link target is resolved from the link's own directory, so this link leads to
    // A.RCP beside it and is listed under the link's name. The next one leads nowhere and is
    // passed over without a message.
    ASSERT_EQ(symlink("A.RCP", in(dir, "LINK.RCP").c_str()), 0);
    ASSERT_EQ(symlink("MISSING.RCP", in(dir, "BROKEN.RCP").c_str()), 0);
    RunResult run = run_vorn({"*"}, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(listed_names(run.out), (std::vector<std::string>{"A.RCP", "LINK.RCP"}));

    // When everything that matches is hidden or a directory, the result is the same as for no
    // match at all: the not-found message and status 1.
    ScratchDir only_hidden_scratch;
    const std::string& only_hidden = only_hidden_scratch.path;
    put(only_hidden, ".B.RCP", small_song());
    make_dir(in(only_hidden, "C.RCP"));
    run = run_vorn({"*.RCP"}, only_hidden);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, not_found("*.RCP"));
#endif
}

TEST(Program, DirectoryPartIsSearchedOpenedAndShownInMessages) {
    ScratchDir dir_scratch;
    const std::string& dir = dir_scratch.path;
    make_dir(in(dir, "sub"));
    // The header promises 18 blocks; the file holds one, so a message follows its listing.
    Bytes bytes = song(1, 0).bytes();
    put(in(dir, "sub"), "SONG.RCP", bytes);
    // The file of the same name one level up is complete and promises only one block. If the
    // directory part were lost on opening, this one would be read, and the expected message would
    // not appear.
    put(dir, "SONG.RCP", small_song());

    char file_line[80];
    // The listing shows the bare name, left-aligned in 12 columns, and the size right-aligned in
    // 8. The directory part appears only in messages.
    std::snprintf(file_line, sizeof file_line, "FILE NAME :%-12s%8libyte  ", "SONG.RCP",
                  static_cast<long>(bytes.size()));

    for (const std::string& prefix : {std::string("sub/"), std::string("./sub/"), dir + "/sub/"}) {
        for (const std::string& name : {std::string("SONG.RCP"), std::string("SONG")}) {
            RunResult run = run_vorn({prefix + name}, dir);
            const std::string where = "[" + prefix + name + "]";
            EXPECT_EQ(run.status, 0) << where;
            EXPECT_EQ(listed_names(run.out), std::vector<std::string>{"SONG.RCP"}) << where;
            // Position 0 means that the listing begins with this line, with no text before it but
            // one line break.
            EXPECT_EQ(run.out.find("\r\n" + std::string(file_line)), 0u) << where;
            EXPECT_EQ(truck_numbers(run.out), std::vector<int>{1}) << where;
            // The message joins the prefix as typed to the name that was found, so "sub/SONG" is
            // reported as "sub/SONG.RCP" and not as the pattern.
            EXPECT_EQ(run.err, cannot_read(prefix + "SONG.RCP")) << where;
        }
    }
}

// ---- Files that cannot be listed.

TEST(Program, ShortFilesGiveTheCannotReadMessageAndTheRunGoesOn) {
    ScratchDir dir_scratch;
    const std::string& dir = dir_scratch.path;
    Bytes good = small_song();
    // The lengths cover a cut early in the song header, an empty file, and 1413 bytes, one short
    // of the 1414 that the song header needs. B.RCP lies between them to show that the run
    // continues after a failure.
    put(dir, "A.RCP", cut(good, 100));
    put(dir, "B.RCP", good);
    put(dir, "C.RCP", {});
    put(dir, "D.RCP", cut(good, 1413));
    RunResult run = run_vorn({"*"}, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(listed_names(run.out), std::vector<std::string>{"B.RCP"});
    EXPECT_EQ(run.err, cannot_read("A.RCP") + cannot_read("C.RCP") + cannot_read("D.RCP"));
    expect_dos_streams(run);

    // A file that counts but cannot be listed still gives status 0.
    ScratchDir lone_scratch;
    // Alone in its directory, the short file shows that the status tells whether something was
    // found, not whether it could be listed.
    const std::string& lone = lone_scratch.path;
    put(lone, "A.R36", cut(good, 1000));
    run = run_vorn({"A"}, lone);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, cannot_read("A.R36"));
}

TEST(Program, UnopenableFileGivesTheCannotReadMessage) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no mode bits that stop a file being read";
#else
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
    ScratchDir dir_scratch;
    const std::string& dir = dir_scratch.path;
    put(dir, "A.RCP", small_song());
    put(dir, "B.RCP", small_song());
    // The scratch directory can still be removed afterwards, because deleting a file needs write
    // permission on its directory and not on the file.
    ASSERT_EQ(chmod(in(dir, "A.RCP").c_str(), 0), 0);
    RunResult run = run_vorn({"*.RCP"}, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(listed_names(run.out), std::vector<std::string>{"B.RCP"});
    EXPECT_EQ(run.err, cannot_read("A.RCP"));
#endif
}

TEST(Program, ForeignSignatureGivesTheForeignFileMessage) {
    ScratchDir dir_scratch;
    const std::string& dir = dir_scratch.path;
    put(dir, "A.R36", SongBuilder().track_count(1).byte(30, 0x1A).bytes());  // bytes 30, 31 not both zero
    put(dir, "B.RCP", SongBuilder().track_count(1).byte(31, 0x01).bytes());
    put(dir, "C.RCP", small_song());
    // At 1414 bytes the file is just long enough to reach the signature check, so all zeros give
    // the foreign-file message. One byte less would give the cannot-read message instead.
    put(dir, "D.RCP", Bytes(1414, 0));
    // One wrong byte is enough, at the first position here and near the end of the signature in
    // the next file, where bytes 28 and 29 hold a line feed and a carriage return in that order.
    put(dir, "E.RCP", SongBuilder().track_count(1).byte(0, 'r').bytes());
    put(dir, "F.RCP", SongBuilder().track_count(1).byte(28, '\n').byte(29, '\r').bytes());
    RunResult run = run_vorn({"*"}, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(listed_names(run.out), std::vector<std::string>{"C.RCP"});
    EXPECT_EQ(run.err, foreign("A.R36") + foreign("B.RCP") + foreign("D.RCP") + foreign("E.RCP") +
                           foreign("F.RCP"));

    ScratchDir lone_scratch;
    const std::string& lone = lone_scratch.path;
    put(lone, "X.RCP", Bytes(5000, 'x'));
    run = run_vorn({"X.RCP"}, lone);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, foreign("X.RCP"));
}

// ---- The walk over the track blocks.

namespace {

// The headers and the walked count are kept apart because a header can be written before its body
// proves unreadable. For "body cut short" the headers are 1 and 2, but only one track was walked.
struct BlockCase {
    std::string what;
    Bytes file;
    std::vector<std::string> switches;
    std::vector<int> headers;  // block positions of the track header blocks written
    std::size_t walked;        // tracks whose events were listed
    bool message;              // the cannot-read message ends the file's listing
};

Bytes damaged_sixth_block() {
    SongBuilder s = song(18, 0);
    // Index 5 is the sixth block. A size of 10 is less than the 44 bytes of a block header, so a
    // walk that reached it would end with the cannot-read message; none under /T5 proves that it
    // stopped after the fifth.
    s.tracks[5].size_override = 10;
    return s.bytes();
}

Bytes cut_inside_header_of_block(int blocks, std::uint8_t count_byte, std::size_t header_bytes) {
    // For 9 blocks and 20 bytes, the file holds nine whole blocks and then the first 20 of the 44
    // header bytes of block 10.
    return append(song(blocks, count_byte).bytes(), first_bytes(block(blocks + 1).bytes(), header_bytes));
}

Bytes body_cut_short() {
    SongBuilder s = song(2, 3);
    // The size word counts the 44 header bytes as well as the body, so this one claims 24 bytes
    // more than the block has. The second block is the last in the file, so those bytes lie past
    // its end, not in a following block.
    s.tracks[1].size_override = 44 + static_cast<int>(s.tracks[1].body.size()) + 24;
    return s.bytes();
}

Bytes with_size_word(std::uint8_t count_byte, int blocks, int damaged, int size_word) {
    SongBuilder s = song(blocks, count_byte);
    // The damaged block is given by its position from 1, as /T gives it, and is turned into an
    // index here. It must lie between 1 and the number of blocks.
    s.tracks[static_cast<std::size_t>(damaged - 1)].size_override = size_word;
    return s.bytes();
}

Bytes with_tiny_body(std::size_t body_bytes) {
    SongBuilder s = song(3, 3);
    Bytes body = {0xFE, 0x00, 0x00, 0x00};
    // The four bytes are shortened to the length asked for, so lengths from 0 to 3 leave an
    // incomplete event and 4 leaves a single one. No size is forced, so the size word agrees with
    // the body: 44 for none, 48 for four.
    body.resize(body_bytes);
    s.tracks[1].body = body;
    return s.bytes();
}

}  // namespace

TEST(Program, TrackBlocksTable) {
    const Bytes eighteen = song(18, 0).bytes();
    // The length is forced to exactly 1414 bytes, so not a single byte of a first block is
    // present.
    const Bytes header_only = cut(song(0, 0).bytes(), 1414);
    const std::vector<int> none;
    // A block missing among the first 18 gives the message, but one missing after them ends the
    // listing quietly: 17 held of 20 promised is an error, 18 held of 36 is not. Blocks not
    // selected are still passed through on the way, so damage in block 2 stops /T3 but not /T1.
    // /T0 reads no block, while /T-3 matches none yet still reads them.
    const std::vector<BlockCase> cases = {
        {"count byte 0 means 18 blocks", eighteen, {}, one_to(18), 18, false},
        {"count byte 1", song(1, 1).bytes(), {}, {1}, 1, false},
        {"count below the blocks held", song(5, 3).bytes(), {}, {1, 2, 3}, 3, false},
        {"nothing after the last block is read", append(eighteen, block(19).bytes()), {}, one_to(18), 18,
         false},
        {"/T5 never reads block 6", damaged_sixth_block(), {"/T5"}, {5}, 1, false},

        {"/T5", eighteen, {"/T5"}, {5}, 1, false},
        {"/t5", eighteen, {"/t5"}, {5}, 1, false},
        {"/T18", eighteen, {"/T18"}, {18}, 1, false},
        {"/T20 beyond the blocks", eighteen, {"/T20"}, none, 0, false},
        {"/T37 is /T36", eighteen, {"/T37"}, none, 0, false},
        {"/T-3 matches no block", eighteen, {"/T-3"}, none, 0, false},
        {"/T0 lists the song header only", eighteen, {"/T0"}, none, 0, false},
        {"/T lists the song header only", eighteen, {"/T"}, none, 0, false},
        {"/Tx lists the song header only", eighteen, {"/Tx"}, none, 0, false},

        {"header only, 18 blocks promised", header_only, {}, none, 0, true},
        {"header only, /T0 reads no block", header_only, {"/T0"}, none, 0, false},
        {"header only, /T reads no block", header_only, {"/T"}, none, 0, false},
        {"header only, /T-3 reads blocks", header_only, {"/T-3"}, none, 0, true},
        {"header only, /T1", header_only, {"/T1"}, none, 0, true},

        {"cut inside the 10th header", cut_inside_header_of_block(9, 0, 20), {}, one_to(9), 9, true},
        {"cut before the 10th header", song(9, 0).bytes(), {}, one_to(9), 9, true},
        {"cut inside the 10th header, /T12", cut_inside_header_of_block(9, 0, 20), {"/T12"}, none, 0, true},
        {"cut before the 18th header", song(17, 20).bytes(), {}, one_to(17), 17, true},
        {"36 promised, 18 held", song(18, 36).bytes(), {}, one_to(18), 18, false},
        {"36 promised, cut inside the 19th header", cut_inside_header_of_block(18, 36, 20), {}, one_to(18),
         18, false},
        {"20 promised, cut inside the 20th header", cut_inside_header_of_block(19, 20, 30), {}, one_to(19),
         19, false},
        {"36 promised, 18 held, /T20", song(18, 36).bytes(), {"/T20"}, none, 0, false},

        {"body cut short", body_cut_short(), {}, {1, 2}, 1, true},
        {"body cut short, /T2", body_cut_short(), {"/T2"}, {2}, 0, true},
        {"body cut short, block not selected", body_cut_short(), {"/T3"}, none, 0, true},

        {"size word 20", with_size_word(3, 3, 2, 20), {}, {1}, 1, true},
        {"size word 0", with_size_word(3, 3, 2, 0), {}, {1}, 1, true},
        {"size word 43", with_size_word(3, 3, 2, 43), {}, {1}, 1, true},
        {"size word 20, block not selected", with_size_word(3, 3, 2, 20), {"/T3"}, none, 0, true},
        {"size word 20, block selected", with_size_word(3, 3, 2, 20), {"/T2"}, none, 0, true},
        {"size word 20, block never read", with_size_word(3, 3, 2, 20), {"/T1"}, {1}, 1, false},
        {"size word 20 in the 18th block", with_size_word(0, 18, 18, 20), {}, one_to(17), 17, true},

        {"size word 44", with_tiny_body(0), {}, {1, 2, 3}, 2, false},
        {"size word 45", with_tiny_body(1), {}, {1, 2, 3}, 2, false},
        {"size word 46", with_tiny_body(2), {}, {1, 2, 3}, 2, false},
        {"size word 47", with_tiny_body(3), {}, {1, 2, 3}, 2, false},
        {"size word 48", with_tiny_body(4), {}, {1, 2, 3}, 2, false},
        {"size word 48, /T2", with_tiny_body(4), {"/T2"}, {2}, 0, false},
    };
    for (const BlockCase& c : cases) {
        ScratchDir dir_scratch;
        const std::string& dir = dir_scratch.path;
        put(dir, "F.RCP", c.file);
        std::vector<std::string> args = c.switches;
        args.push_back("F.RCP");
        RunResult run = run_vorn(args, dir);
        // The status stays 0 even where a message is expected, because the file was found.
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(listed_names(run.out), std::vector<std::string>{"F.RCP"}) << c.what;
        EXPECT_EQ(truck_numbers(run.out), c.headers) << c.what;
        EXPECT_EQ(walked_tracks(run.out), c.walked) << c.what;
        EXPECT_EQ(run.err, c.message ? cannot_read("F.RCP") : "") << c.what;
        expect_dos_streams(run);
        // The song header is listed in full before any block.
        EXPECT_EQ(count_of(run.out, "User Exclusive Data"), 1u) << c.what;
    }
}

TEST(Program, SelectedBlockIsTheOneAtThatPosition) {
    // The blocks differ in size, so a block reached by a wrong seek would show.
    ScratchDir dir_scratch;
    const std::string& dir = dir_scratch.path;
    SongBuilder s = song(18, 0);
    // All blocks get the same stored number, which no selection below asks for. A program that
    // chose by that number instead of by position would list nothing.
    for (TrackBuilder& track : s.tracks) track.track_number = 99;
    put(dir, "F.RCP", s.bytes());
    for (int k : {1, 5, 12, 18}) {
        RunResult run = run_vorn({"/T" + std::to_string(k), "F.RCP"}, dir);
        const std::string where = "/T" + std::to_string(k);
        EXPECT_EQ(truck_numbers(run.out), std::vector<int>{k}) << where;
        // The blank after the number keeps "BLOCK 1" from also matching "BLOCK 12" or "BLOCK 18".
        // The next check leaves the number out, so the memo of any other block would raise its
        // count above 1.
        EXPECT_EQ(count_of(run.out, "MEMO |BLOCK " + std::to_string(k) + " "), 1u) << where;
        EXPECT_EQ(count_of(run.out, "MEMO |BLOCK "), 1u) << where;
        EXPECT_EQ(run.err, "") << where;
    }
}

TEST(Program, OnlyTheSongHeaderUnderT0) {
    ScratchDir dir_scratch;
    const std::string& dir = dir_scratch.path;
    put(dir, "F.RCP", song(3, 3).bytes());
    RunResult full = run_vorn({"F.RCP"}, dir);
    RunResult header = run_vorn({"/T0", "F.RCP"}, dir);
    EXPECT_EQ(header.status, 0);
    EXPECT_EQ(header.err, "");
    // The song header section is what comes before the first track header block.
    std::size_t first_block = full.out.find("\r\n\r\n=======  Truck No.  1  ======= ");
    ASSERT_NE(first_block, std::string::npos);
    // The cut lies before the two line breaks, so they belong to the track block: under /T0 the
    // listing must end without them.
    EXPECT_EQ(header.out, full.out.substr(0, first_block));
}

TEST(Program, TinyBodiesUnderMeasureRangeWriteNothing) {
    for (std::size_t body_bytes : {0u, 2u, 4u}) {
        ScratchDir dir_scratch;
        const std::string& dir = dir_scratch.path;
        put(dir, "F.RCP", with_tiny_body(body_bytes));
        // With no numbers after it, /M still switches to the compact headers, which is why no full
        // one is expected. Block 2 then gets no header at all, whereas without /M its full header
        // is written.
        RunResult run = run_vorn({"/M", "F.RCP"}, dir);
        const std::string where = "body of " + std::to_string(body_bytes);
        EXPECT_EQ(run.status, 0) << where;
        EXPECT_EQ(run.err, "") << where;
        EXPECT_EQ(truck_numbers(run.out), std::vector<int>{}) << where;
        EXPECT_EQ(compact_numbers(run.out), (std::vector<int>{1, 3})) << where;
        EXPECT_EQ(walked_tracks(run.out), 2u) << where;
    }
}

TEST(Program, DamagedBlockUnderMeasureRange) {
    ScratchDir dir_scratch;
    const std::string& dir = dir_scratch.path;
    // A size word of 30 is below the 44 header bytes, so the walk ends at block 2. Block 3 is
    // sound but is not reached, as its place depends on the size before it.
    put(dir, "F.RCP", with_size_word(3, 3, 2, 30));
    RunResult run = run_vorn({"/M1-9", "F.RCP"}, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(compact_numbers(run.out), std::vector<int>{1});
    EXPECT_EQ(walked_tracks(run.out), 1u);
    EXPECT_EQ(run.err, cannot_read("F.RCP"));
}

// ---- Streams, order and the input files.

TEST(Program, ListingIsFlushedBeforeEachMessage) {
    ScratchDir dir_scratch;
    const std::string& dir = dir_scratch.path;
    Bytes good = small_song();
    put(dir, "A.RCP", cut(good, 100));
    // This file gives both a partial listing and a message, so it is the one that shows whether
    // the listing so far comes out before its own message.
    put(dir, "B.RCP", body_cut_short());
    put(dir, "C.RCP", good);
    put(dir, "D.RCP", SongBuilder().track_count(1).byte(31, 1).bytes());
    put(dir, "E.RCP", good);

    RunResult apart = run_vorn({"*.RCP"}, dir);
    EXPECT_EQ(apart.status, 0);
    EXPECT_EQ(listed_names(apart.out), (std::vector<std::string>{"B.RCP", "C.RCP", "E.RCP"}));
    EXPECT_EQ(apart.err, cannot_read("A.RCP") + cannot_read("B.RCP") + foreign("D.RCP"));
    // Messages stay out of the listing and the listing out of the messages.
    EXPECT_EQ(apart.out.find(cannot_read("A.RCP")), std::string::npos);
    EXPECT_EQ(apart.out.find(cannot_read("B.RCP")), std::string::npos);
    EXPECT_EQ(apart.out.find(foreign("D.RCP")), std::string::npos);
    EXPECT_EQ(apart.err.find("FILE NAME"), std::string::npos);
    EXPECT_EQ(apart.err.find("Truck"), std::string::npos);
    expect_dos_streams(apart);

    // The listing is split where the third and fifth files begin. The first file wrote nothing to
    // it, so all before the first split belongs to B.RCP.
    std::size_t c_starts = apart.out.find("\r\nFILE NAME :C.RCP");
    std::size_t e_starts = apart.out.find("\r\nFILE NAME :E.RCP");
    ASSERT_NE(c_starts, std::string::npos);
    ASSERT_NE(e_starts, std::string::npos);
    // The order is that of the files: A's message, B's listing, B's message, C's listing, D's
    // message, E's listing. Listing text held in a buffer while a message went out would arrive
    // after it and break this match.
    const std::string expected = cannot_read("A.RCP") + apart.out.substr(0, c_starts) + cannot_read("B.RCP") +
                                 apart.out.substr(c_starts, e_starts - c_starts) + foreign("D.RCP") +
                                 apart.out.substr(e_starts);
    EXPECT_EQ(run_merged({"*.RCP"}, dir), expected);
}

TEST(Program, InputFilesAreLeftAsTheyWere) {
#ifdef _WIN32
    GTEST_SKIP() << "sets and reads times with utimensat and st_mtim, which Windows lacks";
#else
    ScratchDir dir_scratch;
    const std::string& dir = dir_scratch.path;
    Bytes bytes = song(3, 3).bytes();
    put(dir, "F.RCP", bytes);
    // This copy ends inside its track blocks: after the 1414 bytes of the song header, three block
    // headers alone would take 132 more, reaching 1546. So a file that fails partway through is
    // covered as well.
    put(dir, "G.RCP", cut(bytes, 1500));
    struct timespec times[2] = {{981173106, 0}, {981173106, 0}};  // 2001-02-03 04:05:06 UTC
    // Both the access and the modification time are set, well in the past, so that any later write
    // would move the modification time visibly.
    ASSERT_EQ(utimensat(AT_FDCWD, in(dir, "F.RCP").c_str(), times, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, in(dir, "G.RCP").c_str(), times, 0), 0);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"*"}, {"/D", "/S", "*"}, {"/T2", "/M1-3", "*"}}) {
        RunResult run = run_vorn(args, dir);
        EXPECT_EQ(run.status, 0) << shown_arguments(args);
        for (const char* name : {"F.RCP", "G.RCP"}) {
            // The word struct is needed because stat is also the name of the function called on
            // the next line.
            struct stat info {};
            ASSERT_EQ(stat(in(dir, name).c_str(), &info), 0);
            EXPECT_EQ(info.st_mtim.tv_sec, 981173106) << name;
            EXPECT_EQ(info.st_mtim.tv_nsec, 0) << name;
        }
        // The contents are compared too, since a program could rewrite a file and then put its old
        // time back.
        EXPECT_EQ(read_file(in(dir, "F.RCP")), bytes);
        EXPECT_EQ(read_file(in(dir, "G.RCP")), cut(bytes, 1500));
    }
    // Nothing was written next to them.
    std::set<std::string> names;
    DIR* listing = opendir(dir.c_str());
    ASSERT_NE(listing, nullptr);
    while (dirent* entry = readdir(listing)) names.insert(entry->d_name);
    closedir(listing);
    // readdir() also returns the entries for the directory itself and its parent, so they belong
    // to the expected set. Any file left by one of the three runs would be an extra name.
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "F.RCP", "G.RCP"}));
#endif
}

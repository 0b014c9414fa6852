// File arguments as users mean them, through the program: a name typed in
// full, a folder, --recursive, "-" for standard input, and names typed in
// UTF-8 that find names stored in Shift_JIS.
//
// Code page 932 bytes below were made with `iconv -f UTF-8 -t CP932`.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "song_builder/rcp_builder.h"

namespace {

const std::string kyokushuu = "\xE6\x9B\xB2\xE9\x9B\x86";            // 曲集
const std::string kyokushuu_cp932 = "\x8B\xC8\x8F\x57";              // 曲集
const std::string piano = "\xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E";    // ピアノ
const std::string piano_cp932 = "\x83\x73\x83\x41\x83\x6D";          // ピアノ
const std::string tesuto = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88";   // テスト
const std::string tesuto_cp932 = "\x83\x65\x83\x58\x83\x67";         // テスト
const std::string su = "\xE3\x82\xB9";                               // ス

// One track, one note.
Bytes one_song() {
    SongBuilder song;
    song.track_count(1);
    song.add_track().note(60, 48, 40, 100).measure_end().end();
    return song.bytes();
}

// A folder of its own for one test, removed at its end.
struct Folder {
    std::string path = make_temp_dir();
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string at(const std::string& name) const { return path + "/" + name; }
    void song(const std::string& name) const { write_file(at(name), one_song()); }
    void folder(const std::string& name) const { std::filesystem::create_directories(at(name)); }
    void link(const std::string& target, const std::string& name) const {
        if (symlink(target.c_str(), at(name).c_str()) != 0) throw std::runtime_error("symlink " + name);
    }
};

// The names on the FILE NAME lines, in order.
std::vector<std::string> listed_names(const std::string& listing) {
    static const std::regex file_line("FILE NAME :(.*?) *[0-9]+byte  ");
    std::vector<std::string> names;
    for (const std::string& line : split_crlf(listing)) {
        std::smatch found;
        if (std::regex_search(line, found, file_line) && found.position(0) == 0) names.push_back(found[1]);
    }
    return names;
}

std::size_t count_of(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

struct ArgumentCase {
    std::vector<std::string> args;
    std::vector<std::string> listed;  // FILE NAME lines, as shown
    std::string err;
    int status;
};

void run_cases(const std::vector<ArgumentCase>& cases, const std::string& cwd,
               const ChildSetup& setup = ChildSetup()) {
    for (const ArgumentCase& c : cases) {
        RunResult run = run_vorn(c.args, cwd, setup);
        EXPECT_EQ(listed_names(run.out), c.listed) << shown_arguments(c.args);
        EXPECT_EQ(run.err, c.err) << shown_arguments(c.args);
        EXPECT_EQ(run.status, c.status) << shown_arguments(c.args);
    }
}

}  // namespace

// ---- A name typed in full: that file alone, found by one lookup.

TEST(TypedNames, Table) {
    Folder dir;
    for (const char* name : {"SONG.RCP", "song.rcp", "song.r36", "TUNE.RCP", ".hidden.RCP", ".hidden.R36"})
        dir.song(name);
    dir.folder("X.RCP");
    dir.folder("Y.RCP");
    dir.song("Y.RCP/IN.RCP");
    dir.folder("sub");
    dir.song("sub/SONG.RCP");
    dir.link("TUNE.RCP", "LINKED.RCP");
    dir.link("MISSING.RCP", "BROKEN.RCP");
    if (mkfifo(dir.at("FIFO.RCP").c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
    const std::vector<ArgumentCase> cases = {
        // Exact case: only that name, shown as typed.
        {{"SONG.RCP"}, {"SONG.RCP"}, "", 0},
        {{"song.rcp"}, {"song.rcp"}, "", 0},
        {{"song.r36"}, {"song.r36"}, "", 0},
        // Another case finds no file as typed and is searched: SONG.* here.
        {{"Song.Rcp"}, {"SONG.RCP", "song.r36", "song.rcp"}, "", 0},
        {{"tune.rcp"}, {"TUNE.RCP"}, "", 0},
        // A hidden name typed in full is listed; a search never finds it.
        {{".hidden.RCP"}, {".hidden.RCP"}, "", 0},
        {{".hidden.r36"}, {}, not_found(".hidden.*"), 1},
        // Missing.
        {{"MISSING.RCP"}, {}, not_found("MISSING.RCP"), 1},
        {{"MISSING.rcp"}, {}, not_found("MISSING.*"), 1},
        // A path right under the root is a file argument, not a switch.
        {{"//VORN-NO-SUCH-SONG.RCP"}, {}, not_found("//VORN-NO-SUCH-SONG.RCP"), 1},
        // A directory named X.RCP is no song: it is a folder, and an empty one.
        {{"X.RCP"}, {}, not_found("X.RCP/*.*"), 1},
        {{"Y.RCP"}, {"IN.RCP"}, "", 0},
        // In a folder: the name as typed, the folder in the messages.
        {{"sub/SONG.RCP"}, {"SONG.RCP"}, "", 0},
        // A link to a song is that song; a broken one and a FIFO are no
        // regular files, and the program never waits on the FIFO.
        {{"LINKED.RCP"}, {"LINKED.RCP"}, "", 0},
        {{"BROKEN.RCP"}, {}, not_found("BROKEN.RCP"), 1},
        {{"FIFO.RCP"}, {}, not_found("FIFO.RCP"), 1},
        // A shell's expansion: every name in its order, each alone.
        {{"TUNE.RCP", "SONG.RCP", "song.rcp"}, {"TUNE.RCP", "SONG.RCP", "song.rcp"}, "", 0},
        // A wildcard is always searched.
        {{"SONG.RC?"}, {"SONG.RCP", "song.r36", "song.rcp"}, "", 0},
    };
    run_cases(cases, dir.path);
}

// ---- Folders.

TEST(FolderArguments, Table) {
    Folder dir;
    dir.folder("songs");
    for (const char* name : {"songs/B.R36", "songs/A.RCP", "songs/.H.RCP"}) dir.song(name);
    write_file(dir.at("songs/C.TXT"), one_song());
    dir.folder("songs/deeper");
    dir.song("songs/deeper/D.RCP");
    // A folder with a song of its own name beside it, and one with another file.
    dir.folder("both");
    dir.song("both/IN.RCP");
    dir.song("both.RCP");
    dir.folder("other");
    dir.song("other/IN.RCP");
    write_file(dir.at("other.TXT"), one_song());
    dir.folder("empty");
    dir.link("songs", "linked");
    const std::vector<std::string> songs = {"A.RCP", "B.R36"};
    const std::vector<ArgumentCase> cases = {
        // A trailing "/" lists the folder's songs, as FOLDER/* does.
        {{"songs/"}, songs, "", 0},
        {{"songs/*"}, songs, "", 0},
        // A bare folder name lists them when its own search finds no song.
        {{"songs"}, songs, "", 0},
        {{"both"}, {"both.RCP"}, "", 0},
        {{"both/"}, {"IN.RCP"}, "", 0},
        {{"other"}, {"IN.RCP"}, "", 0},
        // Nothing in either: one message, naming the folder's pattern.
        {{"empty"}, {}, not_found("empty/*.*"), 1},
        {{"empty/"}, {}, not_found("empty/*.*"), 1},
        {{"none/"}, {}, not_found("none/*.*"), 1},
        // A link to a folder names that folder.
        {{"linked"}, songs, "", 0},
        {{"linked/"}, songs, "", 0},
        // With wildcards a name is never a folder.
        {{"song?"}, {}, not_found("song?.*"), 1},
    };
    run_cases(cases, dir.path);
}

// ---- --recursive.

TEST(Recursive, Table) {
    Folder dir;
    // top/  A.RCP  X.TXT  a/D.RCP  b/B.RCP  b/c/C.RCP  曲集/ピアノ.RCP
    //       .hidden/H.RCP  loop -> .  away -> ../elsewhere
    for (const char* folder : {"top/a", "top/b/c", "top/.hidden", "elsewhere", "plain/x", "nothing/deep", "other/deep"})
        dir.folder(folder);
    dir.folder("top/" + kyokushuu);
    for (const char* name : {"top/A.RCP", "top/a/D.RCP", "top/b/B.RCP", "top/b/c/C.RCP", "top/.hidden/H.RCP",
                             "elsewhere/E.RCP", "plain/A.RCP", "plain/x/A.RCP", "plain/x/B.RCP",
                             "other/deep/top.RCP"})
        dir.song(name);
    dir.song("top/" + kyokushuu + "/" + piano + ".RCP");
    write_file(dir.at("top/X.TXT"), one_song());
    write_file(dir.at("top/b/BAD.RCP"), Bytes(2000, 0x41));
    dir.link(".", "top/loop");
    dir.link("../elsewhere", "top/away");
    dir.link("top", "linked");
    // A folder's own files first, then its subfolders by the shown name:
    // "a", "b", then 曲集 (its first byte 0x8B above every ASCII letter).
    const std::string japanese = kyokushuu_cp932 + "/" + piano_cp932 + ".RCP";
    const std::vector<std::string> tree = {"A.RCP", "a/D.RCP", "b/B.RCP", "b/c/C.RCP", japanese};
    const std::string bad = foreign("top/b/BAD.RCP");
    const std::vector<ArgumentCase> cases = {
        {{"--recursive", "top/"}, tree, bad, 0},
        {{"top/", "--recursive"}, tree, bad, 0},
        {{"--recursive", "top/*.RCP"}, tree, bad, 0},
        // A folder's name alone is its tree, though other/deep/top.RCP would
        // match the search top.* below "."; a link to a folder names it.
        {{"--recursive", "top"}, tree, bad, 0},
        {{"--recursive", "linked"}, tree, foreign("linked/b/BAD.RCP"), 0},
        {{"--recursive", "top/b"}, {"B.RCP", "c/C.RCP"}, foreign("top/b/BAD.RCP"), 0},
        {{"--recursive", "top/b/c/"}, {"C.RCP"}, "", 0},
        // A folder that is not there is no folder that cannot be read.
        {{"--recursive", "none"}, {}, not_found("none.*"), 1},
        {{"--recursive", "none/"}, {}, not_found("none/*.*"), 1},
        // The same name pattern in every folder.
        {{"--recursive", "top/?.RCP"}, {"A.RCP", "a/D.RCP", "b/B.RCP", "b/c/C.RCP"}, "", 0},
        {{"--recursive", "top/C.*"}, {"b/c/C.RCP"}, "", 0},
        {{"--recursive", "top/" + piano + ".RCP"}, {japanese}, "", 0},
        // A name in full is searched too: every folder's file of that name.
        {{"--recursive", "plain/A.RCP"}, {"A.RCP", "x/A.RCP"}, "", 0},
        {{"plain/A.RCP"}, {"A.RCP"}, "", 0},
        // One message for a tree that holds no song file.
        {{"--recursive", "nothing/"}, {}, not_found("nothing/*.*"), 1},
        {{"--recursive", "top/Z.RCP"}, {}, not_found("top/Z.RCP"), 1},
        // Without --recursive only the folder itself.
        {{"top/"}, {"A.RCP"}, "", 0},
        {{"top"}, {"A.RCP"}, "", 0},
    };
    run_cases(cases, dir.path);
    // From inside the tree the paths start there.
    run_cases({{{"--recursive", "*.R??"}, {"D.RCP"}, "", 0}}, dir.at("top/a"));
    run_cases({{{"--recursive", "C.RCP"}, {"c/C.RCP"}, "", 0}}, dir.at("top/b"));
}

TEST(Recursive, DeepTreeNeedsNoDeepStack) {
    Folder dir;
    std::string path = "t";
    for (int depth = 0; depth < 200; ++depth) path += "/d";
    dir.folder(path);
    dir.song(path + "/DEEP.RCP");
    RunResult run = run_vorn({"--recursive", "t/"}, dir.path);
    EXPECT_EQ(run.status, 0);
    std::string shown = path.substr(2) + "/DEEP.RCP";
    EXPECT_EQ(listed_names(run.out), std::vector<std::string>{shown});
}

namespace {

// `head` and the number `n`, appended: an optimising compiler may warn of
// a false overlap in "literal" + std::to_string(n).
std::string numbered(const char* head, int n) {
    std::string name = head;
    name += std::to_string(n);
    return name;
}

// The song in the "e" folder at depth k of a DeepChain below.
std::string sibling_song(int k) { return numbered("E", k) + ".RCP"; }

// The names of a folder as the system reads them, hidden ones left out.
std::vector<std::string> names_as_read(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) throw std::runtime_error("opendir " + folder);
    while (const dirent* item = readdir(dir))
        if (item->d_name[0] != '.') names.push_back(item->d_name);
    closedir(dir);
    return names;
}

}  // namespace

TEST(Recursive, TwoSubfoldersAreSortedWhateverOrderTheFolderGives) {
    // A folder gives its names in an order of its own: some file systems
    // the last made first, some by a hash of the names, others as made.
    // Pairs are tried till the system gives the later name first.
    for (int attempt = 0; attempt < 20; ++attempt) {
        for (bool later_first : {false, true}) {
            Folder dir;
            const std::string a = numbered("A", attempt);
            const std::string b = numbered("B", attempt);
            for (const std::string& name : later_first ? std::vector{b, a} : std::vector{a, b}) {
                dir.folder("t/" + name);
                dir.song("t/" + name + "/S.RCP");
            }
            if (names_as_read(dir.at("t")) != std::vector{b, a}) continue;
            const std::vector<std::string> sorted = {a + "/S.RCP", b + "/S.RCP"};
            run_cases({{{"--recursive", "t/"}, sorted, "", 0}, {{"--recursive", "t"}, sorted, "", 0}}, dir.path);
            return;
        }
    }
    GTEST_SKIP() << "this file system gives the names of a folder in their order";
}

namespace {

// A chain of folders "d" below `top`, deeper than the longest path the
// system takes, so made and removed through descriptors, each folder from
// its parent. The folder at depth k (top/d/.../d, k times "d") holds an "e"
// with the song E<k>.RCP for each k of `siblings`; the deepest holds DEEP.RCP.
struct DeepChain {
    std::string top;
    int depth;
    ~DeepChain() {
        int at = open(top.c_str(), O_RDONLY | O_DIRECTORY);
        for (int k = 0; at >= 0 && k < depth; ++k) {
            if (unlinkat(at, "e", AT_REMOVEDIR) != 0) {
                int e = openat(at, "e", O_RDONLY | O_DIRECTORY);
                if (e >= 0) {
                    unlinkat(e, sibling_song(k).c_str(), 0);
                    close(e);
                    unlinkat(at, "e", AT_REMOVEDIR);
                }
            }
            int down = openat(at, "d", O_RDONLY | O_DIRECTORY);
            close(at);
            at = down;
        }
        if (at < 0) return;
        unlinkat(at, "DEEP.RCP", 0);
        // Back up through "..", each folder removed from its parent.
        for (int k = depth; k > 0; --k) {
            int up = openat(at, "..", O_RDONLY | O_DIRECTORY);
            close(at);
            at = up;
            if (at < 0) return;
            unlinkat(at, "d", AT_REMOVEDIR);
        }
        close(at);
    }
};

void write_song_at(int folder, const std::string& name) {
    const Bytes bytes = one_song();
    int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("write " + name);
    close(fd);
}

void make_chain(const DeepChain& chain, const std::vector<int>& siblings) {
    int at = open(chain.top.c_str(), O_RDONLY | O_DIRECTORY);
    for (int k = 0; at >= 0 && k < chain.depth; ++k) {
        if (std::find(siblings.begin(), siblings.end(), k) != siblings.end()) {
            if (mkdirat(at, "e", 0755) != 0) throw std::runtime_error("mkdirat e");
            int e = openat(at, "e", O_RDONLY | O_DIRECTORY);
            write_song_at(e, sibling_song(k));
            close(e);
        }
        if (mkdirat(at, "d", 0755) != 0) throw std::runtime_error("mkdirat d");
        int down = openat(at, "d", O_RDONLY | O_DIRECTORY);
        close(at);
        at = down;
    }
    if (at < 0) throw std::runtime_error("open of the chain");
    write_song_at(at, "DEEP.RCP");
    close(at);
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

}  // namespace

TEST(Recursive, TreeDeeperThanTheLongestPathIsWalkedWithFewDescriptors) {
    Folder dir;
    dir.folder("t");
    constexpr int depth = 2100;  // "d/" 2,100 times: 4,200 bytes, more than PATH_MAX
    DeepChain chain{dir.at("t"), depth};
    // Folders near the top and near the bottom with a subfolder still to
    // walk when the walk comes back up: more of them than the walk keeps
    // open, so that it has to reach some of them again.
    std::vector<int> siblings;
    for (int k = 3; k <= 12; ++k) siblings.push_back(k);
    for (int k = 2000; k <= 2010; ++k) siblings.push_back(k);
    make_chain(chain, siblings);
    // A folder's subfolders in order, "d" before "e": the deepest song
    // first, then the "e" of each folder on the way back up.
    std::vector<std::string> expected = {repeated("d/", depth) + "DEEP.RCP"};
    for (auto k = siblings.rbegin(); k != siblings.rend(); ++k)
        expected.push_back(repeated("d/", *k) + "e/" + sibling_song(*k));
    // The usual limit, and one that leaves the walk a dozen descriptors.
    for (long limit : {1024L, 16L}) {
        SCOPED_TRACE(limit);
        ChildSetup setup;
        setup.descriptor_limit = limit;
        RunResult run = run_vorn({"--recursive", "t"}, dir.path, setup);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(listed_names(run.out), expected);
    }
}

// ---- --recursive: folders that cannot be read.

TEST(Recursive, FolderThatCannotBeReadIsNamedAndTheWalkGoesOn) {
    Folder dir;
    for (const char* folder : {"top/a", "top/b", "locked", "enter", "empty/shut"}) dir.folder(folder);
    for (const char* name : {"top/A.RCP", "top/a/IN.RCP", "top/b/B.RCP", "locked/L.RCP", "enter/IN.RCP",
                             "empty/shut/S.RCP"})
        dir.song(name);
    // Closed to all; "enter" may be entered, not read, by its owner too.
    for (const char* folder : {"top/a", "locked", "empty/shut"})
        if (chmod(dir.at(folder).c_str(), 0) != 0) throw std::runtime_error("chmod");
    if (chmod(dir.at("enter").c_str(), 0111) != 0) throw std::runtime_error("chmod");
    ChildSetup setup;
    std::string why_not;
    if (!run_as_other_user(setup, dir.path, why_not)) GTEST_SKIP() << why_not;
    if (run_vorn({"top/"}, dir.path, setup).status == child_cannot_change_user)
        GTEST_SKIP() << "running as root, and the user cannot be changed to nobody here";

    const std::vector<std::string> top = {"A.RCP", "b/B.RCP"};
    const std::vector<ArgumentCase> cases = {
        // A subfolder: its path with a final "/", the others still listed, status 1.
        {{"--recursive", "top"}, top, cannot_read("top/a/"), 1},
        {{"--recursive", "top/"}, top, cannot_read("top/a/"), 1},
        {{"--recursive", "top/*.RCP"}, top, cannot_read("top/a/"), 1},
        {{"--recursive", "top/?.RCP"}, top, cannot_read("top/a/"), 1},
        // The argument's own folder, then the one not-found message.
        {{"--recursive", "locked"}, {}, cannot_read("locked/") + not_found("locked/*.*"), 1},
        {{"--recursive", "locked/L.RCP"}, {}, cannot_read("locked/") + not_found("locked/L.RCP"), 1},
        // A name in full is looked up where the folder may be searched; the
        // tree below the folder could not be walked.
        {{"--recursive", "enter/IN.RCP"}, {"IN.RCP"}, cannot_read("enter/"), 1},
        // A tree whose only song lies in a folder that cannot be read.
        {{"--recursive", "empty/"}, {}, cannot_read("empty/shut/") + not_found("empty/*.*"), 1},
        // Each argument in turn.
        {{"--recursive", "locked/", "top"}, top, cannot_read("locked/") + not_found("locked/*.*") + cannot_read("top/a/"), 1},
        // Without --recursive nothing changes: a folder's own songs, and a
        // name in full looked up in a folder that may only be entered.
        {{"top/"}, {"A.RCP"}, "", 0},
        {{"enter/IN.RCP"}, {"IN.RCP"}, "", 0},
        {{"locked/"}, {}, not_found("locked/*.*"), 1},
    };
    run_cases(cases, dir.path, setup);
    // The current folder, when it is the one that cannot be read.
    run_cases({{{"--recursive", "*.RCP"}, {}, cannot_read("./") + not_found("*.RCP"), 1}}, dir.at("enter"), setup);
    for (const char* folder : {"top/a", "locked", "empty/shut", "enter"}) chmod(dir.at(folder).c_str(), 0755);
}

// ---- Folders of every mode, as a user that the modes bind.

namespace {

// What a run writes in order: the name of each FILE NAME line, and each
// message (a text that begins with a line end).
struct FolderCase {
    std::vector<std::string> args;
    std::vector<std::string> out;
    int status;
};

bool is_message(const std::string& item) { return item.compare(0, 2, "\r\n") == 0; }

// Both streams into one file, as `>out 2>&1` has them.
std::string merged_output(const std::vector<std::string>& args, const std::string& cwd, const ChildSetup& setup) {
    int fd = anonymous_file();
    wait_vorn(start_vorn(args, cwd, fd, fd, setup));
    lseek(fd, 0, SEEK_SET);
    std::string all = read_all(fd);
    close(fd);
    return all;
}

// Each case with --jobs 1 and --jobs 4: the names listed, the messages and
// the status; with both streams in one file, each message after the FILE
// NAME lines that come before it and before the others, in the same bytes
// on either number of threads.
void run_folder_cases(const std::vector<FolderCase>& cases, const std::string& cwd, const ChildSetup& setup) {
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(shown_arguments(c.args));
        std::vector<std::string> names;
        std::string messages;
        for (const std::string& item : c.out) {
            if (is_message(item))
                messages += item;
            else
                names.push_back(item);
        }
        std::string merged_alone;
        for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
            SCOPED_TRACE(jobs);
            std::vector<std::string> args = c.args;
            args.push_back(jobs);
            RunResult run = run_vorn(args, cwd, setup);
            EXPECT_EQ(listed_names(run.out), names);
            EXPECT_EQ(run.err, messages);
            EXPECT_EQ(run.status, c.status);
            const std::string merged = merged_output(args, cwd, setup);
            std::size_t from = 0;
            std::size_t names_before = 0;
            for (const std::string& item : c.out) {
                if (!is_message(item)) {
                    ++names_before;
                    continue;
                }
                std::size_t at = merged.find(item, from);
                if (at == std::string::npos) {
                    ADD_FAILURE() << "missing or out of order: " << testing::PrintToString(item);
                    continue;
                }
                EXPECT_EQ(listed_names(merged.substr(0, at)).size(), names_before) << testing::PrintToString(item);
                from = at + item.size();
            }
            if (merged_alone.empty())
                merged_alone = merged;
            else
                EXPECT_EQ(merged, merged_alone);
        }
    }
}

void set_mode(const std::string& path, mode_t mode) {
    if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("chmod " + path);
}

// Folders given modes that may shut out their owner too, given 0755 back
// at the end so that they can be removed.
struct ShutFolders {
    std::vector<std::string> paths;
    void shut(const std::string& path, mode_t mode) {
        set_mode(path, mode);
        paths.push_back(path);
    }
    ~ShutFolders() {
        for (const std::string& path : paths) chmod(path.c_str(), 0755);
    }
};

}  // namespace

TEST(Recursive, FoldersOfEveryModeAtTheTopAndDeepInTheTree) {
    // Folders that may not be read nor searched (none), whose names may be
    // read but not looked at (listable), that may be searched but not read
    // (enterable) and open ones, each with S.RCP and sub/S.RCP, at the top
    // and in tree/a/; tree/ holds A.RCP and S.RCP, tree/b/ S.RCP, and
    // tree/a/enterable/ A.RCP too; few/ holds S.RCP and listable/ with S.RCP
    // alone. Their owner has the rights that others have, so that the runs
    // are the same as another user or as the user who made them. Every
    // folder reachable: 0755 before they get their modes, every file 0644.
    Folder dir;
    ShutFolders modes;
    const std::vector<std::pair<const char*, mode_t>> kinds = {
        {"none", 0}, {"listable", 0444}, {"enterable", 0111}, {"open", 0755}};
    std::vector<std::string> folders = {"tree/b", "few/listable"};
    std::vector<std::string> songs = {"tree/A.RCP", "tree/S.RCP", "tree/b/S.RCP", "tree/a/enterable/A.RCP",
                                      "few/S.RCP", "few/listable/S.RCP"};
    for (const char* above : {"", "tree/a/"}) {
        for (const auto& kind : kinds) {
            const std::string folder = above + std::string(kind.first);
            folders.push_back(folder + "/sub");
            songs.push_back(folder + "/S.RCP");
            songs.push_back(folder + "/sub/S.RCP");
        }
    }
    for (const std::string& folder : folders) dir.folder(folder);
    for (const std::string& song : songs) dir.song(song);
    for (const std::string& song : songs) set_mode(dir.at(song), 0644);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path))
        if (entry.is_directory()) set_mode(entry.path().string(), 0755);
    set_mode(dir.path, 0755);
    for (const char* above : {"", "tree/a/"})
        for (const auto& kind : kinds) modes.shut(dir.at(above + std::string(kind.first)), kind.second);
    modes.shut(dir.at("few/listable"), 0444);
    ChildSetup setup;
    std::string why_not;
    if (!run_as_other_user(setup, dir.path, why_not)) GTEST_SKIP() << why_not;
    if (run_vorn({"open/"}, dir.path, setup).status == child_cannot_change_user)
        GTEST_SKIP() << "running as root, and the user cannot be changed to nobody here";

    const std::string r = "--recursive";
    const std::string deep_none = cannot_read("tree/a/none/");
    const std::string deep_listable = cannot_read("tree/a/listable/");
    const std::string deep_enterable = cannot_read("tree/a/enterable/");
    const std::vector<FolderCase> cases = {
        // Without --recursive: a pattern in a folder that cannot be read or
        // whose entries cannot be examined finds nothing; a name in full is
        // looked up where the folder may be searched.
        {{"open/"}, {"S.RCP"}, 0},
        {{"open"}, {"S.RCP"}, 0},
        {{"open/*.RCP"}, {"S.RCP"}, 0},
        {{"open/S.RCP"}, {"S.RCP"}, 0},
        {{"enterable/"}, {not_found("enterable/*.*")}, 1},
        {{"enterable"}, {not_found("enterable/*.*")}, 1},
        {{"enterable/*.RCP"}, {not_found("enterable/*.RCP")}, 1},
        {{"enterable/S.RCP"}, {"S.RCP"}, 0},
        {{"listable/"}, {not_found("listable/*.*")}, 1},
        {{"listable/*.RCP"}, {not_found("listable/*.RCP")}, 1},
        {{"listable/S.RCP"}, {not_found("listable/S.RCP")}, 1},
        {{"none/"}, {not_found("none/*.*")}, 1},
        {{"none/S.RCP"}, {not_found("none/S.RCP")}, 1},
        {{"tree/"}, {"A.RCP", "S.RCP"}, 0},
        {{"tree/a/enterable/S.RCP"}, {"S.RCP"}, 0},
        {{"tree/a/listable/"}, {not_found("tree/a/listable/*.*")}, 1},
        {{"tree/a/none/*.RCP"}, {not_found("tree/a/none/*.RCP")}, 1},
        // --recursive, the argument's own folder. One that may be searched
        // and not read: a name in full is looked up, then the folder is
        // named, for the tree below it; a pattern finds nothing there.
        {{r, "open"}, {"S.RCP", "sub/S.RCP"}, 0},
        {{r, "open/S.RCP"}, {"S.RCP", "sub/S.RCP"}, 0},
        {{r, "enterable"}, {cannot_read("enterable/"), not_found("enterable/*.*")}, 1},
        {{r, "enterable/*.RCP"}, {cannot_read("enterable/"), not_found("enterable/*.RCP")}, 1},
        {{r, "enterable/S.RCP"}, {"S.RCP", cannot_read("enterable/")}, 1},
        {{r, "enterable/Z.RCP"}, {cannot_read("enterable/"), not_found("enterable/Z.RCP")}, 1},
        // Names that may be read but not examined are no songs: the folder
        // is named as one that cannot be read, and its subfolder is not entered.
        {{r, "listable"}, {cannot_read("listable/"), not_found("listable/*.*")}, 1},
        {{r, "listable/*.RCP"}, {cannot_read("listable/"), not_found("listable/*.RCP")}, 1},
        {{r, "listable/S.RCP"}, {cannot_read("listable/"), not_found("listable/S.RCP")}, 1},
        {{r, "none/"}, {cannot_read("none/"), not_found("none/*.*")}, 1},
        {{r, "none/S.RCP"}, {cannot_read("none/"), not_found("none/S.RCP")}, 1},
        {{r, "tree/a/enterable/S.RCP"}, {"S.RCP", deep_enterable}, 1},
        {{r, "tree/a/listable/S.RCP"}, {deep_listable, not_found("tree/a/listable/S.RCP")}, 1},
        // Its songs asked for and not listed: never a silent success.
        {{r, "few"}, {"S.RCP", cannot_read("few/listable/")}, 1},
        {{r, "few/S.RCP"}, {"S.RCP", cannot_read("few/listable/")}, 1},
        // --recursive, deep in the tree: the folders in their order, each
        // that cannot be walked named in its place.
        {{r, "tree"},
         {"A.RCP", "S.RCP", deep_enterable, deep_listable, deep_none, "a/open/S.RCP", "a/open/sub/S.RCP", "b/S.RCP"},
         1},
        {{r, "tree/?.RCP"},
         {"A.RCP", "S.RCP", deep_enterable, deep_listable, deep_none, "a/open/S.RCP", "a/open/sub/S.RCP", "b/S.RCP"},
         1},
        {{r, "tree/S.RCP"},
         {"S.RCP", "a/enterable/S.RCP", deep_enterable, deep_listable, deep_none, "a/open/S.RCP",
          "a/open/sub/S.RCP", "b/S.RCP"},
         1},
        {{r, "tree/A.RCP"}, {"A.RCP", "a/enterable/A.RCP", deep_enterable, deep_listable, deep_none}, 1},
        {{r, "tree/Z.RCP"}, {deep_enterable, deep_listable, deep_none, not_found("tree/Z.RCP")}, 1},
        // Each argument in turn.
        {{r, "listable/", "enterable/S.RCP", "open"},
         {cannot_read("listable/"), not_found("listable/*.*"), "S.RCP", cannot_read("enterable/"), "S.RCP",
          "sub/S.RCP"},
         1},
    };
    run_folder_cases(cases, dir.path, setup);
    // The current folder, when it may be searched and not read.
    const std::vector<FolderCase> inside = {
        {{"S.RCP"}, {"S.RCP"}, 0},
        {{r, "S.RCP"}, {"S.RCP", cannot_read("./")}, 1},
        {{r, "*.RCP"}, {cannot_read("./"), not_found("*.RCP")}, 1},
    };
    run_folder_cases(inside, dir.at("enterable"), setup);
}

// ---- Standard input.

namespace {

// `listing` with the name of its first FILE NAME line replaced; both names
// fit the 12 columns of the name.
std::string renamed(std::string listing, const std::string& from, const std::string& to) {
    std::string a = "FILE NAME :" + from;
    std::string b = "FILE NAME :" + to;
    a.resize(23, ' ');
    b.resize(23, ' ');
    std::size_t at = listing.find(a);
    if (at == std::string::npos) throw std::runtime_error("no FILE NAME line for " + from);
    return listing.replace(at, a.size(), b);
}

RunResult run_with_input(const std::vector<std::string>& args, const std::string& cwd, int input_fd) {
    ChildSetup setup;
    setup.input_fd = input_fd;
    return run_vorn(args, cwd, setup);
}

// `listed` is `expected` but for the date and time of the FILE NAME line
// ("YYYY-MM-DD  HH:MM:SS" after the size).
void expect_same_but_the_time(const std::string& listed, const std::string& expected) {
    const std::size_t time_at = expected.find("byte  ") + 6;
    ASSERT_GT(listed.size(), time_at + 20);
    EXPECT_EQ(listed.substr(0, time_at), expected.substr(0, time_at));
    EXPECT_EQ(listed.substr(time_at + 20), expected.substr(time_at + 20));
}

}  // namespace

TEST(StandardInput, RedirectedFileIsListedAsDashWithItsOwnTime) {
    Folder dir;
    dir.song("SONG.RCP");
    // Standard input is the file itself: its size and time.
    int fd = open(dir.at("SONG.RCP").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    RunResult run = run_with_input({"-"}, dir.path, fd);
    close(fd);
    const std::string named = run_vorn({"SONG.RCP"}, dir.path).out;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, renamed(named, "SONG.RCP", "-"));
}

TEST(StandardInput, PipeIsListedWithTheTimeOfTheRun) {
    Folder dir;
    dir.song("SONG.RCP");
    const Bytes bytes = one_song();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(ends[1]);
    std::time_t before = std::time(nullptr);
    RunResult run = run_with_input({"/T1", "-"}, dir.path, ends[0]);
    close(ends[0]);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Everything but the time is the file's listing.
    const std::string named = renamed(run_vorn({"/T1", "SONG.RCP"}, dir.path).out, "SONG.RCP", "-");
    expect_same_but_the_time(run.out, named);
    const std::size_t time_at = named.find("byte  ") + 6;
    // "YYYY-MM-DD  HH:MM:SS" of the run, in local time.
    char expected[32];
    std::tm local{};
    localtime_r(&before, &local);
    std::strftime(expected, sizeof expected, "%Y-%m-%d", &local);
    EXPECT_EQ(run.out.substr(time_at, 10), expected);
}

TEST(StandardInput, NonBlockingPipeWhoseWriterComesLateIsWaitedFor) {
    // A parent may leave standard input non-blocking: the program finds the
    // pipe empty (EAGAIN), waits until it can read and reads on, piece by
    // piece, to the end. The pauses only make the writer late.
    Folder dir;
    dir.song("SONG.RCP");
    const Bytes bytes = one_song();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK), 0);
    ChildSetup setup;
    setup.input_fd = ends[0];
    int out_fd = anonymous_file();
    int err_fd = anonymous_file();
    StartedProgram program = start_vorn({"-"}, dir.path, out_fd, err_fd, setup);
    close(ends[0]);
    // A program that gave up early must fail the test, not end it by SIGPIPE.
    void (*before)(int) = signal(SIGPIPE, SIG_IGN);
    const std::size_t piece = bytes.size() / 3 + 1;
    bool all_written = true;
    for (std::size_t at = 0; at < bytes.size() && all_written; at += piece) {
        usleep(50000);
        std::size_t length = std::min(piece, bytes.size() - at);
        all_written = write(ends[1], bytes.data() + at, length) == static_cast<ssize_t>(length);
    }
    close(ends[1]);
    signal(SIGPIPE, before);
    EXPECT_TRUE(all_written);
    ProgramEnd end = wait_vorn(program);
    lseek(out_fd, 0, SEEK_SET);
    lseek(err_fd, 0, SEEK_SET);
    const std::string out = read_all(out_fd);
    const std::string err = read_all(err_fd);
    close(out_fd);
    close(err_fd);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(err, "");
    expect_same_but_the_time(out, renamed(run_vorn({"SONG.RCP"}, dir.path).out, "SONG.RCP", "-"));
}

TEST(StandardInput, EmptyAndOversizedInput) {
    Folder dir;
    // Nothing at all: the header cannot be read; "-" was still given, and found.
    RunResult empty = run_vorn({"-"}, dir.path);
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, cannot_read("-"));

    // More than the largest song can be: 1,414 + 36 * 65,535 bytes are read
    // and listed, the rest is not.
    constexpr std::size_t largest = 1414 + 36 * 65535;
    Bytes big = one_song();
    big.resize(3000000, 0xFF);
    write_file(dir.at("BIG.RCP"), big);
    Bytes cut(big.begin(), big.begin() + largest);
    write_file(dir.at("CUT.RCP"), cut);
    int fd = open(dir.at("BIG.RCP").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    RunResult run = run_with_input({"-"}, dir.path, fd);
    close(fd);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::string expected = renamed(run_vorn({"CUT.RCP"}, dir.path).out, "CUT.RCP", "-");
    // CUT.RCP is younger than BIG.RCP: compare all but the time.
    EXPECT_NE(run.out.find("2360674byte  "), std::string::npos);
    expect_same_but_the_time(run.out, expected);
}

TEST(StandardInput, DashAmongOtherArguments) {
    Folder dir;
    dir.song("SONG.RCP");
    int fd = open(dir.at("SONG.RCP").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // "--" leaves "-" as standard input; a second "-" finds it at its end.
    RunResult run = run_with_input({"SONG.RCP", "--", "-", "-"}, dir.path, fd);
    close(fd);
    EXPECT_EQ(listed_names(run.out), (std::vector<std::string>{"SONG.RCP", "-"}));
    EXPECT_EQ(run.err, cannot_read("-"));
    EXPECT_EQ(run.status, 0);
}

// ---- Names typed in UTF-8 against names stored in Shift_JIS.

TEST(TypedInUtf8, FindsNamesStoredInShiftJis) {
    Folder dir;
    dir.song(tesuto_cp932 + ".RCP");
    dir.song("\xB1\xB2.RCP");  // ｱｲ in half-width katakana, one byte each
    dir.song("\x82\xA0.RCP");  // あ in Shift_JIS
    dir.song("\xE3\x81\x82.RCP");  // あ in UTF-8
    dir.song("?\x96\xEC\x89\xC6.RCP");  // ?野家 with an ASCII "?"
    const std::string a_twice = "\x82\xA0.RCP";  // both あ show alike
    const std::vector<ArgumentCase> cases = {
        {{tesuto + ".RCP"}, {tesuto_cp932 + ".RCP"}, "", 0},
        {{"*" + su + "*"}, {tesuto_cp932 + ".RCP"}, "", 0},
        {{"\xE3\x83\x86*.rcp"}, {tesuto_cp932 + ".RCP"}, "", 0},
        // An ASCII pattern: two single-byte characters.
        {{"??.RCP"}, {"\xB1\xB2.RCP"}, "", 0},
        {{"\xEF\xBD\xB1\xEF\xBD\xB2.RCP"}, {"\xB1\xB2.RCP"}, "", 0},  // ｱｲ typed in UTF-8
        // あ typed either way finds both of its forms.
        {{"\xE3\x81\x82.*"}, {a_twice, a_twice}, "", 0},
        {{"\x82\xA0.*"}, {a_twice, a_twice}, "", 0},
        // A character that code page 932 lacks equals only itself, never "?".
        {{"\xF0\xA0\xAE\xB7\xE9\x87\x8E\xE5\xAE\xB6.RCP"}, {}, not_found("?\x96\xEC\x89\xC6.RCP"), 1},
    };
    run_cases(cases, dir.path);
}

TEST(TypedInUtf8, NamesThatShowAlikeKeepTheOrderOfTheirBytes) {
    // Each pair shows as one name; the one whose stored bytes come first
    // is given the song of one track, the other one of two tracks.
    SongBuilder two;
    two.track_count(2);
    two.add_track().note(60, 48, 40, 100).end();
    two.add_track().note(62, 48, 40, 100).end();
    struct Pair {
        std::string first, second, pattern;
    };
    const Pair pairs[] = {
        {"C\x02.RCP", "C\x12.RCP", "C?.RCP"},
        {"\x82\xA0.RCP", "\xE3\x81\x82.RCP", "*.RCP"},  // あ in Shift_JIS, then in UTF-8
    };
    for (const Pair& p : pairs) {
        for (bool reversed : {false, true}) {
            Folder dir;
            // Made in either order, so that the folder's own order cannot decide.
            if (reversed) write_file(dir.at(p.second), two.bytes());
            dir.song(p.first);
            if (!reversed) write_file(dir.at(p.second), two.bytes());
            RunResult run = run_vorn({p.pattern}, dir.path);
            SCOPED_TRACE(p.pattern);
            ASSERT_EQ(listed_names(run.out).size(), 2u);
            std::size_t second_file = run.out.rfind("FILE NAME :");
            EXPECT_EQ(count_of(run.out.substr(0, second_file), "Truck No."), 1u);
            EXPECT_EQ(count_of(run.out.substr(second_file), "Truck No."), 2u);
        }
    }
}

TEST(TypedInUtf8, JisVariantCharactersShowAndMatchAsTheirCodePage932Form) {
    struct Variant {
        std::string utf8;     // as macOS and JIS-based systems write it
        std::string windows;  // the code point that Windows writes
        std::string cp932;
    };
    const Variant variants[] = {
        {"\xE3\x80\x9C", "\xEF\xBD\x9E", "\x81\x60"},  // U+301C wave dash, U+FF5E
        {"\xE2\x80\x96", "\xE2\x88\xA5", "\x81\x61"},  // U+2016, U+2225
        {"\xE2\x88\x92", "\xEF\xBC\x8D", "\x81\x7C"},  // U+2212 minus sign, U+FF0D
        {"\xC2\xA2", "\xEF\xBF\xA0", "\x81\x91"},      // U+00A2, U+FFE0
        {"\xC2\xA3", "\xEF\xBF\xA1", "\x81\x92"},      // U+00A3, U+FFE1
        {"\xC2\xAC", "\xEF\xBF\xA2", "\x81\xCA"},      // U+00AC, U+FFE2
    };
    const std::string natsu = "\xE5\xA4\x8F", natsu_cp932 = "\x89\xC4";  // 夏
    const std::string aki = "\xE7\xA7\x8B", aki_cp932 = "\x8F\x48";      // 秋
    for (const Variant& v : variants) {
        Folder dir;
        const std::string stored = natsu + v.utf8 + aki + ".RCP";
        const std::string typed_as_on_windows = natsu + v.windows + aki + ".RCP";
        const std::string shown = natsu_cp932 + v.cp932 + aki_cp932 + ".RCP";
        const std::string star_pattern = "*" + v.windows + "*";
        dir.song(stored);
        SCOPED_TRACE(shown);
        run_cases({{{"*.RCP"}, {shown}, "", 0},
                   {{stored}, {shown}, "", 0},
                   {{typed_as_on_windows}, {shown}, "", 0},
                   {{shown}, {shown}, "", 0},
                   {{star_pattern}, {shown}, "", 0}},
                  dir.path);
    }
}

// The Windows side of the system layer, which the cross-check against the
// native program cannot reach: entries left out by their attributes, names
// that code page 932 cannot hold, files opened by their UTF-16 names, and
// arguments and streams of the program itself.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdint>
#include <chrono>
#include <functional>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "song_builder/rcp_builder.h"
#include "system/dir_search.h"
#include "system/input_file.h"
#include "system/page_files.h"
#include "vorn_version.h"

namespace {

// "ピアノ.RCP" in code page 932 and in UTF-8.
const std::string piano_932 = "\x83\x73\x83\x41\x83\x6d.RCP";
const std::string piano_utf8 = "\xe3\x83\x94\xe3\x82\xa2\xe3\x83\x8e.RCP";

void write_wide(const std::filesystem::path& path, const Bytes& bytes) {
    std::FILE* file = _wfopen(path.wstring().c_str(), L"wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

std::vector<std::string> found_names(const std::string& directory, const std::string& pattern) {
    DirSearch search;
    FindEntry entry;
    std::vector<std::string> names;
    for (bool found = find_first(search, directory, pattern, entry); found; found = find_next(search, entry))
        names.push_back(entry.name);
    return names;
}

TEST(WindowsSearch, OnlyNormalReadOnlyAndArchivedFilesAreFound) {
    struct Case {
        const wchar_t* name;
        DWORD attributes;
    };
    const Case cases[] = {
        {L"NORMAL.RCP", FILE_ATTRIBUTE_NORMAL},
        {L"READONLY.RCP", FILE_ATTRIBUTE_READONLY},
        {L"ARCHIVE.RCP", FILE_ATTRIBUTE_ARCHIVE},
        {L"HIDDEN.RCP", FILE_ATTRIBUTE_HIDDEN},
        {L"SYSTEM.RCP", FILE_ATTRIBUTE_SYSTEM},
        {L"HIDSYS.RCP", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {L"RDHID.RCP", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
    };
    std::filesystem::path dir = make_temp_dir();
    for (const Case& c : cases) {
        write_wide(dir / c.name, demo_song());
        ASSERT_TRUE(SetFileAttributesW((dir / c.name).wstring().c_str(), c.attributes)) << c.name;
    }
    std::filesystem::create_directory(dir / L"FOLDER.RCP");

    std::vector<std::string> expected = {"ARCHIVE.RCP", "NORMAL.RCP", "READONLY.RCP"};
    EXPECT_EQ(found_names(dir.string() + "\\", "*.RCP"), expected);

    // Read-only files could not be removed with the directory.
    for (const Case& c : cases) SetFileAttributesW((dir / c.name).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsSearch, NamesAreMatchedShownAndOpenedInTheirOwnForm) {
    struct Case {
        const wchar_t* stored;
        const char* pattern;  // UTF-8, as the arguments reach the search
        std::string name;     // UTF-8, what is opened
        std::string shown;    // code page 932
    };
    const Case cases[] = {
        // Japanese, matched in characters and shown in code page 932.
        {L"\u30d4\u30a2\u30ce.RCP", "\xe3\x83\x94*.RCP", piano_utf8, piano_932},
        {L"\u30d4\u30a2\u30ce.RCP", "???.rcp", piano_utf8, piano_932},
        // "é" has no code in code page 932: shown as "?", still opened.
        {L"caf\u00e9.RCP", "CAF?.RCP", "caf\xc3\xa9.RCP", "caf?.RCP"},
        // Greek is in code page 932 ("Ω" is 0x83 0xB6).
        {L"\u03a9.RCP", "*.rcp", "\xce\xa9.RCP", "\x83\xb6.RCP"},
        // One character beyond U+FFFF, two UTF-16 units: one character, one "?".
        {L"a\U0001F3B9.RCP", "A?.RCP", "a\xf0\x9f\x8e\xb9.RCP", "a?.RCP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::filesystem::path dir = make_temp_dir();
        Bytes song = demo_song();
        write_wide(dir / c.stored, song);
        std::string prefix = dir.string() + "\\";
        DirSearch search;
        FindEntry entry;
        ASSERT_TRUE(find_first(search, prefix, c.pattern, entry));
        EXPECT_EQ(entry.name, c.name);
        EXPECT_EQ(entry.shown_name, c.shown);
        EXPECT_EQ(entry.size, song.size());
        EXPECT_FALSE(find_next(search, entry));

        InputBuffer buffer;
        ASSERT_TRUE(make_input_buffer(buffer));
        InputFile file = open_input(prefix + entry.name, buffer);
        ASSERT_TRUE(file.open);
        Bytes read(song.size());
        EXPECT_TRUE(read_input(file, read.data(), read.size()));
        EXPECT_EQ(read, song);
        std::uint8_t past;
        EXPECT_FALSE(read_input(file, &past, 1));
        EXPECT_TRUE(input_at_end(file));
    }
}

TEST(WindowsSearch, TimesBeyondWhatTheSystemCanBreakDownAreClamped) {
    // In every time zone: far before 1980 packs as its first moment, far
    // after 2107 as its last, also beyond the range of FILETIME.
    constexpr std::uint16_t first_date = (0 << 9) | (1 << 5) | 1;     // 1980-01-01
    constexpr std::uint16_t last_date = (127 << 9) | (12 << 5) | 31;  // 2107-12-31
    constexpr std::uint16_t last_time = (23 << 11) | (59 << 5) | 29;  // 23:59:58
    const struct {
        std::int64_t when;
        std::uint16_t date;
        std::uint16_t time;
    } cases[] = {
        {std::numeric_limits<std::int64_t>::min(), first_date, 0},
        {-11644473601, first_date, 0},  // a second before 1601
        {-11644473600, first_date, 0},
        {4354819200 + 400LL * 86400, last_date, last_time},
        {922337203685, last_date, last_time},  // about the last FILETIME
        {922337203686, last_date, last_time},  // past it
        {std::numeric_limits<std::int64_t>::max(), last_date, last_time},
    };
    for (const auto& c : cases) {
        std::uint16_t date = 0xAAAA;
        std::uint16_t time = 0xAAAA;
        pack_dos_time(static_cast<std::time_t>(c.when), date, time);
        EXPECT_EQ(date, c.date) << "at " << c.when;
        EXPECT_EQ(time, c.time) << "at " << c.when;
    }
}

TEST(WindowsProgram, JapaneseArgumentFindsItsFileWhateverTheCodePage) {
    std::filesystem::path dir = make_temp_dir();
    write_wide(dir / L"\u30d4\u30a2\u30ce.RCP", demo_song());
    // In the ANSI code page 1252 the argument would arrive as "???.RCP",
    // which would find this one too.
    write_wide(dir / L"ABC.RCP", demo_song());
    RunResult run = run_vorn({piano_utf8, "/T0"}, dir.string());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("\r\nFILE NAME :" + piano_932 + " "), std::string::npos);
    EXPECT_EQ(run.out.find("FILE NAME :ABC.RCP"), std::string::npos);
}

TEST(WindowsProgram, EveryLineEndsInOneCrLf) {
    std::filesystem::path dir = make_temp_dir();
    write_file((dir / "DEMO.RCP").string(), demo_song());
    for (const char* stream : {"listing", "messages"}) {
        SCOPED_TRACE(stream);
        bool listing = std::string(stream) == "listing";
        RunResult run = run_vorn({listing ? "DEMO.RCP" : "NONE.RCP"}, dir.string());
        const std::string& text = listing ? run.out : run.err;
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find("\r\r"), std::string::npos);
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "bare LF at " << at;
    }
}

TEST(WindowsProgram, TheListingsOwnOutputFileIsNotRead) {
    // `vorn.exe B.RCP C.RCP >> B.RCP`: the standard output appends to the
    // song, which is not read; C.RCP is listed into it.
    std::filesystem::path dir = make_temp_dir();
    const Bytes song = demo_song();
    write_file((dir / "B.RCP").string(), song);
    write_file((dir / "C.RCP").string(), song);
    const std::string c_listing = run_vorn({"C.RCP"}, dir.string()).out;
    HANDLE appending = CreateFileW((dir / "B.RCP").wstring().c_str(), FILE_APPEND_DATA,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(appending, INVALID_HANDLE_VALUE);
    int out_fd = _open_osfhandle(reinterpret_cast<intptr_t>(appending), _O_WRONLY | _O_BINARY);
    ASSERT_GE(out_fd, 0);
    int err_fd = anonymous_file();
    ProgramEnd end = wait_vorn(start_vorn({"B.RCP", "C.RCP"}, dir.string(), out_fd, err_fd));
    _close(out_fd);
    _lseek(err_fd, 0, SEEK_SET);
    const std::string err = read_all(err_fd);
    _close(err_fd);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(err, cannot_read("B.RCP"));
    const Bytes now = read_file((dir / "B.RCP").string());
    EXPECT_EQ(std::string(now.begin(), now.end()), std::string(song.begin(), song.end()) + c_listing);
}

// ---- File arguments as on POSIX, with the folders and attributes of Windows.

// The names on the FILE NAME lines, in order.
std::vector<std::string> listed_names(const std::string& listing) {
    const std::string head = "FILE NAME :";
    std::vector<std::string> names;
    for (const std::string& line : split_crlf(listing)) {
        if (line.compare(0, head.size(), head) != 0) continue;
        std::size_t size_at = line.find("byte  ");
        std::size_t name_end = line.find_last_not_of("0123456789", size_at - 1);
        names.push_back(line.substr(head.size(), line.find_last_not_of(' ', name_end) + 1 - head.size()));
    }
    return names;
}

std::string show(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += "[" + a + "] ";
    return text;
}

TEST(WindowsProgram, TypedNamesFoldersAndRecursion) {
    std::filesystem::path dir = make_temp_dir();
    for (const wchar_t* name : {L"SONG.RCP", L"TUNE.R36", L"HIDDEN.RCP", L"songs\\A.RCP", L"songs\\B.R36",
                                L"songs\\sub\\C.RCP", L"songs\\hid\\H.RCP", L"songs\\\u66f2\\D.RCP",
                                L"empty.RCP\\.keep", L"other\\songs.RCP"}) {
        std::filesystem::create_directories((dir / name).parent_path());
        write_wide(dir / name, demo_song());
    }
    ASSERT_TRUE(SetFileAttributesW((dir / L"HIDDEN.RCP").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW((dir / L"songs\\hid").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN));
    const std::string kyoku = "\x8b\xc8";  // 曲 in code page 932
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> listed;
        int status;
    };
    const std::vector<Case> cases = {
        // A name in full is looked up, in whatever case the system finds it, and shown as typed.
        {{"SONG.RCP"}, {"SONG.RCP"}, 0},
        {{"song.rcp"}, {"song.rcp"}, 0},
        {{"tune.r36"}, {"tune.r36"}, 0},
        // A hidden file typed in full is listed; a search leaves it out.
        {{"HIDDEN.RCP"}, {"HIDDEN.RCP"}, 0},
        {{"HIDDEN.*"}, {}, 1},
        {{"MISSING.RCP"}, {}, 1},
        // A folder named like a song is no song, and this one holds none.
        {{"empty.RCP"}, {}, 1},
        // Folders, with either separator.
        {{"songs\\"}, {"A.RCP", "B.R36"}, 0},
        {{"songs/"}, {"A.RCP", "B.R36"}, 0},
        {{"songs"}, {"A.RCP", "B.R36"}, 0},
        // Below: the folder's own files, then its subfolders; paths with "\"; the hidden folder left out.
        {{"--recursive", "songs\\"}, {"A.RCP", "B.R36", "sub\\C.RCP", kyoku + "\\D.RCP"}, 0},
        {{"--recursive", "songs\\?.RCP"}, {"A.RCP", "sub\\C.RCP", kyoku + "\\D.RCP"}, 0},
        // A folder's name alone is its tree: other\songs.RCP is not searched for.
        {{"--recursive", "songs"}, {"A.RCP", "B.R36", "sub\\C.RCP", kyoku + "\\D.RCP"}, 0},
        // "/" begins a switch on Windows, "--" ends the switches.
        {{"/S", "--", "SONG.RCP"}, {"SONG.RCP"}, 0},
    };
    for (const Case& c : cases) {
        RunResult run = run_vorn(c.args, dir.string());
        EXPECT_EQ(listed_names(run.out), c.listed) << show(c.args);
        EXPECT_EQ(run.status, c.status) << show(c.args) << run.err;
    }
    // The one message for a folder that holds no song names its pattern.
    RunResult empty = run_vorn({"empty.RCP"}, dir.string());
    EXPECT_NE(empty.err.find("[empty.RCP\\*.*]"), std::string::npos);
    SetFileAttributesW((dir / L"HIDDEN.RCP").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Folders below the 260 characters of a plain path, made and removed by
// their full paths in the \\?\ form.
TEST(WindowsProgram, RecursiveWalkGoesBelowTheShortPathLimit) {
    const std::string dir = make_temp_dir();
    const std::wstring top = L"\\\\?\\" + std::filesystem::absolute(dir).make_preferred().wstring();
    const std::wstring name = L"a folder with a long name";
    std::vector<std::wstring> folders;
    std::wstring path = top + L"\\t";
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    std::string shown;
    for (int depth = 0; depth < 40; ++depth) {
        path += L"\\" + name;
        ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << depth;
        folders.push_back(path);
        shown += "a folder with a long name\\";
    }
    ASSERT_GT(path.size(), 1000u);
    write_wide(path + L"\\DEEP.RCP", demo_song());
    RunResult run = run_vorn({"--recursive", "t"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(listed_names(run.out), std::vector<std::string>{shown + "DEEP.RCP"});
    DeleteFileW((path + L"\\DEEP.RCP").c_str());
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) RemoveDirectoryW(folder->c_str());
}

TEST(WindowsProgram, HelpVersionAndUnknownOptionEndTheirLinesInCrLf) {
    std::filesystem::path dir = make_temp_dir();
    for (const char* mode : {"--cp932", "--utf8"}) {
        SCOPED_TRACE(mode);
        RunResult help = run_vorn({mode, "--help"}, dir.string());
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.substr(0, 30), "Usage: vorn.exe [switches] [--");
        EXPECT_NE(help.out.find("vorn.html beside vorn.exe\r\n"), std::string::npos);
        RunResult version = run_vorn({mode, "--version"}, dir.string());
        EXPECT_EQ(version.out, std::string("vorn ") + vorn_version + "\r\n");
        RunResult unknown = run_vorn({mode, "--utf-8"}, dir.string());
        EXPECT_EQ(unknown.status, 2);
        EXPECT_EQ(unknown.err, "vorn: unknown option '--utf-8' (vorn --help lists the options)\r\n");
        for (const std::string* text : {&help.out, &version.out, &unknown.err})
            for (std::size_t at = text->find('\n'); at != std::string::npos; at = text->find('\n', at + 1))
                ASSERT_TRUE(at > 0 && (*text)[at - 1] == '\r') << "bare LF at " << at;
    }
}

TEST(WindowsProgram, StandardInputIsReadAsRawBytes) {
    // A comment whose text holds CR LF and Ctrl-Z: a text-mode read would
    // drop the CR and end the input at the Ctrl-Z.
    SongBuilder song;
    song.track_count(1);
    song.add_track().comment_event("A\r\nB\x1a" "C").note(60, 48, 40, 100).measure_end().end();
    std::filesystem::path dir = make_temp_dir();
    write_file((dir / "SONG.RCP").string(), song.bytes());
    const std::string named = run_vorn({"SONG.RCP"}, dir.string()).out;
    int fd = _wopen((dir / L"SONG.RCP").wstring().c_str(), _O_RDONLY | _O_BINARY);
    ASSERT_GE(fd, 0);
    ChildSetup setup;
    setup.input_fd = fd;
    RunResult run = run_vorn({"-"}, dir.string(), setup);
    _close(fd);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The same listing but for the name, "-" in its 12 columns.
    std::string expected = named;
    const std::string from = "FILE NAME :SONG.RCP    ";
    ASSERT_NE(expected.find(from), std::string::npos);
    expected.replace(expected.find(from), from.size(), "FILE NAME :-           ");
    EXPECT_EQ(run.out, expected);
}

// ---- Pages: what sits in the folder is never followed or written, and
// the folder is one run's at a time, as on POSIX.

std::string text_of(const std::filesystem::path& path) {
    Bytes bytes = read_file(path.string());
    return {bytes.begin(), bytes.end()};
}

Bytes titled_song(const std::string& title) {
    SongBuilder song;
    song.track_count(1).time_base(48).title(title);
    song.add_track().note(60, 48, 24, 100).end();
    return song.bytes();
}

// The tree under `dir` without following a link, but for the names of `left_out`.
std::map<std::string, std::string> tree_of(const std::filesystem::path& dir, const std::set<std::string>& left_out = {}) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string name = std::filesystem::relative(entry.path(), dir).generic_string();
        if (left_out.count(name) != 0) continue;
        DWORD attributes = GetFileAttributesW(entry.path().wstring().c_str());
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            tree[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
        else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            tree[name] = "folder";
        else
            tree[name] = "file " + text_of(entry.path());
    }
    return tree;
}

std::set<std::string> names_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

int temporaries_in(const std::filesystem::path& dir) {
    int count = 0;
    for (const std::string& name : names_in(dir)) count += name.starts_with(".vorn-") && name.ends_with(".tmp") ? 1 : 0;
    return count;
}

bool comes_to_hold(const std::function<bool()>& ready) {
    for (int tries = 0; tries < 2000; ++tries) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string without_cr(std::string text) {
    std::erase(text, '\r');
    return text;
}

// A symbolic link, where the system lets the tests make one: one that
// reports success may have made nothing.
bool make_link(const std::filesystem::path& target, const std::filesystem::path& link) {
    if (!CreateSymbolicLinkW(link.wstring().c_str(), target.wstring().c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return false;
    DWORD attributes = GetFileAttributesW(link.wstring().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

struct PlantedOnWindows {
    const char* what;
    // False, with nothing made, where the system does not let the tests make it.
    bool (*plant)(const std::filesystem::path& dir, const std::filesystem::path& path);
};

const std::vector<PlantedOnWindows> planted_on_windows = {
    {"a link out of the folder",
     [](const std::filesystem::path& dir, const std::filesystem::path& path) {
         return make_link(dir / "outside" / "target.html", path);
     }},
    {"a dangling link",
     [](const std::filesystem::path& dir, const std::filesystem::path& path) {
         return make_link(dir / "outside" / "none.html", path);
     }},
    {"a hard link to the song",
     [](const std::filesystem::path& dir, const std::filesystem::path& path) {
         return CreateHardLinkW(path.wstring().c_str(), (dir / "SONG.RCP").wstring().c_str(), nullptr) != 0;
     }},
    {"a folder",
     [](const std::filesystem::path&, const std::filesystem::path& path) {
         return std::filesystem::create_directory(path);
     }},
    {"a file of the user's",
     [](const std::filesystem::path&, const std::filesystem::path& path) {
         write_file(path.string(), Bytes{'m', 'i', 'n', 'e'});
         return true;
     }},
};

TEST(WindowsPages, WhatSitsInTheFolderIsNeverFollowedOrWritten) {
    for (const PlantedOnWindows& thing : planted_on_windows) {
        for (const std::string place : {"0001.html", "index.html", "0001.html.tmp", "index.html.tmp"}) {
            SCOPED_TRACE(std::string(thing.what) + " at " + place);
            std::filesystem::path dir = make_temp_dir();
            write_file((dir / "SONG.RCP").string(), titled_song("Song"));
            std::filesystem::create_directory(dir / "outside");
            write_file((dir / "outside" / "target.html").string(), Bytes{'o', 'u', 't'});
            ASSERT_EQ(run_vorn({"--html", "earlier", "SONG.RCP"}, dir.string()).status, 0);
            std::filesystem::create_directory(dir / "out");
            if (!thing.plant(dir, dir / "out" / place)) {
                std::cout << "skipped: the system does not let the tests make " << thing.what << "\n";
                break;
            }
            const bool final_name = !place.ends_with(".tmp");
            const std::set<std::string> pages = {"out/0001.html", "out/index.html"};
            const auto before = tree_of(dir, final_name ? std::set<std::string>{} : pages);
            RunResult run = run_vorn({"--html", "out", "SONG.RCP"}, dir.string());
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(tree_of(dir, final_name ? std::set<std::string>{} : pages), before);
            if (final_name) {
                EXPECT_EQ(run.status, 1);
                EXPECT_EQ(without_cr(run.err), "vorn: 'out\\" + place + "' is no page of vorn; it is left as it is\n");
                EXPECT_EQ(names_in(dir / "out"), std::set<std::string>{place});
            } else {
                EXPECT_EQ(run.status, 0);
                EXPECT_EQ(run.err, "");
                EXPECT_EQ(names_in(dir / "out"), (std::set<std::string>{place, "0001.html", "index.html"}));
                EXPECT_EQ(text_of(dir / "out" / "0001.html"), text_of(dir / "earlier" / "0001.html"));
                EXPECT_EQ(text_of(dir / "out" / "index.html"), text_of(dir / "earlier" / "index.html"));
            }
        }
    }
}

TEST(WindowsPages, ARunEndedBeforeItsPagesAreInPlaceLeavesTheEarlierOnesWhole) {
    std::filesystem::path dir = make_temp_dir();
    for (const char* name : {"O1", "O2", "O3", "O4", "N1", "N2"})
        write_file((dir / (std::string(name) + ".RCP")).string(), titled_song(std::string("Title of ") + name));
    ASSERT_EQ(run_vorn({"--html", "out", "O1.RCP", "O2.RCP", "O3.RCP", "O4.RCP"}, dir.string()).status, 0);
    const auto earlier = tree_of(dir / "out");

    // Two pages written, and the run waits for its standard input: ended there.
    int input[2];
    ASSERT_EQ(_pipe(input, 4096, _O_BINARY), 0);
    ChildSetup setup;
    setup.input_fd = input[0];
    int out_fd = anonymous_file();
    int err_fd = anonymous_file();
    StartedProgram ended = start_vorn({"--html", "out", "N1.RCP", "N2.RCP", "-"}, dir.string(), out_fd, err_fd, setup);
    _close(input[0]);
    EXPECT_TRUE(comes_to_hold([&] { return temporaries_in(dir / "out") == 2; }));
    TerminateProcess(reinterpret_cast<HANDLE>(ended.process), 9);
    wait_vorn(ended);
    _close(input[1]);
    _close(out_fd);
    _close(err_fd);
    auto now = tree_of(dir / "out");
    std::erase_if(now, [](const auto& entry) { return entry.first.starts_with(".vorn-"); });
    EXPECT_EQ(now, earlier);

    // The next run clears what that one left, and the marked pages past its last, past a gap too.
    std::filesystem::remove(dir / "out" / "0002.html");
    write_file((dir / "out" / "notes.txt").string(), Bytes{'m', 'i', 'n', 'e'});
    RunResult next = run_vorn({"--html", "out", "N1.RCP"}, dir.string());
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(names_in(dir / "out"), (std::set<std::string>{"index.html", "0001.html", "notes.txt"}));
    EXPECT_NE(text_of(dir / "out" / "0001.html").find("<title>Title of N1</title>"), std::string::npos);
}

TEST(WindowsPages, ASecondRunIntoTheFolderRefuses) {
    std::filesystem::path dir = make_temp_dir();
    write_file((dir / "A.RCP").string(), titled_song("A"));
    std::filesystem::create_directory(dir / "out");
    {
        FolderLock held;
        ASSERT_EQ(lock_folder((dir / "out").string() + "\\", held), LockResult::held);
        RunResult second = run_vorn({"--html", "out", "A.RCP"}, dir.string());
        EXPECT_EQ(second.status, 1);
        EXPECT_EQ(without_cr(second.err), "vorn: another run of vorn is writing into 'out'\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "out" / "index.html"));
    }
    RunResult free = run_vorn({"--html", "out", "A.RCP"}, dir.string());
    EXPECT_EQ(free.status, 0) << free.err;
    EXPECT_EQ(names_in(dir / "out"), (std::set<std::string>{"index.html", "0001.html"}));
}

}  // namespace

// The files of a folder of pages: a new file is made only where nothing has
// the name (what is there is never opened, changed or followed), a file's
// start is read only from a regular file and without waiting, and one lock
// per folder at a time.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "song_builder/rcp_builder.h"
#include "system/page_files.h"

namespace {

namespace fs = std::filesystem;

std::string text_of(const std::string& path) {
    Bytes bytes = read_file(path);
    return {bytes.begin(), bytes.end()};
}

void write_text(const std::string& path, const std::string& text) { write_file(path, Bytes(text.begin(), text.end())); }

// A symbolic link, where the system lets the tests make one.
bool make_link(const std::string& target, const std::string& link) {
    // The error_code overload turns a refusal by the system into false instead of an exception.
    // The target need not exist, which the dangling case depends on.
    std::error_code error;
    fs::create_symlink(target, link, error);
    return !error;
}

// What may sit at a name already: each is left exactly as it was.
struct Existing {
    // Shown in traces and skip messages, and also compared with "a file" by the test of file
    // starts, so that text must change in both places.
    const char* what;
    // Here `name` is the full path to occupy and `dir` is the folder that holds it. One test calls
    // this twice in one folder with different names, so anything extra put in `dir` must survive
    // being made again, as "elsewhere" does by being rewritten with the same text.
    bool (*make)(const std::string& dir, const std::string& name);  // false: the system cannot make it
    bool (*unchanged)(const std::string& dir, const std::string& name);
};

const std::vector<Existing>& existing_things() {
    // The lambdas capture nothing, which is what lets them become the plain function pointers of
    // Existing.
    static const std::vector<Existing> things = {
        {"a file",
         [](const std::string&, const std::string& name) {
             write_text(name, "theirs");
             return true;
         },
         [](const std::string&, const std::string& name) {
             // The link check is needed because reading follows links: a link to a file holding
             // "theirs" would pass on its text alone.
             return !fs::is_symlink(name) && text_of(name) == "theirs";
         }},
        {"a link to a file elsewhere",
         [](const std::string& dir, const std::string& name) {
             write_text(dir + "/elsewhere", "theirs");
             return make_link(dir + "/elsewhere", name);
         },
         [](const std::string& dir, const std::string& name) {
             // Three ways to go wrong: the link replaced by a file, the link pointed elsewhere, or
             // its target written through it.
             return fs::is_symlink(name) && fs::read_symlink(name) == fs::path(dir + "/elsewhere") &&
                    text_of(dir + "/elsewhere") == "theirs";
         }},
        {"a dangling link",
         [](const std::string& dir, const std::string& name) { return make_link(dir + "/nothing", name); },
         [](const std::string& dir, const std::string& name) {
             // Creating a file through the dangling link would make "nothing", so its continued
             // absence shows that the link was not followed.
             return fs::is_symlink(name) && !fs::exists(fs::symlink_status(dir + "/nothing"));
         }},
        {"a folder",
         [](const std::string&, const std::string& name) { return fs::create_directory(name); },
         [](const std::string&, const std::string& name) { return fs::is_directory(name) && fs::is_empty(name); }},
    };
    return things;
}

TEST(PageFiles, ANewFileIsMadeOnlyWhereNothingHasTheName) {
    const std::string dir = make_temp_dir();
    EXPECT_EQ(write_new_file(dir + "/new", "text\n"), NewFile::written);
    EXPECT_EQ(text_of(dir + "/new"), "text\n");
    for (const Existing& thing : existing_things()) {
        SCOPED_TRACE(thing.what);
        const std::string case_dir = make_temp_dir();
        const std::string name = case_dir + "/page";
        if (!thing.make(case_dir, name)) {
            std::cout << "skipped: the system cannot make " << thing.what << " here\n";
            continue;
        }
        EXPECT_EQ(write_new_file(name, "text\n"), NewFile::exists);
        EXPECT_TRUE(thing.unchanged(case_dir, name));

        // A temporary name that is taken is passed over for the next.
        const std::string taken = case_dir + "/.vorn-0123456789abcdef.tmp";
        ASSERT_TRUE(thing.make(case_dir, taken));
        TemporaryNames names;
        // Fixing the base makes the names predictable, so that the one just occupied is the one
        // this base spells.
        names.base = 0x0123456789abcdefu;
        std::string path;
        ASSERT_TRUE(write_temporary_file(case_dir + "/", names, "page\n", path));
        // The name is the base plus one as 16 lower-case hex digits: the last byte ef becomes f0,
        // carrying into the digit before it, so ...cdef gives ...cdf0.
        EXPECT_EQ(path, case_dir + "/.vorn-0123456789abcdf0.tmp");
        EXPECT_EQ(text_of(path), "page\n");
        EXPECT_TRUE(thing.unchanged(case_dir, taken));
    }
}

TEST(PageFiles, AFileStartIsReadFromARegularFileAlone) {
    const std::string dir = make_temp_dir();
    write_text(dir + "/page", "0123456789");
    // Smaller than the ten bytes of the page, so the read has to stop at the buffer's size: 4
    // bytes, "0123". The text is then built from `got`, as no terminator is counted on.
    char buffer[4];
    std::size_t got = 0;
    FileIdentity identity;
    EXPECT_EQ(read_file_start(dir + "/page", buffer, sizeof buffer, got, identity), FileStart::read);
    EXPECT_EQ(std::string(buffer, got), "0123");
    EXPECT_TRUE(is_same_file(dir + "/page", identity));
    EXPECT_EQ(read_file_start(dir + "/none", buffer, sizeof buffer, got, identity), FileStart::absent);
    for (const Existing& thing : existing_things()) {
        SCOPED_TRACE(thing.what);
        const std::string case_dir = make_temp_dir();
        // The plain file is passed over because it would be read. A link to a regular file stays
        // in, and has to be refused just as a folder is.
        if (!thing.make(case_dir, case_dir + "/page") || std::string(thing.what) == "a file") continue;
        EXPECT_EQ(read_file_start(case_dir + "/page", buffer, sizeof buffer, got, identity), FileStart::not_a_file);
        EXPECT_FALSE(is_same_file(case_dir + "/page", identity));
    }
#ifndef _WIN32
    // No writer: a fifo opened to be read as a file would wait for one.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    EXPECT_EQ(read_file_start(dir + "/fifo", buffer, sizeof buffer, got, identity), FileStart::not_a_file);
    // With a reader, a fifo opened to be written would not wait: nothing may reach it.
    int reader = open((dir + "/fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(write_new_file(dir + "/fifo", "text\n"), NewFile::exists);
    char through[8];
    // 0 means no writer is left and -1 that nothing is waiting; a positive count would be bytes
    // that had reached the fifo.
    EXPECT_LE(read(reader, through, sizeof through), 0);
    close(reader);
#endif
    // A link to the very file: the link is no file.
    if (make_link(dir + "/page", dir + "/link")) {
        // Following the link would arrive at the file with this identity, so the check has to look
        // at the link itself.
        EXPECT_FALSE(is_same_file(dir + "/link", identity));
    }
    // Another file put at the name.
    write_text(dir + "/other", "other");
    ASSERT_TRUE(move_file(dir + "/other", dir + "/page", true));
    // The path is the same as before but the file behind it is not: the identity goes with the
    // file, not its name.
    EXPECT_FALSE(is_same_file(dir + "/page", identity));
}

TEST(PageFiles, AMoveReplacesOnlyWhenAsked) {
    const std::string dir = make_temp_dir();
    write_text(dir + "/from", "new");
    write_text(dir + "/to", "old");
    EXPECT_FALSE(move_file(dir + "/from", dir + "/to", false));
    EXPECT_EQ(text_of(dir + "/to"), "old");
    // This also shows that the refused move left its source in place, since the same file is moved
    // here.
    EXPECT_TRUE(move_file(dir + "/from", dir + "/fresh", false));
    EXPECT_EQ(text_of(dir + "/fresh"), "new");
    EXPECT_FALSE(fs::exists(dir + "/from"));
    EXPECT_TRUE(move_file(dir + "/fresh", dir + "/to", true));
    EXPECT_EQ(text_of(dir + "/to"), "new");
}

TEST(PageFiles, TemporaryNamesAreOfTheirOwnPattern) {
    struct Case {
        const char* name;
        bool temporary;
    };
    // The accepted form is ".vorn-", exactly 16 lower-case hex digits, then ".tmp". The refused
    // names include upper-case digits, 15 and 17 digits, a "g", a missing leading dot and another
    // ending.
    const Case cases[] = {
        {".vorn-0123456789abcdef.tmp", true}, {".vorn-0000000000000000.tmp", true},
        {"0001.html.tmp", false},              {"index.html.tmp", false},
        {".vorn-0123456789ABCDEF.tmp", false}, {".vorn-0123456789abcde.tmp", false},
        {".vorn-0123456789abcdef0.tmp", false}, {".vorn-0123456789abcdeg.tmp", false},
        {"vorn-0123456789abcdef.tmp", false},  {".vorn-0123456789abcdef.html", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_temporary_name(c.name), c.temporary) << c.name;
    TemporaryNames names;
    start_temporary_names(names);
    // The folder is passed with its slash, because the temporary name is joined directly to it.
    const std::string dir = make_temp_dir() + "/";
    std::string first;
    std::string second;
    ASSERT_TRUE(write_temporary_file(dir, names, "a", first));
    ASSERT_TRUE(write_temporary_file(dir, names, "b", second));
    EXPECT_NE(first, second);
    // The pattern covers the bare name, so the folder is stripped first.
    EXPECT_TRUE(is_temporary_name(fs::path(first).filename().string()));
    EXPECT_TRUE(is_temporary_name(fs::path(second).filename().string()));
}

TEST(PageFiles, OneLockAtATimePerFolder) {
    const std::string dir = make_temp_dir() + "/";
    {
        FolderLock first;
        ASSERT_EQ(lock_folder(dir, first), LockResult::held);
        FolderLock second;
        // The second attempt returns busy instead of waiting, even though the holder is in the
        // same process.
        EXPECT_EQ(lock_folder(dir, second), LockResult::busy);
        FolderLock elsewhere;
        EXPECT_EQ(lock_folder(make_temp_dir() + "/", elsewhere), LockResult::held);
    }
    FolderLock again;
    // Succeeds because `first` went out of scope with the block above, which released the folder.
    EXPECT_EQ(lock_folder(dir, again), LockResult::held);
}

TEST(PageFiles, FilesNotPutInPlaceAreRemoved) {
    const std::string dir = make_temp_dir() + "/";
    std::vector<std::string> names;
    {
        // Its paths are removed when it goes out of scope, so the inner block must end before the
        // folder is listed.
        TemporaryFiles files;
        TemporaryNames temporary;
        start_temporary_names(temporary);
        for (int k = 0; k < 3; ++k) {
            std::string path;
            ASSERT_TRUE(write_temporary_file(dir, temporary, "page", path));
            files.paths.push_back(path);
        }
        // One put in place is no longer the run's.
        ASSERT_TRUE(move_file(files.paths[1], dir + "0001.html", false));
        // Emptied, not erased: the entry stays in the list but names no file.
        files.paths[1].clear();
    }
    ASSERT_TRUE(folder_names(dir, names));
    // Of the three files, the first and third are gone and the second remains under its new name.
    EXPECT_EQ(names, std::vector<std::string>{"0001.html"});
}

}  // namespace

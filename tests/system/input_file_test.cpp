// The reader of song files: its reads, seeks and end flag behave as the C
// library's fread, fseek and feof on a disk file, for a file on disk and for
// a song in memory alike; only a regular file opens, and nothing waits on a
// name.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "driver/driver.h"
#include "driver/parse_options.h"
#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "song_builder/rcp_builder.h"
#include "system/dir_search.h"
#include "system/input_file.h"

namespace {

// Bytes that differ from their neighbours, so that a read from the wrong place shows.
Bytes pattern_bytes(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

std::string write_temp(const Bytes& bytes) {
    std::string path = make_temp_dir() + "/FILE.RCP";
    write_file(path, bytes);
    return path;
}

// One file opened both ways: from disk through the lent buffer, and from memory.
struct BothForms {
    Bytes bytes;
    std::string path = write_temp(bytes);
    InputBuffer buffer;
    InputFile disk;
    InputFile memory = open_memory_input(bytes.data(), bytes.size());

    explicit BothForms(const Bytes& content) : bytes(content) {
        make_input_buffer(buffer);
        disk = open_input(path, buffer);
    }
};

struct Step {
    enum Kind { read, seek } kind;
    std::size_t value;     // bytes to read, or the position to seek to
    bool succeeds;         // for a read
    std::string found;     // for a read: the bytes stored, as digits
    bool at_end;           // the end flag after the step
};

TEST(InputFile, ReadsSeeksAndTheEndFlagOfATenByteFile) {
    // The file holds the digits 0 to 9.
    const Bytes digits = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    const std::vector<Step> steps = {
        {Step::read, 4, true, "0123", false},
        {Step::read, 6, true, "456789", false},  // up to the last byte: the flag stays clear
        {Step::read, 1, false, "", true},        // nothing left
        {Step::seek, 3, false, "", false},       // a seek clears the flag
        {Step::read, 7, true, "3456789", false},
        {Step::seek, 20, false, "", false},      // past the end: the seek succeeds
        {Step::read, 1, false, "", true},        // and the read after it fails
        {Step::seek, 8, false, "", false},
        {Step::read, 4, false, "89", true},      // the two bytes found are stored
        {Step::read, 1, false, "", true},
        {Step::seek, 0, false, "", false},
        {Step::read, 10, true, "0123456789", false},
        {Step::seek, 9, false, "", false},       // backwards within the bytes at hand
        {Step::read, 1, true, "9", false},
    };
    BothForms file(digits);
    for (InputFile* input : {&file.disk, &file.memory}) {
        SCOPED_TRACE(input == &file.disk ? "disk" : "memory");
        ASSERT_TRUE(input->open);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            if (step.kind == Step::seek) {
                seek_input(*input, step.value);
            } else {
                char got[16] = {};
                EXPECT_EQ(read_input(*input, got, step.value), step.succeeds);
                EXPECT_EQ(std::string(got), step.found);
            }
            EXPECT_EQ(input_at_end(*input), step.at_end);
        }
    }
}

// Random reads and seeks, across the edges of the buffer, against fread,
// fseek and feof on the same file.
void compare_with_stdio(std::size_t size, std::uint32_t seed) {
    BothForms file(pattern_bytes(size));
    std::FILE* reference = std::fopen(file.path.c_str(), "rb");
    ASSERT_NE(reference, nullptr);
    std::mt19937 random(seed);
    std::vector<std::uint8_t> ours_disk(3 * input_buffer_size);
    std::vector<std::uint8_t> ours_memory(ours_disk.size());
    std::vector<std::uint8_t> theirs(ours_disk.size());
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (random() % 3 == 0) {
            // Mostly near the end of the file or of a buffer's worth.
            std::size_t anchors[] = {0, size, input_buffer_size, 2 * input_buffer_size, size / 2};
            std::size_t at = anchors[random() % 5] + random() % 9;
            at -= std::min<std::size_t>(at, random() % 9);
            if (random() % 4 == 0) at = random() % (size + input_buffer_size);
            seek_input(file.disk, at);
            seek_input(file.memory, at);
            ASSERT_EQ(std::fseek(reference, static_cast<long>(at), SEEK_SET), 0);
        } else {
            std::size_t lengths[] = {1, 4, 44, 1414, 65491, input_buffer_size, input_buffer_size + 1};
            std::size_t length = random() % 2 == 0 ? lengths[random() % 7] : 1 + random() % 70000;
            std::fill(ours_disk.begin(), ours_disk.end(), 0);
            std::fill(ours_memory.begin(), ours_memory.end(), 0);
            std::fill(theirs.begin(), theirs.end(), 0);
            const bool expected = std::fread(theirs.data(), length, 1, reference) == 1;
            ASSERT_EQ(read_input(file.disk, ours_disk.data(), length), expected) << "read of " << length;
            ASSERT_EQ(read_input(file.memory, ours_memory.data(), length), expected) << "read of " << length;
            ASSERT_TRUE(ours_disk == theirs) << "read of " << length;
            ASSERT_TRUE(ours_memory == theirs) << "read of " << length;
        }
        const bool end = std::feof(reference) != 0;
        ASSERT_EQ(input_at_end(file.disk), end);
        ASSERT_EQ(input_at_end(file.memory), end);
    }
    std::fclose(reference);
}

TEST(InputFile, AgreesWithStdioOnFilesAroundTheBufferSize) {
    const std::size_t sizes[] = {0,
                                 1,
                                 1413,
                                 7406,
                                 input_buffer_size - 1,
                                 input_buffer_size,
                                 input_buffer_size + 1,
                                 2360674};  // the largest song
    std::uint32_t seed = 1;
    for (std::size_t size : sizes) {
        SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
        compare_with_stdio(size, seed++);
    }
}

TEST(InputFile, ASmallFileIsReadInOnePiece) {
    // A song of 7 KB, read header by header and with blocks passed by seeks:
    // every byte comes from the one piece read at the start.
    BothForms file(pattern_bytes(7406));
    std::uint8_t header[1414];
    ASSERT_TRUE(read_input(file.disk, header, sizeof header));
    EXPECT_EQ(file.disk.held_start, 0u);
    EXPECT_EQ(file.disk.held_length, 7406u);
    std::uint8_t block[44];
    for (std::uint64_t at = 1414; at + 44 <= 7406; at += 300) {
        seek_input(file.disk, at);
        ASSERT_TRUE(read_input(file.disk, block, sizeof block));
        EXPECT_EQ(block[0], file.bytes[at]);
    }
    EXPECT_EQ(file.disk.held_start, 0u);
    EXPECT_EQ(file.disk.held_length, 7406u);
}

TEST(InputFile, ANameThatCannotBeOpenedLeavesTheFileNotOpen) {
    InputBuffer buffer;
    ASSERT_TRUE(make_input_buffer(buffer));
    const std::string dir = make_temp_dir();
    EXPECT_FALSE(open_input(dir + "/MISSING.RCP", buffer).open);
    EXPECT_FALSE(open_input(dir, buffer).open);
    EXPECT_FALSE(open_input("/dev/null", buffer).open);
    // Without its buffer not even a regular file is read.
    const std::string path = write_temp(pattern_bytes(10));
    InputBuffer none;
    EXPECT_FALSE(open_input(path, none).open);
    EXPECT_TRUE(open_input(path, buffer).open);
}

TEST(InputFile, AFailedReadDoesNotSetTheEndFlag) {
    // A file that the system refuses to read, as a disk error would: the
    // read fails and the end flag stays clear, as feof after a read error.
    const std::string path = write_temp(pattern_bytes(2000));
#ifdef _WIN32
    HANDLE refusing = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(refusing, INVALID_HANDLE_VALUE);
    FileHandle handle(reinterpret_cast<std::intptr_t>(refusing));
#else
    int refusing = open(path.c_str(), O_WRONLY);
    ASSERT_GE(refusing, 0);
    FileHandle handle(refusing);
#endif
    InputBuffer buffer;
    ASSERT_TRUE(make_input_buffer(buffer));
    InputFile file = opened_input(std::move(handle), buffer);
    std::uint8_t bytes[100];
    EXPECT_FALSE(read_input(file, bytes, sizeof bytes));
    EXPECT_FALSE(input_at_end(file));
    // Past the end as well: the read fails for the error, not for the end.
    seek_input(file, 5000);
    EXPECT_FALSE(read_input(file, bytes, sizeof bytes));
    EXPECT_FALSE(input_at_end(file));
}

// ---- A name swapped after the search.

#ifndef _WIN32
// What a child process wrote into a pipe, and whether it ended by itself.
struct ChildResult {
    bool finished = false;
    std::string text;
};

// Runs `body` in a child process, which an alarm ends after five seconds if
// it waits on something, and returns what the body gave back.
ChildResult run_in_child(const std::function<std::string()>& body) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        close(pipe_fds[0]);
        alarm(5);
        std::string text = body();
        std::size_t written = 0;
        while (written < text.size()) {
            ssize_t n = write(pipe_fds[1], text.data() + written, text.size() - written);
            if (n <= 0) _exit(2);
            written += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(pipe_fds[1]);
    ChildResult result;
    result.text = read_all(pipe_fds[0]);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}
#endif

struct Swap {
    const char* what;
    std::function<void(const std::string& path)> make;
};

TEST(InputFile, ANameSwappedForAFifoADirectoryOrADeviceGivesTheCannotReadMessage) {
#ifdef _WIN32
    GTEST_SKIP() << "makes its FIFO, device link and child with POSIX calls";
#else
    const std::vector<Swap> swaps = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
        {"directory", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }},
        {"device", [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
    };
    for (const Swap& swap : swaps) {
        SCOPED_TRACE(swap.what);
        const std::string dir = make_temp_dir() + "/";
        const std::string path = dir + "X.RCP";
        write_file(path, demo_song());
        // The search finds a regular file; then the name is given to something else.
        DirSearch search;
        FindEntry entry;
        ASSERT_TRUE(find_first(search, dir, "X.RCP", entry));
        ASSERT_EQ(unlink(path.c_str()), 0);
        swap.make(path);

        ChildResult child = run_in_child([&] {
            CapturedRun captured;
            list_file(captured.run, dir, entry);
            Captured output = captured.take();
            // The listing stays empty: what the child gives back is the messages.
            return output.listing.empty() ? output.errors : "listing: " + output.listing;
        });
        ASSERT_TRUE(child.finished) << "the listing waited on the name";
        EXPECT_EQ(child.text, cannot_read(path));
    }
#endif
}

// ---- The song in memory lists as the file on disk.

TEST(InputFile, EveryCutOfASongListsFromMemoryAsFromDisk) {
    const Bytes song = demo_song();
    const std::string dir = make_temp_dir() + "/";
    for (const char* switches : {"", "/T3", "/D"}) {
        SCOPED_TRACE(switches);
        std::vector<const char*> argv = {"vorn", "SONG.RCP"};
        if (*switches != '\0') argv.push_back(switches);
        const Options options = parse_options(static_cast<int>(argv.size()), argv.data()).options;
        FindEntry entry;
        entry.name = "SONG.RCP";
        entry.shown_name = entry.name;
        for (std::size_t length = 0; length <= song.size(); length += length < 1400 ? 37 : 1) {
            const Bytes cut(song.begin(), song.begin() + static_cast<std::ptrdiff_t>(length));
            write_file(dir + entry.name, cut);
            const Captured from_disk =
                capture_output(options, [&](::Run& run) { list_file(run, dir, entry); });
            const Captured from_memory = capture_output(options, [&](::Run& run) {
                InputFile memory = open_memory_input(cut.data(), cut.size());
                list_open_file(run, memory, (dir + entry.name).c_str(), entry);
            });
            ASSERT_EQ(from_memory.listing, from_disk.listing) << "cut after " << length << " bytes";
            ASSERT_EQ(from_memory.errors, from_disk.errors) << "cut after " << length << " bytes";
        }
    }
}

}  // namespace

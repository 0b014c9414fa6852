// Handing the output's bytes to the system: a stream that takes only part of
// them, and a wait on a full non-blocking stream that fails, are failures of
// the stream, never bytes reported written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "output/output.h"
#include "system/system_stream.h"

namespace {

// While it lives, no descriptor may be open beyond the limit of 0, and so
// poll refuses to wait on even one (EINVAL); what is open stays open.
struct NoDescriptorsAllowed {
    rlimit before{};
    bool set = false;
    NoDescriptorsAllowed() {
        if (getrlimit(RLIMIT_NOFILE, &before) != 0) return;
        rlimit none = before;
        none.rlim_cur = 0;
        set = setrlimit(RLIMIT_NOFILE, &none) == 0;
    }
    ~NoDescriptorsAllowed() {
        if (set) setrlimit(RLIMIT_NOFILE, &before);
    }
    NoDescriptorsAllowed(const NoDescriptorsAllowed&) = delete;
    NoDescriptorsAllowed& operator=(const NoDescriptorsAllowed&) = delete;
};

}  // namespace

TEST(WriteSink, StreamWithoutADescriptorThatTakesPartIsAFailure) {
    // A stream in memory of `room` bytes, unbuffered, so that each write
    // reaches it and comes back short when it does not fit.
    struct Case {
        std::size_t room;
        std::size_t length;
        bool written;
    };
    const Case cases[] = {{10, 100, false}, {10, 11, false}, {10, 10, true}, {100, 5, true}};
    const std::string bytes(100, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes into room for " + std::to_string(c.room));
        char memory[100] = {};
        std::FILE* sink = fmemopen(memory, c.room, "w");
        ASSERT_NE(sink, nullptr);
        ASSERT_EQ(std::setvbuf(sink, nullptr, _IONBF, 0), 0);
        ASSERT_LT(fileno(sink), 0) << "a stream in memory here has a descriptor";
        EXPECT_EQ(write_sink(sink, bytes.data(), c.length), c.written);
        std::fclose(sink);

        // The same through an output stream: its flush fails and it is failed.
        sink = fmemopen(memory, c.room, "w");
        ASSERT_NE(sink, nullptr);
        ASSERT_EQ(std::setvbuf(sink, nullptr, _IONBF, 0), 0);
        OutStream out;
        ASSERT_TRUE(out_open(out, sink));
        out_write(out, bytes.data(), c.length);
        EXPECT_EQ(out_flush(out), c.written);
        EXPECT_EQ(out.failed, !c.written);
        std::fclose(sink);
    }
}

TEST(WriteSink, FailedWaitOnAFullNonBlockingStreamIsAFailure) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
    // Fill the pipe until it takes no more.
    const std::string block(4096, 'f');
    std::size_t filled = 0;
    for (;;) {
        ssize_t put = write(ends[1], block.data(), block.size());
        if (put <= 0) break;
        filled += static_cast<std::size_t>(put);
    }
    ASSERT_EQ(errno, EAGAIN);
    std::FILE* sink = fdopen(ends[1], "wb");
    ASSERT_NE(sink, nullptr);
    OutStream out;
    ASSERT_TRUE(out_open(out, sink));
    out_text(out, "a line that finds the pipe full\n");
    bool flushed = true;
    {
        NoDescriptorsAllowed limit;
        if (!limit.set) {
            std::fclose(sink);
            close(ends[0]);
            GTEST_SKIP() << "the limit on open descriptors cannot be lowered here";
        }
        flushed = out_flush(out);
    }
    EXPECT_FALSE(flushed);
    EXPECT_TRUE(out.failed);
    // Nothing beyond what filled the pipe arrived.
    std::fclose(sink);
    std::size_t arrived = 0;
    char chunk[4096];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;)
        arrived += static_cast<std::size_t>(got);
    close(ends[0]);
    EXPECT_EQ(arrived, filled);
}

// A write that fails once, where a later one would go through (the wait on
// a full pipe fails while no descriptor is allowed; then the pipe is read):
// the stream writes nothing more, not the lines after it, not the buffers
// that fill, not the U+FFFD that ends a text whose last byte is a first
// byte, and every later flush reports the failure.
TEST(WriteSink, AStreamWhoseWriteFailedOnceWritesNothingMore) {
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "code page 932");
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
        const std::string block(4096, 'f');
        std::size_t filled = 0;
        for (ssize_t put; (put = write(ends[1], block.data(), block.size())) > 0;) filled += static_cast<std::size_t>(put);
        std::FILE* sink = fdopen(ends[1], "wb");
        ASSERT_NE(sink, nullptr);
        OutStream out;
        ASSERT_TRUE(out_open(out, sink));
        if (utf8) {
            ASSERT_TRUE(out_use_utf8(out));
        }
        out_text(out, "a line that finds the pipe full\n");
        {
            NoDescriptorsAllowed limit;
            if (!limit.set) {
                std::fclose(sink);
                close(ends[0]);
                GTEST_SKIP() << "the limit on open descriptors cannot be lowered here";
            }
            EXPECT_FALSE(out_flush(out));
        }
        // From here on the pipe is read: any write would go through.
        std::string arrived;
        std::thread reader([&] {
            char chunk[4096];
            for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) arrived.append(chunk, static_cast<std::size_t>(got));
        });
        // Lines as the listing takes them, and texts written whole.
        const std::string text = "a line of the listing \x83\x73";
        for (std::size_t written = 0; written < 3 * out_buffer_size; written += text.size() + 2) {
            TextLine line = out_line(out);
            put_text(line, text.data(), text.size());
            put_line_end(line);
            out_take(out, line);
        }
        out_text(out, "a text\n");
        EXPECT_FALSE(out_flush(out));
        TextLine last = out_line(out);
        put_text(last, "x\x81", 2);
        out_take(out, last);
        EXPECT_FALSE(out_finish(out));
        std::fclose(sink);
        reader.join();
        close(ends[0]);
        EXPECT_EQ(arrived.size(), filled);
        EXPECT_EQ(arrived.find_first_not_of('f'), std::string::npos);
    }
}

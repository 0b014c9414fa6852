// The ordered ring alone, with a small pool and a small ring: the pieces'
// bytes reach the two real streams in slot order, with their flushes, in
// every order in which the pieces and the writer go on; the head reserve,
// a full ring, a stop in the middle of a slot and the end of the run.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "output/ordered_ring.h"

namespace {

std::string contents(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) != 0;) text.append(chunk, got);
    return text;
}

// A ring of `blocks` blocks and `slots` slots over two temporary files.
struct TestRing {
    std::FILE* listing_file = std::tmpfile();
    std::FILE* errors_file = std::tmpfile();
    OutStream listing;
    OutStream errors;
    OrderedRing ring;
    TestRing(std::size_t blocks, std::size_t slots, std::FILE* listing_sink = nullptr) {
        EXPECT_TRUE(out_open(listing, listing_sink != nullptr ? listing_sink : listing_file));
        EXPECT_TRUE(out_open(errors, errors_file));
        EXPECT_TRUE(ring_open(ring, blocks * ring_block_size, slots, 2, listing, errors));
    }
    ~TestRing() {
        std::fclose(listing_file);
        std::fclose(errors_file);
    }
    std::string listed() {
        out_flush(listing);
        return contents(listing_file);
    }
    std::string told() {
        out_flush(errors);
        return contents(errors_file);
    }
    std::size_t free_blocks() {
        MutexLock held(ring.mutex);
        return ring.free_count;
    }
};

// A piece's stream into slot `slot`, as a lister's.
struct Piece {
    OutStream out;
    Piece(OrderedRing& ring, std::uint64_t slot, bool to_errors = false) {
        EXPECT_TRUE(out_open_ordered(out, ring, to_errors, ring_block_size));
        out.slot = slot;
    }
    // `blocks` whole blocks of `fill`, handed over.
    void blocks(std::size_t count, char fill) {
        const std::string block(ring_block_size, fill);
        for (std::size_t k = 0; k < count; ++k) {
            out_append(out, block.data(), block.size());
            ring_hand(out, false);
        }
    }
    void text(const std::string& text, bool flush = false) {
        out_append(out, text.data(), text.size());
        ring_hand(out, flush);
    }
};

std::uint64_t added(OrderedRing& ring, SlotJob job = SlotJob::waiting) {
    std::uint64_t number = ring_add(ring);
    ring_post(ring, number, job);
    return number;
}

TEST(OrderedRing, PiecesAreWrittenInSlotOrderWhateverOrderTheyComeIn) {
    // Each case: the order in which three pieces are listed, with the
    // writer's turn after each step (a writer faster than the pieces) or
    // only at the end (a writer slower than them).
    struct Case {
        std::vector<int> order;
        bool write_between;
    };
    for (const Case& c : std::vector<Case>{{{0, 1, 2}, true},
                                           {{2, 1, 0}, true},
                                           {{1, 2, 0}, false},
                                           {{2, 0, 1}, false},
                                           {{0, 1, 2}, false}}) {
        TestRing test(16, 4);
        std::uint64_t numbers[3];
        for (std::uint64_t& number : numbers) number = added(test.ring);
        // The lowest waiting job first.
        for (std::uint64_t number : numbers) EXPECT_EQ(ring_take(test.ring), number);
        for (int k : c.order) {
            Piece listing(test.ring, numbers[k]);
            Piece errors(test.ring, numbers[k], true);
            listing.text("listing " + std::to_string(k) + "\n");
            errors.text("message " + std::to_string(k) + "\n", true);
            listing.text("more " + std::to_string(k) + "\n");
            ring_finish(test.ring, numbers[k], false);
            if (c.write_between) ring_write_some(test.ring);
        }
        ring_end(test.ring);
        ring_write_all(test.ring);
        EXPECT_EQ(test.listed(), "listing 0\nmore 0\nlisting 1\nmore 1\nlisting 2\nmore 2\n");
        EXPECT_EQ(test.told(), "message 0\nmessage 1\nmessage 2\n");
        EXPECT_EQ(test.free_blocks(), 16u);
        EXPECT_EQ(ring_take(test.ring), 0u);
    }
}

TEST(OrderedRing, TheHeadIsWrittenAsItsBlocksComeAndPassedOnceDone) {
    TestRing test(16, 4);
    const std::uint64_t first = added(test.ring);
    const std::uint64_t second = added(test.ring);
    Piece later(test.ring, second);
    later.text("second\n");
    ring_finish(test.ring, second, false);
    Piece head(test.ring, first);
    head.text("first, part 1\n");
    EXPECT_TRUE(ring_write_some(test.ring));
    EXPECT_EQ(test.listed(), "first, part 1\n");
    // Nothing to do until the head gets more or is done.
    EXPECT_FALSE(ring_write_some(test.ring));
    head.text("first, part 2\n");
    ring_finish(test.ring, first, false);
    EXPECT_TRUE(ring_write_some(test.ring));
    EXPECT_EQ(test.listed(), "first, part 1\nfirst, part 2\nsecond\n");
}

TEST(OrderedRing, APieceThatEndsItsFileDropsThePiecesOfThatFileAfterIt) {
    // Slots 1-3 hold one file's pieces, 4 the next file. The second piece
    // ends the file; the third, listed meanwhile, is not written, whether
    // its bytes come before or after the end, and the next file is.
    for (bool third_first : {false, true}) {
        SCOPED_TRACE(third_first ? "the third piece listed first" : "in order");
        TestRing test(16, 8);
        std::uint64_t numbers[4];
        for (int k = 0; k < 4; ++k) {
            numbers[k] = ring_add(test.ring, FileHold::none, k == 1 || k == 2);
            ring_post(test.ring, numbers[k], SlotJob::waiting);
        }
        for (std::uint64_t number : numbers) EXPECT_EQ(ring_take(test.ring), number);
        Piece third(test.ring, numbers[2]);
        if (third_first) {
            third.text("third\n");
            ring_finish(test.ring, numbers[2], false);
        }
        Piece first(test.ring, numbers[0]);
        first.text("first\n");
        ring_finish(test.ring, numbers[0], false);
        Piece second(test.ring, numbers[1]);
        second.text("second, its message\n");
        ring_finish(test.ring, numbers[1], false, true);
        ring_write_some(test.ring);
        if (!third_first) {
            third.text("third\n");
            ring_finish(test.ring, numbers[2], false);
        }
        Piece next(test.ring, numbers[3]);
        next.text("next file\n");
        ring_finish(test.ring, numbers[3], false);
        ring_end(test.ring);
        ring_write_all(test.ring);
        EXPECT_EQ(test.listed(), "first\nsecond, its message\nnext file\n");
        EXPECT_EQ(test.free_blocks(), 16u);
    }
}

TEST(OrderedRing, AJobLeftToABusyWorkerIsTakenOnceItIsTheHead) {
    // Slot 2 is posted while the worker of slot 1 is at work, so no sleeping
    // worker is woken for it. That worker finishes and takes no more; once
    // the writer passes slot 1, the job waiting at the head must get the
    // sleeping worker.
    TestRing test(16, 4);
    const std::uint64_t first = added(test.ring);
    ASSERT_EQ(ring_take(test.ring), first);
    std::uint64_t taken = 0;
    std::thread sleeper([&] { taken = ring_take(test.ring); });
    // Time to fall asleep first: where it does not, it takes the job at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::uint64_t second = added(test.ring);
    Piece head(test.ring, first);
    head.text("first\n");
    ring_finish(test.ring, first, false);
    ring_write_some(test.ring);
    sleeper.join();
    EXPECT_EQ(taken, second);
    Piece next(test.ring, second);
    next.text("second\n");
    ring_finish(test.ring, second, false);
    ring_end(test.ring);
    ring_write_all(test.ring);
    EXPECT_EQ(test.listed(), "first\nsecond\n");
}

TEST(OrderedRing, TheHeadReserveIsLeftForTheHead) {
    // 6 blocks: a slot behind the head may take 2, the head the last 4.
    TestRing test(6, 4);
    const std::uint64_t first = added(test.ring);
    const std::uint64_t second = added(test.ring);
    Piece behind(test.ring, second);
    behind.blocks(2, 'b');
    EXPECT_EQ(test.free_blocks(), ring_head_reserve);
    // A third block for the slot behind waits, on a thread of its own, for the head to pass.
    std::thread waits([&] {
        behind.blocks(1, 'c');
        ring_finish(test.ring, second, false);
    });
    Piece head(test.ring, first);
    head.blocks(ring_head_reserve, 'a');
    EXPECT_EQ(test.free_blocks(), 0u);
    ring_finish(test.ring, first, false);
    ring_end(test.ring);
    ring_write_all(test.ring);
    waits.join();
    const std::size_t b = ring_block_size;
    EXPECT_EQ(test.listed(), std::string(4 * b, 'a') + std::string(2 * b, 'b') + std::string(b, 'c'));
}

TEST(OrderedRing, AHeadThatRunsOutOfBlocksInOneHandOverHasItsBlocksWritten) {
    // The slot behind holds all but the reserve; the head hands six blocks'
    // worth at once: after the four of the reserve it waits for room, which
    // only the writer, asleep until then, makes by writing the head's blocks.
    TestRing test(6, 4);
    const std::uint64_t first = added(test.ring);
    const std::uint64_t second = added(test.ring);
    Piece behind(test.ring, second);
    behind.blocks(2, 'b');
    ring_finish(test.ring, second, false);
    std::thread writer([&] {
        ring_end(test.ring);
        ring_write_all(test.ring);
    });
    // Time for the writer to fall asleep first, which is the case that matters.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Piece head(test.ring, first);
    head.out.capacity = 6 * ring_block_size;
    head.out.buffer.reset(new char[head.out.capacity]);
    head.text(std::string(6 * ring_block_size, 'a'));
    ring_finish(test.ring, first, false);
    writer.join();
    const std::size_t b = ring_block_size;
    EXPECT_EQ(test.listed(), std::string(6 * b, 'a') + std::string(2 * b, 'b'));
}

TEST(OrderedRing, AFullRingMakesTheProducerWriteTheHeadUntilItPasses) {
    TestRing test(8, 2);
    const std::uint64_t first = added(test.ring);
    added(test.ring, SlotJob::none);
    std::thread lister([&] {
        Piece head(test.ring, first);
        head.text("first\n");
        ring_finish(test.ring, first, false);
    });
    const std::uint64_t third = ring_add(test.ring);
    lister.join();
    EXPECT_EQ(third, first + 2);
    EXPECT_EQ(test.listed(), "first\n");
}

TEST(OrderedRing, AMessageOfTheProducerIsASlotOfItsOwn) {
    TestRing test(8, 4);
    const std::uint64_t file = added(test.ring);
    Piece message(test.ring, 0, true);
    message.text("not found\n", true);
    Piece listing(test.ring, file);
    listing.text("file\n");
    ring_finish(test.ring, file, false);
    ring_end(test.ring);
    ring_write_all(test.ring);
    EXPECT_EQ(test.listed(), "file\n");
    EXPECT_EQ(test.told(), "not found\n");
}

TEST(OrderedRing, MemoryThatRunsOutBehindTheHeadIsLaidOutAgainAtTheHead) {
    TestRing test(8, 4);
    const std::uint64_t first = added(test.ring);
    const std::uint64_t second = added(test.ring);
    EXPECT_EQ(ring_take(test.ring), first);
    EXPECT_EQ(ring_take(test.ring), second);
    Piece behind(test.ring, second);
    behind.blocks(2, 'x');
    EXPECT_TRUE(ring_again(test.ring, second));
    EXPECT_EQ(test.free_blocks(), 8u);
    // At the head, once some of it is written, a lack is the run's.
    Piece head(test.ring, first);
    head.text("first\n");
    ring_write_some(test.ring);
    EXPECT_FALSE(ring_again(test.ring, first));
    ring_finish(test.ring, first, false);
    ring_end(test.ring);
    // The job waits for the head; a worker takes it once the head is there.
    std::uint64_t again = 0;
    std::thread worker([&] { again = ring_take(test.ring); });
    ring_write_some(test.ring);
    worker.join();
    EXPECT_EQ(again, second);
    // Laid out again once, a lack is the run's even where nothing is written.
    EXPECT_FALSE(ring_again(test.ring, second));
    Piece laid_out(test.ring, second);
    laid_out.text("second\n");
    ring_finish(test.ring, second, false);
    ring_write_all(test.ring);
    EXPECT_EQ(test.listed(), "first\nsecond\n");
    EXPECT_EQ(ring_take(test.ring), 0u);
}

TEST(OrderedRing, AStopInTheMiddleOfASlotEndsEveryWait) {
    // A write that fails (a full disk, a reader that has gone), and a lack
    // of memory at the head that ends the run: nothing after it is written,
    // and every thread that waits for a block, a slot or a job goes on.
    std::signal(SIGPIPE, SIG_IGN);
    enum class Stop { full_disk, closed_pipe, memory };
    for (Stop stop : {Stop::full_disk, Stop::closed_pipe, Stop::memory}) {
        SCOPED_TRACE(static_cast<int>(stop));
        std::FILE* sink = nullptr;
        int pipe_ends[2] = {-1, -1};
        if (stop == Stop::full_disk) sink = std::fopen("/dev/full", "w");
        if (stop == Stop::closed_pipe) {
            ASSERT_EQ(pipe(pipe_ends), 0);
            close(pipe_ends[0]);
            sink = fdopen(pipe_ends[1], "w");
        }
        {
            // 7 blocks: the slot behind the head holds all but the reserve,
            // so a message of the producer waits for a block, writing the
            // head meanwhile, as a lister behind does and a worker for a job.
            TestRing test(7, 4, sink);
            const std::uint64_t first = added(test.ring, SlotJob::taken);
            const std::uint64_t second = added(test.ring, SlotJob::taken);
            Piece behind(test.ring, second);
            behind.blocks(3, 'b');
            std::thread block_waiter([&] { behind.blocks(1, 'c'); });
            std::thread worker([&] { EXPECT_EQ(ring_take(test.ring), 0u); });
            std::thread head_lister([&] {
                Piece head(test.ring, first);
                head.text("end\n", true);
                ring_finish(test.ring, first, stop == Stop::memory);
            });
            Piece message(test.ring, 0, true);
            message.text("not found\n", true);
            EXPECT_TRUE(message.out.failed);
            EXPECT_EQ(ring_add(test.ring), 0u);
            ring_write_all(test.ring);
            for (std::thread* thread : {&block_waiter, &worker, &head_lister}) thread->join();
            EXPECT_TRUE(behind.out.failed);
            if (stop == Stop::memory) {
                EXPECT_EQ(test.listed(), "end\n");
            } else {
                EXPECT_TRUE(test.listing.failed);
            }
            EXPECT_EQ(test.told(), "");
        }
        if (sink != nullptr) std::fclose(sink);
    }
}

TEST(OrderedRing, TheEndOfTheRunEndsTheWorkersAndTheWriter) {
    TestRing test(8, 4);
    std::thread worker([&] { EXPECT_EQ(ring_take(test.ring), 0u); });
    std::thread writer([&] { ring_write_all(test.ring); });
    ring_end(test.ring);
    worker.join();
    writer.join();
    EXPECT_EQ(test.listed(), "");
}

TEST(OrderedRing, ManyWorkersAndTheWriterKeepTheOrder) {
    // A run on threads as the program makes one, with a small pool and ring
    // so that every wait is met: under ThreadSanitizer, a block or a slot
    // that changes hands without the lock is reported.
    TestRing test(6, 5);
    constexpr int pieces = 300;
    std::vector<std::thread> workers;
    for (int k = 0; k < 4; ++k)
        workers.emplace_back([&] {
            while (std::uint64_t number = ring_take(test.ring)) {
                const int n = static_cast<int>(number);
                Piece listing(test.ring, number);
                Piece errors(test.ring, number, true);
                // Some pieces fill several blocks, most a part of one.
                if (n % 37 == 0) listing.blocks(3, static_cast<char>('a' + n % 26));
                listing.text("piece " + std::to_string(n) + "\n");
                if (n % 5 == 0) errors.text("message " + std::to_string(n) + "\n", true);
                ring_finish(test.ring, number, false);
            }
        });
    // This thread adds the slots and writes, as the program's own does.
    for (int n = 1; n <= pieces; ++n) {
        if (n % 50 == 0) {
            Piece message(test.ring, 0, true);
            message.text("walk " + std::to_string(n) + "\n", true);
        }
        added(test.ring);
    }
    ring_end(test.ring);
    ring_write_all(test.ring);
    for (std::thread& worker : workers) worker.join();
    // The walk's messages take slots of their own, in their place.
    std::string listed;
    std::string told;
    int number = 0;
    for (int n = 1; n <= pieces; ++n) {
        if (n % 50 == 0) {
            told += "walk " + std::to_string(n) + "\n";
            ++number;
        }
        ++number;
        if (number % 37 == 0) listed += std::string(3 * ring_block_size, static_cast<char>('a' + number % 26));
        listed += "piece " + std::to_string(number) + "\n";
        if (number % 5 == 0) told += "message " + std::to_string(number) + "\n";
    }
    EXPECT_EQ(test.listed(), listed);
    EXPECT_EQ(test.told(), told);
    EXPECT_EQ(test.free_blocks(), 6u);
}

}  // namespace

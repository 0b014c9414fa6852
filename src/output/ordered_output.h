#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "output/output.h"

// The output of files listed on several threads at once. Each file has a
// slot, numbered in the order in which the one-thread run lists the files;
// its ordered streams hand their bytes to the slot in blocks of a fixed pool
// as they fill or are flushed, and one thread, the writer, writes the blocks
// of the head slot (the lowest number not yet written) to the two real
// streams, replaying each flush, so that both streams and their
// interleaving are the one-thread run's. The pool bounds the memory that
// files ahead of the head hold: a thread that needs a block waits for one.
// A wake-up costs about what writing or listing a small file costs, so
// those that wait are woken for a share of work: the threads that wait for
// room once a quarter of the pool or of the ring is free again, or when the
// writer has nothing left to write; the writer once a few files at the head
// are done, or all there are, or the head holds a few blocks, or waits for
// a lister, or a thread waits for room.

constexpr std::size_t order_block_size = 64 * 1024;
// Blocks that only the head slot may take, so that it can always go on
// while the files behind it fill the rest of the pool.
constexpr std::size_t order_head_reserve = 4;
// The files done at the head, and the blocks held by the head, that wake the writer.
constexpr std::size_t order_wake_files = 8;
constexpr std::size_t order_wake_blocks = 4;

struct OrderBlock {
    char* bytes = nullptr;
    std::size_t length = 0;
    bool to_errors = false;
    bool flush = false;  // the stream was flushed after these bytes
    OrderBlock* next = nullptr;
};

struct OrderSlot {
    OrderBlock* first = nullptr;  // handed and not yet written, in order
    OrderBlock* last = nullptr;
    std::size_t held_blocks = 0;  // from first to last
    bool done = false;            // nothing more comes for it
    bool ends_run = false;        // nothing after it is written (memory ran out)
    bool waiting_lister = false;  // a file that no thread has taken yet
    // The file's listing ran short of memory or descriptors behind the
    // head, where nothing of it has been written: its blocks are not
    // written but given back, and it is listed again at the head.
    bool lacked = false;
    bool written = false;  // some of its blocks have been written
};

struct OrderedOutput {
    std::mutex lock;
    // The writer waits for the head slot to get blocks or be done; the
    // others wait for blocks to come free, or for a slot of the ring.
    std::condition_variable head_moved;
    std::condition_variable room;
    std::size_t waiting_for_block = 0;
    std::size_t waiting_for_slot = 0;
    bool room_made = false;  // blocks or slots freed since those waiting were woken
    bool writer_waiting = false;
    std::unique_ptr<char[]> pool;
    std::unique_ptr<OrderBlock[]> blocks;
    std::size_t block_count = 0;
    OrderBlock* free_blocks = nullptr;
    std::size_t free_count = 0;
    // A ring of slots: the numbers head .. tail-1 are in it; 0 is no slot.
    std::unique_ptr<OrderSlot[]> slots;
    std::size_t slot_count = 0;
    std::uint64_t head = 1;
    std::uint64_t tail = 1;
    bool stopped = false;  // a write failed or the run ended: everything left is dropped
    // The run goes on one thread: a file listed behind the head gets no
    // block and is listed again at the head, so that its memory is given back.
    bool giving_back = false;
    std::thread::id writer;        // set under the lock
    OutStream* listing = nullptr;  // the real streams, which only the writer touches
    OutStream* errors = nullptr;
};

// Takes the pool of `pool_bytes` and the ring of `slot_count` slots for the
// real streams; the calling thread becomes the writer, until another takes
// `order.writer` under the lock. False when the memory cannot be had.
bool open_order(OrderedOutput& order, std::size_t pool_bytes, std::size_t slot_count, OutStream& listing,
                OutStream& errors);
inline OrderSlot& order_slot(OrderedOutput& order, std::uint64_t number) {
    return order.slots[number % order.slot_count];
}
inline bool order_ring_full(const OrderedOutput& order) { return order.tail - order.head >= order.slot_count; }
// A new slot at the tail, under the lock; the writer writes while it waits
// for room in the ring. 0 when the order has stopped.
std::uint64_t order_new_slot(OrderedOutput& order, std::unique_lock<std::mutex>& held);
// For the writer, under the lock: writes what the head slot holds, or moves
// past it when it is done. False when there was nothing to do; those that
// wait for room are then woken if any was made.
bool order_write_head(OrderedOutput& order, std::unique_lock<std::mutex>& held);
// For the writer, under the lock: waits to be woken, for enough to write, a
// head that waits for a lister, or the end of the run.
void order_wait_to_write(OrderedOutput& order, std::unique_lock<std::mutex>& held);
// Under the lock: wakes the writer if it waits and has enough to do.
void order_wake_writer(OrderedOutput& order);
// Stops the order, under the lock: nothing more is written, and every
// thread that waits is woken.
void order_stop(OrderedOutput& order);
// Marks the slot done, under the lock; `ends_run`: nothing after it is written.
void order_finish_slot(OrderedOutput& order, std::uint64_t number, bool ends_run);
// For an ordered stream whose file may be listed again (`may_lack`): true,
// with the slot marked lacked, when nothing of its slot has been written;
// false once some has, where the lack is the run's, as on one thread.
bool order_claim_lack(OutStream& out);
// Under the lock: gives back the blocks of a slot that lacked, to be listed again.
void order_clear_lack(OrderedOutput& order, std::uint64_t number);
// For an ordered stream: hands its buffered bytes to its slot, flushed or
// not. Once the order has stopped, the stream fails and drops its bytes.
void order_hand(OutStream& out, bool flush);

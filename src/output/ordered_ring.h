#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "output/output.h"
#include "system/thread_lock.h"

// The output of pieces listed on several threads, written in order: a
// bounded ring of slots, numbered in the order in which the one-thread run
// writes the pieces. The producer adds a slot at the tail and posts its job;
// a worker takes the lowest slot whose job waits and lists it through
// ordered streams, which hand their bytes to the slot in blocks of a fixed
// pool; the writer writes the head slot's blocks to the real streams as
// they come, replaying each flush, and moves past it once it is done. So
// both streams and their interleaving are the one-thread run's. The
// producer is the writer: it writes what is ready as it adds slots, and
// while the ring is full, or the pool for a message of its own. One mutex
// guards it all; every wait is a loop over its predicate, and every change
// of state wakes those it may concern.

constexpr std::size_t ring_block_size = 64 * 1024;
// Blocks that only the head slot may take: it always goes on, however full
// the slots behind it have made the pool, and the pool bounds the memory.
constexpr std::size_t ring_head_reserve = 4;

struct RingBlock {
    char* bytes = nullptr;
    std::size_t length = 0;
    bool to_errors = false;
    bool flush = false;  // the stream was flushed after these bytes
    RingBlock* next = nullptr;
};

// adding: its job is not posted yet; none: the producer fills the slot
// itself; waiting: any worker may take it; at_head: a worker takes it once
// it is the head, as a piece that must be laid out again (its memory ran
// out) or read once (standard input).
enum class SlotJob : std::uint8_t { adding, none, waiting, at_head, taken };

// How a slot's job holds a file open while it waits (each such file holds a
// descriptor): a whole file until its job is taken; a file split into
// pieces from its first piece's slot until its last piece's job is taken.
enum class FileHold : std::uint8_t { none, whole, first_piece, last_piece };

struct RingSlot {
    SlotJob job = SlotJob::adding;
    RingBlock* first = nullptr;  // handed and not yet written, in order
    RingBlock* last = nullptr;
    bool gives_file_back = false;  // taking its job frees a place among the files that may wait
    // A piece of the file of the slot before it: nothing of it is written
    // once a piece before it has ended the file.
    bool follows = false;
    bool ends_file = false;   // the pieces of its file that follow are not written
    bool done = false;        // nothing more comes for it
    bool ends_run = false;  // nothing after it is written
    bool written = false;   // some of its blocks have been written
    bool lacked = false;    // its job lacked memory: nothing of it is written, it is laid out again
    bool laid_again = false;  // its job lacked once and waits, or went, to be laid out again
};

struct OrderedRing {
    Mutex mutex;
    CondVar head_changed;  // the writer's: the head got blocks or is done, a file job was taken
    CondVar work_changed;  // the workers': a job waits, or the ring ends
    CondVar room_changed;  // a block or a slot came free
    // Set once by ring_open, before any other thread sees the ring.
    std::unique_ptr<char[]> pool;
    std::unique_ptr<RingBlock[]> blocks;
    std::unique_ptr<RingSlot[]> slot_room;
    RingSlot* slots PT_GUARDED_BY(mutex) = nullptr;
    std::size_t slot_count = 0;
    std::size_t files_waiting_most = 0;  // jobs that hold a file and wait, at most
    OutStream* listing = nullptr;  // the real streams, which only the writer touches
    OutStream* errors = nullptr;

    RingBlock* free_blocks GUARDED_BY(mutex) = nullptr;
    std::size_t free_count GUARDED_BY(mutex) = 0;
    // The slots head .. tail-1 are in the ring; no slot before next_job waits.
    std::uint64_t head GUARDED_BY(mutex) = 1;
    std::uint64_t tail GUARDED_BY(mutex) = 1;
    std::uint64_t next_job GUARDED_BY(mutex) = 1;
    std::size_t at_head_jobs GUARDED_BY(mutex) = 0;
    std::size_t files_waiting GUARDED_BY(mutex) = 0;
    // Jobs posted and not yet taken, and workers that took one and have not
    // finished it: a worker is woken for a job only where those at work are
    // too few to take the jobs that wait, or the job is the head's.
    std::size_t jobs_waiting GUARDED_BY(mutex) = 0;
    std::size_t workers_busy GUARDED_BY(mutex) = 0;
    bool ended GUARDED_BY(mutex) = false;    // no slot is added any more
    bool stopped GUARDED_BY(mutex) = false;  // nothing more is written
    bool file_ended GUARDED_BY(mutex) = false;  // a piece passed ended its file
    // A job lacked memory or descriptors: from here the ring goes on as one
    // thread lists, each job taken at the head and each slot added once
    // those before it are written.
    bool one_thread GUARDED_BY(mutex) = false;
};

// Takes a pool of `pool_bytes` and a ring of `slot_count` slots for the real
// streams, of which `files_most` may wait with a file open (each holds a
// descriptor); false when the memory cannot be had.
bool ring_open(OrderedRing& ring, std::size_t pool_bytes, std::size_t slot_count, std::size_t files_most,
               OutStream& listing, OutStream& errors);

// The producer's: a new slot at the tail, once there is room (for a job that
// takes a file, room among those), writing meanwhile; 0 once the ring has
// stopped. Its job is posted, or the producer fills it itself. A slot that
// `follows` holds a piece of the file of the slot before it.
std::uint64_t ring_add(OrderedRing& ring, FileHold hold = FileHold::none, bool follows = false)
    EXCLUDES(ring.mutex);
void ring_post(OrderedRing& ring, std::uint64_t number, SlotJob job) EXCLUDES(ring.mutex);
// No slot comes after those added.
void ring_end(OrderedRing& ring) EXCLUDES(ring.mutex);

// A worker's: the lowest slot whose job it may take, waiting for one; 0 when
// there will be none.
std::uint64_t ring_take(OrderedRing& ring) EXCLUDES(ring.mutex);
// Nothing more comes for the slot; `ends_run`: nothing after it is written;
// `ends_file`: nothing of the pieces of its file that follow it.
void ring_finish(OrderedRing& ring, std::uint64_t number, bool ends_run, bool ends_file = false)
    EXCLUDES(ring.mutex);
// A worker whose memory or descriptors ran out: unless some of the slot is
// written already or its job was laid out again once before, its blocks are
// given back and its job waits to be laid out again at the head (true), and
// the ring goes on as one thread from there.
bool ring_again(OrderedRing& ring, std::uint64_t number) EXCLUDES(ring.mutex);
// For a worker's stream whose memory ran out in the middle of a listing:
// true when the slot may be laid out again (as ring_again decides), and
// from here none of its bytes is taken or written.
bool ring_claim_lack(OutStream& out) EXCLUDES(out.ring->mutex);

// The writer's (the producer's): writes the head's blocks and moves past
// done slots, as far as it can without waiting; false when there was
// nothing to do.
bool ring_write_some(OrderedRing& ring) EXCLUDES(ring.mutex);
// Once the ring has ended: writes everything left in order, or until it stops.
void ring_write_all(OrderedRing& ring) EXCLUDES(ring.mutex);
// The producer's, when it lacks a descriptor that the workers may hold:
// writes every slot added, or until the ring stops, and goes on as one
// thread from there.
void ring_write_handed(OrderedRing& ring) EXCLUDES(ring.mutex);

// The ring has stopped: nothing more is written, every wait has ended.
bool ring_stopped(OrderedRing& ring) EXCLUDES(ring.mutex);

// For an ordered stream: hands its buffered bytes to its slot (a slot of its
// own when out.slot is 0: the producer's), flushed or not. Once the ring has stopped the
// stream fails and drops its bytes.
void ring_hand(OutStream& out, bool flush) EXCLUDES(out.ring->mutex);

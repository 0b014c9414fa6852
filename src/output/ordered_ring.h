#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "output/output.h"
#include "system/thread_lock.h"

// Pieces of output listed on several threads and written in the one-thread
// run's order: a bounded ring of slots in that order. The producer adds a
// slot at the tail and posts its job; a worker takes the lowest job that
// waits and hands the piece's bytes to its slot in blocks of a fixed pool;
// the producer, the writer too, writes the head's blocks as they come,
// replaying each flush, and passes the head once it is done. One mutex
// guards it all; every wait loops over its predicate, and every change of
// state wakes those it may concern.

constexpr std::size_t ring_block_size = 64 * 1024;
// Blocks only the head may take: it always goes on, however full the slots
// behind it have made the pool, and the pool bounds the memory.
constexpr std::size_t ring_head_reserve = 4;

struct RingBlock {
    char* bytes = nullptr;
    std::size_t length = 0;
    bool to_errors = false;
    bool flush = false;  // the stream was flushed after these bytes
    RingBlock* next = nullptr;
};

// adding: not posted yet; none: the producer fills it; waiting: any worker
// may take it; at_head: taken once it is the head (a piece read once, or
// laid out again).
enum class SlotJob : std::uint8_t { adding, none, waiting, at_head, taken };
// How a job holds a file open while it waits, each a descriptor: a whole
// file until its job is taken, a split one from its first piece's slot
// until its last piece's job is taken.
enum class FileHold : std::uint8_t { none, whole, first_piece, last_piece };

// How a slot's job stands toward a lack of memory: it may be laid out again;
// a lack is claimed, and none of its bytes is written until it is given
// back; or it is settled, as some of it is written or it was laid out again.
enum class SlotLack : std::uint8_t { may_retry, claimed, settled };
// Nothing more comes for a slot that is done; after one that ends its file
// nothing of that file's pieces is written, after one that ends the run nothing.
enum class SlotEnd : std::uint8_t { open, done, ends_file, ends_run };

struct RingSlot {
    SlotJob job = SlotJob::adding;
    RingBlock* first = nullptr;  // handed and not yet written, in order
    RingBlock* last = nullptr;
    bool gives_file_back = false;  // taking its job frees a place among the files held
    bool follows = false;          // a piece of the file of the slot before it
    SlotLack lack = SlotLack::may_retry;
    SlotEnd end = SlotEnd::open;
};

struct OrderedRing {
    Mutex mutex;
    CondVar head_changed;  // the writer's: the head got blocks or is done, a file's job was taken
    CondVar work_changed;  // the workers': a job may be taken, or the ring ends
    CondVar room_changed;  // a block or a slot came free
    // Set by ring_open, before any other thread sees the ring.
    std::unique_ptr<char[]> pool;
    std::unique_ptr<RingBlock[]> blocks;
    std::unique_ptr<RingSlot[]> slots;  // read through slot_of, which holds the mutex
    std::size_t slot_count = 0;
    std::size_t files_most = 0;  // jobs that may wait holding a file
    OutStream* listing = nullptr;  // the real streams, the writer's alone
    OutStream* errors = nullptr;

    RingBlock* free_blocks GUARDED_BY(mutex) = nullptr;
    std::size_t free_count GUARDED_BY(mutex) = 0;
    // The slots head .. tail-1 are in the ring; none before next_job waits.
    std::uint64_t head GUARDED_BY(mutex) = 1;
    std::uint64_t tail GUARDED_BY(mutex) = 1;
    std::uint64_t next_job GUARDED_BY(mutex) = 1;
    std::size_t files_held GUARDED_BY(mutex) = 0;
    // A worker is woken for a job only where those at work are fewer than
    // the jobs that wait, or the job is the head's.
    std::size_t jobs_waiting GUARDED_BY(mutex) = 0;
    std::size_t workers_busy GUARDED_BY(mutex) = 0;
    bool ended GUARDED_BY(mutex) = false;       // no slot is added any more
    bool stopped GUARDED_BY(mutex) = false;     // nothing more is written
    bool file_ended GUARDED_BY(mutex) = false;  // a piece passed ended its file
    // A job lacked memory or descriptors: from here each job is taken at the
    // head and each slot added once those before it are written.
    bool one_thread GUARDED_BY(mutex) = false;
};

// A pool of `pool_bytes` and `slot_count` slots for the real streams, of
// which `files_most` may wait holding a file; false without the memory.
bool ring_open(OrderedRing& ring, std::size_t pool_bytes, std::size_t slot_count, std::size_t files_most,
               OutStream& listing, OutStream& errors);

// The producer's: a slot at the tail once there is room, writing meanwhile;
// 0 once the ring has stopped. A slot that `follows` is a piece of the file
// of the slot before it.
std::uint64_t ring_add(OrderedRing& ring, FileHold hold = FileHold::none, bool follows = false)
    EXCLUDES(ring.mutex);
void ring_post(OrderedRing& ring, std::uint64_t number, SlotJob job) EXCLUDES(ring.mutex);
void ring_end(OrderedRing& ring) EXCLUDES(ring.mutex);

// A worker's: the job to take, waiting for one; 0 when none will come.
std::uint64_t ring_take(OrderedRing& ring) EXCLUDES(ring.mutex);
// Nothing more comes for the slot; after it, nothing of the run is written
// (`ends_run`), or nothing of the pieces of its file (`ends_file`).
void ring_finish(OrderedRing& ring, std::uint64_t number, bool ends_run, bool ends_file = false)
    EXCLUDES(ring.mutex);
// Memory or descriptors ran out: unless some of the slot is written or it
// was laid out again before, its blocks are given back, its job waits for
// the head (true), and the ring goes on as one thread.
bool ring_again(OrderedRing& ring, std::uint64_t number) EXCLUDES(ring.mutex);
// Memory ran out in the middle of a piece: true when it may be laid out
// again, and from here none of its bytes is kept.
bool ring_claim_lack(OutStream& out) EXCLUDES(out.ring->mutex);

// The writer's: writes what is ready without waiting; false when nothing was.
bool ring_write_some(OrderedRing& ring) EXCLUDES(ring.mutex);
// Once the ring has ended: writes the rest, or until it stops.
void ring_write_all(OrderedRing& ring) EXCLUDES(ring.mutex);
// Writes every slot added, and the ring goes on as one thread: the workers
// then hold no descriptor the producer lacks.
void ring_write_handed(OrderedRing& ring) EXCLUDES(ring.mutex);

// An ordered stream's: its buffered bytes to its slot (slot 0: a slot of
// the producer's own). Once the ring has stopped the stream fails.
void ring_hand(OutStream& out, bool flush) EXCLUDES(out.ring->mutex);

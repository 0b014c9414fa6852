#include "output/ordered_ring.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

RingSlot& slot_of(OrderedRing& ring, std::uint64_t number) REQUIRES(ring.mutex) {
    return ring.slots[number % ring.slot_count];
}

void stop(OrderedRing& ring) REQUIRES(ring.mutex) {
    ring.stopped = true;
    ring.head_changed.notify_all();
    ring.work_changed.notify_all();
    ring.room_changed.notify_all();
}

void free_chain(OrderedRing& ring, RingBlock* chain) REQUIRES(ring.mutex) {
    while (chain != nullptr) {
        RingBlock* next = chain->next;
        chain->next = ring.free_blocks;
        ring.free_blocks = chain;
        ++ring.free_count;
        chain = next;
    }
    ring.room_changed.notify_all();
}

// The head's job when it waits for the head or the ring goes on as one
// thread, else the lowest that waits; 0 when there is none.
std::uint64_t job_to_take(OrderedRing& ring) REQUIRES(ring.mutex) {
    if (ring.head == ring.tail) return 0;
    const SlotJob at_head = slot_of(ring, ring.head).job;
    if (at_head == SlotJob::at_head || (ring.one_thread && at_head == SlotJob::waiting)) return ring.head;
    if (ring.one_thread) return 0;
    // The producer posts in order: no job after one still being added waits.
    ring.next_job = std::max(ring.next_job, ring.head);
    for (; ring.next_job < ring.tail; ++ring.next_job) {
        const SlotJob job = slot_of(ring, ring.next_job).job;
        if (job == SlotJob::waiting) return ring.next_job;
        if (job == SlotJob::adding) return 0;
    }
    return 0;
}

// Through the real streams' buffers, as the one-thread run writes; false
// when the listing failed.
bool write_chain(OrderedRing& ring, const RingBlock* chain) {
    for (const RingBlock* block = chain; block != nullptr; block = block->next) {
        OutStream& real = block->to_errors ? *ring.errors : *ring.listing;
        out_append(real, block->bytes, block->length);
        if (block->flush) out_flush(real);
        if (ring.listing->failed) return false;
    }
    return true;
}

// Writes the head's blocks and passes the head once it is done, as far as
// it can without waiting; false when there was nothing to do.
bool write_ready(OrderedRing& ring) REQUIRES(ring.mutex) {
    bool wrote = false;
    while (!ring.stopped && ring.head != ring.tail) {
        RingSlot& slot = slot_of(ring, ring.head);
        // A slot that lacked is given back by its worker, not written.
        if (slot.lack == SlotLack::claimed || (slot.first == nullptr && slot.end == SlotEnd::open)) break;
        wrote = true;
        if (RingBlock* chain = slot.first) {
            slot.first = slot.last = nullptr;
            if (ring.file_ended && slot.follows) {
                free_chain(ring, chain);
                continue;
            }
            slot.lack = SlotLack::settled;
            // The real streams are the writer's alone: the others go on meanwhile.
            ring.mutex.unlock();
            const bool written = write_chain(ring, chain);
            ring.mutex.lock();
            free_chain(ring, chain);
            if (!written) stop(ring);
        } else if (slot.end == SlotEnd::ends_run) {
            stop(ring);
        } else {
            ring.file_ended = slot.end == SlotEnd::ends_file || (ring.file_ended && slot.follows);
            slot = RingSlot{};
            ++ring.head;
            ring.room_changed.notify_all();
            // The new head's job may be taken now, and its worker's reserve.
            if (ring.ended && ring.head == ring.tail)
                ring.work_changed.notify_all();
            else if (job_to_take(ring) == ring.head)
                ring.work_changed.notify_one();
        }
    }
    return wrote;
}

// The producer waits by writing what is ready, or for the head to get some.
void write_or_wait(OrderedRing& ring) REQUIRES(ring.mutex) {
    if (!write_ready(ring) && !ring.stopped) ring.head_changed.wait(ring.mutex);
}

// A free block for slot `number` once it may take one (the head may take
// the reserve); nullptr once the ring has stopped.
RingBlock* take_block(OrderedRing& ring, std::uint64_t number, bool producer) REQUIRES(ring.mutex) {
    while (!ring.stopped && ring.free_count <= ring_head_reserve && (number != ring.head || ring.free_count == 0)) {
        if (producer)
            write_or_wait(ring);
        else
            ring.room_changed.wait(ring.mutex);
    }
    if (ring.stopped) return nullptr;
    RingBlock* block = ring.free_blocks;
    ring.free_blocks = block->next;
    --ring.free_count;
    return block;
}

}  // namespace

bool ring_open(OrderedRing& ring, std::size_t pool_bytes, std::size_t slot_count, std::size_t files_most,
               OutStream& listing, OutStream& errors) {
    MutexLock held(ring.mutex);
    const std::size_t count = pool_bytes / ring_block_size;
    ring.pool.reset(new (std::nothrow) char[count * ring_block_size]);
    ring.blocks.reset(new (std::nothrow) RingBlock[count]);
    ring.slots.reset(new (std::nothrow) RingSlot[slot_count]);
    if (ring.pool == nullptr || ring.blocks == nullptr || ring.slots == nullptr) return false;
    for (std::size_t k = count; k-- > 0;) {
        ring.blocks[k].bytes = ring.pool.get() + k * ring_block_size;
        ring.blocks[k].next = ring.free_blocks;
        ring.free_blocks = &ring.blocks[k];
    }
    ring.free_count = count;
    ring.slot_count = slot_count;
    ring.files_most = files_most;
    ring.listing = &listing;
    ring.errors = &errors;
    return true;
}

std::uint64_t ring_add(OrderedRing& ring, FileHold hold, bool follows) {
    const bool takes_file = hold == FileHold::whole || hold == FileHold::first_piece;
    MutexLock held(ring.mutex);
    // What is ready is written as slots are added: the head never waits for
    // a walk that finds little.
    write_ready(ring);
    while (!ring.stopped &&
           (ring.tail - ring.head >= ring.slot_count || (takes_file && ring.files_held >= ring.files_most) ||
            (ring.one_thread && ring.head != ring.tail)))
        write_or_wait(ring);
    if (ring.stopped) return 0;
    RingSlot& slot = slot_of(ring, ring.tail);
    slot = RingSlot{};
    slot.gives_file_back = hold == FileHold::whole || hold == FileHold::last_piece;
    slot.follows = follows;
    if (takes_file) ++ring.files_held;
    return ring.tail++;
}

// The busiest notifications follow the unlock, so that the thread woken
// does not wait at once for the mutex its waker holds.
void ring_post(OrderedRing& ring, std::uint64_t number, SlotJob job) {
    bool wake = false;
    {
        MutexLock held(ring.mutex);
        slot_of(ring, number).job = job;
        if (job == SlotJob::waiting) ++ring.jobs_waiting;
        // A worker at work takes the job once done with its own, unwoken.
        wake = (job == SlotJob::waiting && ring.jobs_waiting > ring.workers_busy) || number == ring.head;
    }
    if (wake) ring.work_changed.notify_one();
}

void ring_end(OrderedRing& ring) {
    MutexLock held(ring.mutex);
    ring.ended = true;
    ring.head_changed.notify_all();
    ring.work_changed.notify_all();
}

std::uint64_t ring_take(OrderedRing& ring) {
    MutexLock held(ring.mutex);
    std::uint64_t number = 0;
    while (!ring.stopped && (number = job_to_take(ring)) == 0 && !(ring.ended && ring.head == ring.tail))
        ring.work_changed.wait(ring.mutex);
    if (ring.stopped || number == 0) return 0;
    RingSlot& slot = slot_of(ring, number);
    if (slot.job == SlotJob::waiting) --ring.jobs_waiting;
    ++ring.workers_busy;
    slot.job = SlotJob::taken;
    if (slot.gives_file_back) {
        slot.gives_file_back = false;
        --ring.files_held;
        ring.head_changed.notify_one();
    }
    return number;
}

void ring_finish(OrderedRing& ring, std::uint64_t number, bool ends_run, bool ends_file) {
    bool wake = false;
    {
        MutexLock held(ring.mutex);
        RingSlot& slot = slot_of(ring, number);
        slot.end = ends_run ? SlotEnd::ends_run : ends_file ? SlotEnd::ends_file : SlotEnd::done;
        // The ring's own tests finish slots they never took.
        if (ring.workers_busy != 0) --ring.workers_busy;
        wake = number == ring.head;
    }
    if (wake) ring.head_changed.notify_one();
}

bool ring_again(OrderedRing& ring, std::uint64_t number) {
    MutexLock held(ring.mutex);
    RingSlot& slot = slot_of(ring, number);
    if (ring.stopped || slot.lack == SlotLack::settled) return false;
    free_chain(ring, slot.first);
    if (ring.workers_busy != 0) --ring.workers_busy;
    slot = RingSlot{.job = SlotJob::at_head, .follows = slot.follows, .lack = SlotLack::settled};
    ring.one_thread = true;
    if (number == ring.head) ring.work_changed.notify_one();
    return true;
}

bool ring_claim_lack(OutStream& out) {
    if (out.ring == nullptr || out.slot == 0) return false;
    OrderedRing& ring = *out.ring;
    MutexLock held(ring.mutex);
    RingSlot& slot = slot_of(ring, out.slot);
    if (slot.lack == SlotLack::may_retry && !ring.stopped) slot.lack = SlotLack::claimed;
    return slot.lack == SlotLack::claimed;
}

bool ring_write_some(OrderedRing& ring) {
    MutexLock held(ring.mutex);
    return write_ready(ring);
}

void ring_write_all(OrderedRing& ring) {
    MutexLock held(ring.mutex);
    while (!ring.stopped && !(ring.ended && ring.head == ring.tail)) write_or_wait(ring);
}

void ring_write_handed(OrderedRing& ring) {
    MutexLock held(ring.mutex);
    ring.one_thread = true;
    while (!ring.stopped && ring.head != ring.tail) write_or_wait(ring);
}

void ring_hand(OutStream& out, bool flush) {
    if (out.used == 0 && !flush) return;
    OrderedRing& ring = *out.ring;
    const bool own = out.slot == 0;
    const std::uint64_t number = own ? ring_add(ring) : out.slot;
    const char* at = out.buffer.get();
    std::size_t left = out.used;
    RingBlock* block = nullptr;
    bool wake = false;
    ring.mutex.lock();
    // Its job is laid out again: what it still hands is not kept.
    const bool lacked = !own && slot_of(ring, number).lack == SlotLack::claimed;
    if (own && number != 0) slot_of(ring, number).job = SlotJob::none;
    while (number != 0 && !lacked && (block = take_block(ring, number, own)) != nullptr) {
        const std::size_t take = std::min(left, ring_block_size);
        ring.mutex.unlock();
        std::memcpy(block->bytes, at, take);
        ring.mutex.lock();
        *block = {block->bytes, take, out.to_errors, false, nullptr};
        RingSlot& slot = slot_of(ring, number);
        (slot.first == nullptr ? slot.first : slot.last->next) = block;
        slot.last = block;
        at += take;
        left -= take;
        wake = number == ring.head;
        if (left == 0) {
            block->flush = flush;
            break;
        }
        // Told at once while more follow: the next block may wait for room
        // that only the writer makes.
        if (wake) ring.head_changed.notify_one();
    }
    // A slot of its own is over even when its bytes are dropped: no one waits for it.
    if (own && number != 0) {
        slot_of(ring, number).end = SlotEnd::done;
        wake = wake || number == ring.head;
    }
    ring.mutex.unlock();
    if (wake) ring.head_changed.notify_one();
    out.used = lacked || block != nullptr ? 0 : out.capacity;
    if (!lacked && block == nullptr) out.failed = true;
}

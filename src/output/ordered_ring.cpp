#include "output/ordered_ring.h"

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

// The head may take the last blocks; a slot behind it leaves the reserve.
bool may_take_block(OrderedRing& ring, std::uint64_t number) REQUIRES(ring.mutex) {
    return ring.free_count > ring_head_reserve || (number == ring.head && ring.free_count != 0);
}

void write_or_wait(OrderedRing& ring) REQUIRES(ring.mutex);

// A free block for slot `number`, once it may take one; nullptr once the
// ring has stopped. The producer makes room itself, as the writer.
RingBlock* take_block(OrderedRing& ring, std::uint64_t number, bool producer) REQUIRES(ring.mutex) {
    while (!ring.stopped && !may_take_block(ring, number)) {
        if (producer)
            write_or_wait(ring);
        else
            ring.room_changed.wait(ring.mutex);
    }
    if (ring.stopped) return nullptr;
    RingBlock* block = ring.free_blocks;
    ring.free_blocks = block->next;
    --ring.free_count;
    block->next = nullptr;
    return block;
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

// The job the lowest waiting slot holds, or the head's when only the head may take it.
std::uint64_t job_to_take(OrderedRing& ring) REQUIRES(ring.mutex) {
    // The walk posts in order: none after a slot still being added waits.
    if (ring.next_job < ring.head) ring.next_job = ring.head;
    while (ring.next_job < ring.tail && slot_of(ring, ring.next_job).job != SlotJob::waiting &&
           slot_of(ring, ring.next_job).job != SlotJob::adding)
        ++ring.next_job;
    if (ring.head < ring.tail && slot_of(ring, ring.head).job == SlotJob::at_head) return ring.head;
    if (ring.one_thread)
        return ring.head < ring.tail && slot_of(ring, ring.head).job == SlotJob::waiting ? ring.head : 0;
    if (ring.next_job < ring.tail && slot_of(ring, ring.next_job).job == SlotJob::waiting) return ring.next_job;
    return 0;
}

// Writes the blocks as the one-thread run wrote them, through the real
// streams' buffers; false when the listing failed.
bool write_chain(OrderedRing& ring, const RingBlock* chain) {
    for (const RingBlock* block = chain; block != nullptr; block = block->next) {
        OutStream& real = block->to_errors ? *ring.errors : *ring.listing;
        out_append(real, block->bytes, block->length);
        if (block->flush) out_flush(real);
        if (ring.listing->failed) return false;
    }
    return true;
}


// Whether the writer has something to do: blocks at the head, a head that is done.
bool head_ready(OrderedRing& ring) REQUIRES(ring.mutex) {
    if (ring.head == ring.tail) return false;
    const RingSlot& slot = slot_of(ring, ring.head);
    // A slot that lacked is given back by its worker, not written.
    return !slot.lacked && (slot.first != nullptr || slot.done);
}

// The writer's: writes the head's blocks and moves past done slots as far as
// it can without waiting; false when there was nothing to do.
bool write_ready(OrderedRing& ring) REQUIRES(ring.mutex) {
    bool wrote = false;
    while (!ring.stopped && head_ready(ring)) {
        wrote = true;
        RingSlot& slot = slot_of(ring, ring.head);
        if (slot.first != nullptr && ring.file_ended && slot.follows) {
            free_chain(ring, slot.first);
            slot.first = slot.last = nullptr;
            continue;
        }
        if (slot.first != nullptr) {
            RingBlock* chain = slot.first;
            slot.first = slot.last = nullptr;
            slot.written = true;
            // The real streams are the writer's alone: the others go on meanwhile.
            ring.mutex.unlock();
            const bool written = write_chain(ring, chain);
            ring.mutex.lock();
            free_chain(ring, chain);
            if (!written) stop(ring);
            continue;
        }
        if (slot.ends_run) {
            stop(ring);
            break;
        }
        ring.file_ended = slot.ends_file || (ring.file_ended && slot.follows);
        slot = RingSlot{};
        ++ring.head;
        ring.room_changed.notify_all();
        // The new head's worker may take reserved blocks now, or its job;
        // a job at the head that waits must have a worker.
        if (ring.head < ring.tail) {
            const SlotJob job = slot_of(ring, ring.head).job;
            if (job == SlotJob::at_head || ring.one_thread)
                ring.work_changed.notify_all();
            else if (job == SlotJob::waiting)
                ring.work_changed.notify_one();
        }
    }
    return wrote;
}

// The producer, which is the writer too, waits for room by writing what is
// ready, or for the head to get something to write.
void write_or_wait(OrderedRing& ring) REQUIRES(ring.mutex) {
    if (!write_ready(ring) && !ring.stopped) ring.head_changed.wait(ring.mutex);
}

void drop_bytes(OutStream& out) {
    out.failed = true;
    out.used = out.capacity;
}

}  // namespace

bool ring_open(OrderedRing& ring, std::size_t pool_bytes, std::size_t slot_count, std::size_t files_most,
               OutStream& listing, OutStream& errors) {
    MutexLock held(ring.mutex);
    const std::size_t block_count = pool_bytes / ring_block_size;
    ring.pool.reset(new (std::nothrow) char[block_count * ring_block_size]);
    ring.blocks.reset(new (std::nothrow) RingBlock[block_count]);
    ring.slot_room.reset(new (std::nothrow) RingSlot[slot_count]);
    ring.slots = ring.slot_room.get();
    if (ring.pool == nullptr || ring.blocks == nullptr || ring.slots == nullptr) return false;
    for (std::size_t k = 0; k < block_count; ++k) {
        ring.blocks[k].bytes = ring.pool.get() + k * ring_block_size;
        ring.blocks[k].next = ring.free_blocks;
        ring.free_blocks = &ring.blocks[k];
    }
    ring.free_count = block_count;
    ring.slot_count = slot_count;
    ring.files_waiting_most = files_most;
    ring.listing = &listing;
    ring.errors = &errors;
    return true;
}

std::uint64_t ring_add(OrderedRing& ring, FileHold hold, bool follows) {
    const bool takes_file = hold == FileHold::whole || hold == FileHold::first_piece;
    MutexLock held(ring.mutex);
    // What is ready is written as the slots are added, so that the head
    // never waits for a walk that finds little.
    write_ready(ring);
    while (!ring.stopped && (ring.tail - ring.head >= ring.slot_count ||
                             (takes_file && ring.files_waiting >= ring.files_waiting_most) ||
                             (ring.one_thread && ring.head != ring.tail)))
        write_or_wait(ring);
    if (ring.stopped) return 0;
    RingSlot& slot = slot_of(ring, ring.tail);
    slot = RingSlot{};
    slot.gives_file_back = hold == FileHold::whole || hold == FileHold::last_piece;
    slot.follows = follows;
    if (takes_file) ++ring.files_waiting;
    return ring.tail++;
}

// The notifications of the busiest changes follow the unlock, so that the
// thread woken does not wait at once for the mutex that its waker holds.
void ring_post(OrderedRing& ring, std::uint64_t number, SlotJob job) {
    bool wake = false;
    {
        MutexLock held(ring.mutex);
        slot_of(ring, number).job = job;
        if (job == SlotJob::at_head) ++ring.at_head_jobs;
        if (job == SlotJob::waiting) ++ring.jobs_waiting;
        // A worker at work takes the job when it is done with its own,
        // without a wake-up of its own.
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
    while (!ring.stopped && (number = job_to_take(ring)) == 0 &&
           !(ring.ended && ring.next_job == ring.tail && ring.at_head_jobs == 0))
        ring.work_changed.wait(ring.mutex);
    if (ring.stopped || number == 0) return 0;
    RingSlot& slot = slot_of(ring, number);
    if (slot.job == SlotJob::at_head) --ring.at_head_jobs;
    if (slot.job == SlotJob::waiting) --ring.jobs_waiting;
    ++ring.workers_busy;
    slot.job = SlotJob::taken;
    if (slot.gives_file_back) {
        slot.gives_file_back = false;
        --ring.files_waiting;
        ring.head_changed.notify_one();
    }
    return number;
}

void ring_finish(OrderedRing& ring, std::uint64_t number, bool ends_run, bool ends_file) {
    bool wake = false;
    {
        MutexLock held(ring.mutex);
        RingSlot& slot = slot_of(ring, number);
        slot.done = true;
        slot.ends_run = ends_run;
        slot.ends_file = ends_file;
        if (ring.workers_busy != 0) --ring.workers_busy;
        wake = number == ring.head;
    }
    if (wake) ring.head_changed.notify_one();
}

bool ring_again(OrderedRing& ring, std::uint64_t number) {
    MutexLock held(ring.mutex);
    RingSlot& slot = slot_of(ring, number);
    if (ring.stopped || (!slot.lacked && (slot.written || slot.laid_again))) return false;
    free_chain(ring, slot.first);
    if (ring.workers_busy != 0) --ring.workers_busy;
    const bool follows = slot.follows;
    slot = RingSlot{};
    slot.follows = follows;
    slot.job = SlotJob::at_head;
    slot.laid_again = true;
    ++ring.at_head_jobs;
    ring.one_thread = true;
    ring.work_changed.notify_all();
    return true;
}

bool ring_claim_lack(OutStream& out) {
    if (out.ring == nullptr || out.slot == 0) return false;
    OrderedRing& ring = *out.ring;
    MutexLock held(ring.mutex);
    RingSlot& slot = slot_of(ring, out.slot);
    if (slot.written || slot.laid_again || ring.stopped) return slot.lacked;
    slot.lacked = true;
    return true;
}

bool ring_write_some(OrderedRing& ring) {
    MutexLock held(ring.mutex);
    return write_ready(ring);
}

void ring_write_all(OrderedRing& ring) {
    for (;;) {
        ring_write_some(ring);
        MutexLock held(ring.mutex);
        while (!ring.stopped && !head_ready(ring) && !(ring.ended && ring.head == ring.tail))
            ring.head_changed.wait(ring.mutex);
        if (ring.stopped || !head_ready(ring)) return;
    }
}

void ring_write_handed(OrderedRing& ring) {
    MutexLock held(ring.mutex);
    ring.one_thread = true;
    ring.work_changed.notify_all();
    while (!ring.stopped && ring.head != ring.tail) write_or_wait(ring);
}

bool ring_stopped(OrderedRing& ring) {
    MutexLock held(ring.mutex);
    return ring.stopped;
}

void ring_hand(OutStream& out, bool flush) {
    if (out.used == 0 && !flush) return;
    OrderedRing& ring = *out.ring;
    const bool own_slot = out.slot == 0;
    const std::uint64_t number = own_slot ? ring_add(ring) : out.slot;
    if (own_slot && number != 0) ring_post(ring, number, SlotJob::none);
    const char* at = out.buffer.get();
    std::size_t left = out.used;
    RingBlock* block = nullptr;
    ring.mutex.lock();
    if (number != 0 && !own_slot && slot_of(ring, number).lacked) {
        // Its worker lays it out again: what it still hands is not kept.
        ring.mutex.unlock();
        out.used = 0;
        return;
    }
    bool wake = false;
    do {
        block = number == 0 ? nullptr : take_block(ring, number, own_slot);
        if (block == nullptr) break;
        const std::size_t take = left < ring_block_size ? left : ring_block_size;
        ring.mutex.unlock();
        std::memcpy(block->bytes, at, take);
        ring.mutex.lock();
        block->length = take;
        block->to_errors = out.to_errors;
        block->flush = false;
        RingSlot& slot = slot_of(ring, number);
        (slot.first == nullptr ? slot.first : slot.last->next) = block;
        slot.last = block;
        at += take;
        left -= take;
        // Told at once where more blocks follow: the next may wait for room
        // that only the writer makes.
        wake = number == ring.head;
        if (wake && left != 0) ring.head_changed.notify_one();
    } while (left != 0);
    if (block != nullptr) block->flush = flush;
    // A slot of its own is over even when its bytes are dropped, so that no one waits for it.
    if (number != 0 && own_slot) {
        slot_of(ring, number).done = true;
        wake = wake || number == ring.head;
    }
    ring.mutex.unlock();
    if (wake) ring.head_changed.notify_one();
    if (block == nullptr)
        drop_bytes(out);
    else
        out.used = 0;
}

#include "output/ordered_output.h"

#include <cstring>
#include <new>

namespace {

bool is_writer(const OrderedOutput& order) { return std::this_thread::get_id() == order.writer; }

// Whether the writer, waiting, has been given enough to write.
bool writer_has_enough(OrderedOutput& order) {
    if (order.waiting_for_block != 0 || order.waiting_for_slot != 0) return true;
    const std::uint64_t head = order.head;
    if (head == order.tail) return false;
    const OrderSlot& slot = order_slot(order, head);
    if (slot.held_blocks >= order_wake_blocks || slot.waiting_lister) return true;
    const std::uint64_t last = order.tail - head > order_wake_files ? head + order_wake_files : order.tail;
    for (std::uint64_t number = head; number < last; ++number)
        if (!order_slot(order, number).done) return false;
    return true;
}


// Waits for room, under the lock: the writer writes meanwhile, any other
// thread sleeps, counted in `waiting`, once the writer has been woken to
// make room.
void wait_for_room(OrderedOutput& order, std::unique_lock<std::mutex>& held, std::size_t& waiting) {
    if (is_writer(order)) {
        if (!order_write_head(order, held)) order_wait_to_write(order, held);
        return;
    }
    ++waiting;
    order_wake_writer(order);
    order.room.wait(held);
    --waiting;
}

// Wakes those that wait for room once there is plenty of it, or `anyway`
// when any was made since they were last woken.
void wake_for_room(OrderedOutput& order, bool anyway) {
    if (!order.room_made) return;
    const bool blocks = order.waiting_for_block != 0 && (anyway || order.free_count >= order.block_count / 4);
    const bool slots = order.waiting_for_slot != 0 &&
                       (anyway || order.slot_count - (order.tail - order.head) >= order.slot_count / 4);
    if (!blocks && !slots) return;
    order.room_made = false;
    order.room.notify_all();
}

// A free block for slot `number`, waiting while there is none it may take;
// nullptr once the order has stopped.
OrderBlock* take_block(OrderedOutput& order, std::unique_lock<std::mutex>& held, std::uint64_t number,
                       bool may_lack) {
    for (;;) {
        if (order.stopped) return nullptr;
        bool head = number == order.head;
        if (order.giving_back && may_lack && !head) {
            order_slot(order, number).lacked = true;
            return nullptr;
        }
        if (order.free_count > order_head_reserve || (head && order.free_count != 0)) {
            OrderBlock* block = order.free_blocks;
            order.free_blocks = block->next;
            --order.free_count;
            block->next = nullptr;
            return block;
        }
        wait_for_room(order, held, order.waiting_for_block);
    }
}

void free_chain(OrderedOutput& order, OrderBlock* chain) {
    while (chain != nullptr) {
        OrderBlock* next = chain->next;
        chain->next = order.free_blocks;
        order.free_blocks = chain;
        ++order.free_count;
        chain = next;
    }
}

// Writes the blocks to the real streams as the one-thread run wrote them,
// through their buffers: a file's listing is often smaller than a block,
// and writes of a few blocks' size cost the system much less per byte than
// one write each. False when the listing failed, after which nothing more
// is written.
bool write_chain(OrderedOutput& order, const OrderBlock* chain) {
    for (const OrderBlock* block = chain; block != nullptr; block = block->next) {
        OutStream& real = block->to_errors ? *order.errors : *order.listing;
        out_append(real, block->bytes, block->length);
        if (block->flush) out_flush(real);
        if (order.listing->failed) return false;
    }
    return true;
}

void drop_bytes(OutStream& out) {
    out.failed = true;
    out.used = out.capacity;
}

}  // namespace

bool open_order(OrderedOutput& order, std::size_t pool_bytes, std::size_t slot_count, OutStream& listing,
                OutStream& errors) {
    const std::size_t block_count = pool_bytes / order_block_size;
    order.pool.reset(new (std::nothrow) char[block_count * order_block_size]);
    order.blocks.reset(new (std::nothrow) OrderBlock[block_count]);
    order.slots.reset(new (std::nothrow) OrderSlot[slot_count]);
    if (order.pool == nullptr || order.blocks == nullptr || order.slots == nullptr) return false;
    for (std::size_t k = 0; k < block_count; ++k) {
        order.blocks[k].bytes = order.pool.get() + k * order_block_size;
        order.blocks[k].next = order.free_blocks;
        order.free_blocks = &order.blocks[k];
    }
    order.block_count = block_count;
    order.free_count = block_count;
    order.slot_count = slot_count;
    order.writer = std::this_thread::get_id();
    order.listing = &listing;
    order.errors = &errors;
    return true;
}

std::uint64_t order_new_slot(OrderedOutput& order, std::unique_lock<std::mutex>& held) {
    while (!order.stopped && order_ring_full(order)) wait_for_room(order, held, order.waiting_for_slot);
    if (order.stopped) return 0;
    order_slot(order, order.tail) = OrderSlot{};
    return order.tail++;
}

bool order_write_head(OrderedOutput& order, std::unique_lock<std::mutex>& held) {
    if (order.head == order.tail) {
        wake_for_room(order, true);
        return false;
    }
    OrderSlot& slot = order_slot(order, order.head);
    // A listing that lacked is given back by its lister, not written.
    if (slot.lacked) return false;
    if (slot.first != nullptr) {
        OrderBlock* chain = slot.first;
        slot.first = slot.last = nullptr;
        slot.held_blocks = 0;
        slot.written = true;
        const bool drop = order.stopped;
        // The streams are the writer's alone: the others go on meanwhile.
        held.unlock();
        const bool written = drop || write_chain(order, chain);
        held.lock();
        free_chain(order, chain);
        order.room_made = true;
        if (!written) order_stop(order);
        wake_for_room(order, false);
        return true;
    }
    if (!slot.done) {
        // The head's lister may be waiting for a block that only it may take.
        wake_for_room(order, true);
        return false;
    }
    if (slot.ends_run) order_stop(order);
    slot = OrderSlot{};
    ++order.head;
    order.room_made = true;
    wake_for_room(order, false);
    return true;
}

void order_wait_to_write(OrderedOutput& order, std::unique_lock<std::mutex>& held) {
    order.writer_waiting = true;
    order.head_moved.wait(held);
    order.writer_waiting = false;
}

void order_wake_writer(OrderedOutput& order) {
    if (order.writer_waiting && writer_has_enough(order)) order.head_moved.notify_one();
}

void order_stop(OrderedOutput& order) {
    order.stopped = true;
    order.room.notify_all();
    order.head_moved.notify_all();
}

void order_finish_slot(OrderedOutput& order, std::uint64_t number, bool ends_run) {
    OrderSlot& slot = order_slot(order, number);
    slot.done = true;
    slot.ends_run = slot.ends_run || ends_run;
    if (number - order.head < order_wake_files) order_wake_writer(order);
}

bool order_claim_lack(OutStream& out) {
    if (!out.may_lack || out.order == nullptr || out.slot == 0) return false;
    OrderedOutput& order = *out.order;
    std::lock_guard<std::mutex> held(order.lock);
    OrderSlot& slot = order_slot(order, out.slot);
    // Claimed once, the slot is listed again, though it may be the head by now.
    if (slot.lacked) return true;
    if (slot.written) return false;
    slot.lacked = true;
    return true;
}

void order_clear_lack(OrderedOutput& order, std::uint64_t number) {
    OrderSlot& slot = order_slot(order, number);
    free_chain(order, slot.first);
    slot.first = slot.last = nullptr;
    slot.held_blocks = 0;
    slot.lacked = false;
    order.room_made = true;
    wake_for_room(order, false);
}

void order_hand(OutStream& out, bool flush) {
    // A stream that lost bytes hands no more of that file's listing.
    if (out.failed) {
        drop_bytes(out);
        return;
    }
    if (out.used == 0 && !flush) return;
    OrderedOutput& order = *out.order;
    std::unique_lock<std::mutex> held(order.lock);
    const std::uint64_t number = out.slot != 0 ? out.slot : order_new_slot(order, held);
    // Once a block of the file's listing was refused, nothing after it is
    // kept: the file's next listing gives it all.
    if (out.may_lack && order_slot(order, number).lacked) {
        drop_bytes(out);
        return;
    }
    const char* at = out.buffer.get();
    std::size_t left = out.used;
    OrderBlock* block = nullptr;
    do {
        std::size_t take = left < order_block_size ? left : order_block_size;
        block = number == 0 ? nullptr : take_block(order, held, number, out.may_lack);
        if (block == nullptr) {
            // A slot of its own is over all the same, so that the writer moves past it.
            if (number != 0 && out.slot == 0) order_slot(order, number).done = true;
            order_wake_writer(order);
            drop_bytes(out);
            return;
        }
        held.unlock();
        std::memcpy(block->bytes, at, take);
        held.lock();
        block->length = take;
        block->to_errors = out.to_errors;
        block->flush = false;
        OrderSlot& slot = order_slot(order, number);
        (slot.first == nullptr ? slot.first : slot.last->next) = block;
        slot.last = block;
        ++slot.held_blocks;
        at += take;
        left -= take;
    } while (left != 0);
    if (block != nullptr) block->flush = flush;
    if (out.slot == 0) order_slot(order, number).done = true;
    out.used = 0;
    if (number - order.head < order_wake_files) order_wake_writer(order);
}

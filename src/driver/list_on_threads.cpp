#include "driver/list_on_threads.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "driver/driver.h"
#include "driver/messages.h"
#include "system/descriptors.h"
#include "system/names.h"
#include "system/processors.h"
#include "system/threads.h"
#include "system/terminal.h"

namespace {

// The buffers of a lister's ordered streams: a listing hands 64 KiB at a
// time, a message is a line or two.
constexpr std::size_t lister_listing_room = 64 * 1024;
constexpr std::size_t lister_errors_room = 4 * 1024;
// The descriptors that a run on one thread may hold at once.
constexpr std::size_t one_thread_descriptors = 16;
// The files that wait for a lister before an idle one is woken.
constexpr std::size_t lister_wake_batch = 4;

// What one lister holds besides the order's pool: its run, its streams, its
// input buffer, and a track body and its measure table at most.
std::size_t lister_share() {
    return sizeof(Run) + lister_listing_room + lister_errors_room + input_buffer_size + 2 * std::size_t{65536};
}

// The threads that the run asks for, its own and the writer included,
// before memory is counted.
int jobs_wanted(const Options& options) { return options.jobs != 0 ? options.jobs : default_jobs(); }

bool open_ordered_streams(Run& lister, OrderedOutput& order, const Listers& listers, std::size_t listing_room) {
    // The bytes are laid out as the real streams lay them out: their line
    // ends, and the guard of the texts from outside for a terminal.
    lister.listing.line_end = listers.listing.line_end;
    lister.errors.line_end = listers.errors.line_end;
    lister.listing.guard = listers.listing.guard;
    lister.errors.guard = listers.errors.guard;
    lister.listing.terminal = listers.listing.terminal;
    lister.errors.terminal = listers.errors.terminal;
    return out_open_ordered(lister.listing, order, false, listing_room) &&
           out_open_ordered(lister.errors, order, true, lister_errors_room);
}

// A lister's run: the run's switches without its file arguments, its own
// streams and buffers. nullptr when they cannot be had.
std::unique_ptr<Run> make_lister_run(Run& run, Listers& listers) {
    std::unique_ptr<Run> lister(new (std::nothrow) Run);
    if (lister == nullptr) return nullptr;
    // The file arguments, of which a shell may give thousands, stay the run's.
    std::vector<std::string> paths;
    std::swap(paths, run.options.paths);
    lister->options = run.options;
    std::swap(paths, run.options.paths);
    lister->started = run.started;
    lister->closed = run.closed;
    if (!open_ordered_streams(*lister, listers.order, listers, lister_listing_room) ||
        !make_input_buffer(lister->input_buffer))
        return nullptr;
    return lister;
}

// The first slot that waits for a lister, under the lock; 0 when none does.
std::uint64_t next_waiting(Listers& listers) {
    OrderedOutput& order = listers.order;
    if (listers.next_job < order.head) listers.next_job = order.head;
    while (listers.next_job < order.tail && !order_slot(order, listers.next_job).waiting_lister) ++listers.next_job;
    return listers.next_job < order.tail ? listers.next_job : 0;
}

// How the listing of a file ended.
enum class JobEnd { listed, ends_run, lacked };

// Lists one file into its slot. `may_retry`: a lack of memory or of
// descriptors while nothing of the file's listing is written yet is no
// failure but `lacked`, and the file is listed again at the head; else
// memory that runs out ends the run there, as it ends the one-thread run.
JobEnd list_job(Run& lister, FileJob& job, std::uint64_t number, bool may_retry) {
    lister.listing.slot = number;
    lister.errors.slot = number;
    lister.lack_is_retried = may_retry;
    lister.listing.may_lack = may_retry;
    lister.errors.may_lack = may_retry;
    JobEnd end = JobEnd::listed;
    try {
        if (job.kind == JobKind::standard_input) {
            list_standard_input(lister);
        } else {
            if (job.kind == JobKind::open_by_path) {
                job.file = open_input(job.opened_path, lister.input_buffer);
            } else if (job.file.open) {
                // Opened where the walk was: it is read through this lister's
                // buffer, from its start.
                rewind_input(job.file, lister.input_buffer);
            }
            // Nothing of the file is handed before it opens.
            if (!job.file.open && job.file.no_descriptors && order_claim_lack(lister.listing))
                end = JobEnd::lacked;
            else
                list_opened(lister, job.file, job.shown_path.c_str(), job.entry, job.opened_path);
        }
    } catch (const std::bad_alloc&) {
        lister.lack_is_retried = false;
        if (order_claim_lack(lister.listing)) {
            end = JobEnd::lacked;
        } else {
            report_no_memory(lister);
            end = JobEnd::ends_run;
        }
    }
    lister.lack_is_retried = false;
    if (end != JobEnd::lacked) {
        order_hand(lister.listing, false);
        order_hand(lister.errors, false);
    }
    // What the streams hold now is not handed: the file's next listing
    // gives it, or the order has stopped. The next file starts afresh.
    for (OutStream* out : {&lister.listing, &lister.errors}) {
        out->used = 0;
        out->failed = false;
        out->may_lack = false;
    }
    lister.listing.slot = 0;
    lister.errors.slot = 0;
    return end;
}

// From here the run lists as one thread: the listers take no more files,
// and a file listed behind the head gets no more blocks.
void go_on_one_thread(Listers& listers) {
    if (listers.one_thread) return;
    listers.one_thread = true;
    listers.order.giving_back = true;
    listers.job_waits.notify_all();
    listers.order.room.notify_all();
    listers.order.head_moved.notify_all();
}

// Slot `number` waits for a lister no more; under the lock. Its job stays
// in its place till it is listed whole.
FileJob& take_job(Listers& listers, std::uint64_t number) {
    order_slot(listers.order, number).waiting_lister = false;
    --listers.jobs_waiting;
    FileJob& job = listers.jobs[number % listers.order.slot_count];
    if (job.kind == JobKind::opened) --listers.opened_waiting;
    return job;
}

// Takes the job of slot `number` and lists it, under the lock, which it
// leaves while it lists. A listing that lacked memory or descriptors waits
// to be listed again at the head, on one thread.
void take_and_list(Listers& listers, Run& lister, std::uint64_t number, std::unique_lock<std::mutex>& held) {
    FileJob& job = take_job(listers, number);
    const bool may_retry = !listers.one_thread && job.kind != JobKind::standard_input;
    ++listers.jobs_in_hand;
    held.unlock();
    const JobEnd end = list_job(lister, job, number, may_retry);
    held.lock();
    --listers.jobs_in_hand;
    OrderSlot& slot = order_slot(listers.order, number);
    if (slot.lacked) {
        order_clear_lack(listers.order, number);
        slot.waiting_lister = true;
        // A file the walk opened and this lister could not is opened again by its path.
        if (job.kind == JobKind::opened && !job.file.open) job.kind = JobKind::open_by_path;
        ++listers.jobs_waiting;
        if (job.kind == JobKind::opened) ++listers.opened_waiting;
        go_on_one_thread(listers);
    } else {
        job = FileJob{};
        order_finish_slot(listers.order, number, end == JobEnd::ends_run);
    }
    if (listers.one_thread) {
        listers.job_done.notify_all();
        listers.order.head_moved.notify_all();
    }
}

// On one thread: the head's file, when it waits and no other is being
// listed, so that nothing else holds memory or descriptors meanwhile.
bool head_is_next(Listers& listers) {
    OrderedOutput& order = listers.order;
    return order.head != order.tail && order_slot(order, order.head).waiting_lister &&
           (!listers.one_thread || listers.jobs_in_hand == 0);
}

// A lister thread: takes the first file that waits, in the order, until
// every file is handed over and taken, or the run stops.
void list_jobs(Listers& listers, Run& lister) {
    OrderedOutput& order = listers.order;
    std::unique_lock<std::mutex> held(order.lock);
    while (!order.stopped && !listers.one_thread) {
        std::uint64_t number = next_waiting(listers);
        if (number != 0) {
            take_and_list(listers, lister, number, held);
        } else if (listers.ended) {
            break;
        } else {
            ++listers.listers_idle;
            listers.job_waits.wait(held);
            --listers.listers_idle;
        }
    }
}

// Once the run has stopped, the files that no lister took are passed over.
void drop_waiting(Listers& listers) {
    OrderedOutput& order = listers.order;
    for (std::uint64_t number = order.head; number < order.tail; ++number) {
        if (!order_slot(order, number).waiting_lister) continue;
        // The job goes here, and with it the file it may hold open.
        take_job(listers, number) = FileJob{};
        order_slot(order, number).done = true;
    }
    listers.job_done.notify_all();
}

// The writer's thread: writes the head slot as it fills, until every file
// is handed over and written, or passed over once the run has stopped. It
// lists the head file itself when no one has taken it: the listers are idle
// then, or there are none, and it has nothing else to do.
void write_in_order(Listers& listers, Run& writer) {
    OrderedOutput& order = listers.order;
    std::unique_lock<std::mutex> held(order.lock);
    // The run's own thread passed the writer's role on when it started this one.
    order.writer = std::this_thread::get_id();
    for (;;) {
        if (order.stopped) drop_waiting(listers);
        if (order_write_head(order, held)) continue;
        if (listers.ended && order.head == order.tail) return;
        if (head_is_next(listers))
            take_and_list(listers, writer, order.head, held);
        else
            order_wait_to_write(order, held);
    }
}

void run_lister(void* role) {
    ListerRole& taken = *static_cast<ListerRole*>(role);
    list_jobs(*taken.listers, *taken.run);
}
void run_writer(void* role) {
    ListerRole& taken = *static_cast<ListerRole*>(role);
    write_in_order(*taken.listers, *taken.run);
}

// Starts the writer's thread, then the listers; a thread that cannot be
// started leaves fewer: without the writer's the run's own thread writes,
// and with no lister it lists every file.
void start_threads(Listers& listers) {
    listers.started = true;
    if (listers.one_thread) return;
    const std::size_t writer_role = listers.runs.size();
    if (listers.writer_run != nullptr) {
        // Under the lock the run's own thread is not writing: the writer's
        // role passes whole, and till the new thread takes it no one writes.
        std::lock_guard<std::mutex> held(listers.order.lock);
        listers.order.writer = std::thread::id();
        listers.roles[writer_role] = {&listers, listers.writer_run.get()};
        if (!start_thread(listers.writer, run_writer, &listers.roles[writer_role], thread_stack_size))
            listers.order.writer = std::this_thread::get_id();
    }
    try {
        listers.threads.reserve(listers.runs.size());
    } catch (const std::bad_alloc&) {
        return;
    }
    for (std::size_t k = 0; k < listers.runs.size(); ++k) {
        listers.roles[k] = {&listers, listers.runs[k].get()};
        SystemThread thread;
        if (!start_thread(thread, run_lister, &listers.roles[k], thread_stack_size)) return;
        listers.threads.push_back(thread);
    }
}

// On one thread: every file handed over is listed, at the head and alone,
// before the walk goes on; the writer's thread lists them, or this one.
void list_all_handed(Run& run, Listers& listers, std::unique_lock<std::mutex>& held) {
    OrderedOutput& order = listers.order;
    while (!order.stopped && (listers.jobs_waiting != 0 || listers.jobs_in_hand != 0)) {
        if (listers.writer.started) {
            listers.job_done.wait(held);
        } else if (head_is_next(listers)) {
            take_and_list(listers, run, order.head, held);
        } else if (!order_write_head(order, held)) {
            order_wait_to_write(order, held);
        }
    }
}

// With no lister thread, the run's own thread lists what waits.
void list_waiting_here(Run& run, Listers& listers, std::unique_lock<std::mutex>& held) {
    if (!listers.started || !listers.threads.empty() || listers.one_thread) return;
    while (std::uint64_t number = next_waiting(listers)) take_and_list(listers, run, number, held);
}

// While the ring is full the run's own thread lists the first file that
// waits for a lister, rather than wait itself; with no lister thread it
// shares the files so with the writer's, which lists the head. A file that
// the walk holds open waits for no other: each takes a descriptor, which
// the walk of a deep tree may need.
void list_while_full(Run& run, Listers& listers, std::unique_lock<std::mutex>& held) {
    if (!listers.started || listers.one_thread) return;
    while (!listers.order.stopped && (order_ring_full(listers.order) || listers.opened_waiting != 0)) {
        std::uint64_t number = next_waiting(listers);
        if (number == 0) return;
        take_and_list(listers, run, number, held);
    }
}

void give_streams_back(Run& run, Listers& listers) {
    run.listing = std::move(listers.listing);
    run.errors = std::move(listers.errors);
    run.listers = nullptr;
}

// Whether the run lists one file at most: one argument that is "-" or names
// a song in full. A pattern or a folder may find many.
bool lists_one_file(const Options& options) {
    if (options.paths.size() != 1) return false;
    const std::string& path = options.paths[0];
    if (path == "-") return true;
    return !options.recursive && path.find_first_of("*?") == std::string::npos &&
           !split_path(path).base_name.empty() && is_rcp_name(path) && !is_directory(path);
}

}  // namespace

std::unique_ptr<Listers> open_listers(Run& run) {
    const Options& options = run.options;
    // A terminal shows the listing as it comes; one file has nothing to share.
    if (options.jobs == 1 || lists_one_file(options) || is_terminal(stdout)) return nullptr;
    // The run's own thread walks the arguments and one thread writes: the
    // others list.
    int jobs = jobs_wanted(options);
    // Each thread may hold a song open, and one more that the walk opened
    // may wait: beside what one thread holds (the three streams, the walk's
    // folders, a song, a few for the system's own use) they must fit in the
    // process's descriptors, or fewer threads list.
    const std::size_t descriptors = free_descriptors();
    const std::size_t thread_room =
        descriptors > one_thread_descriptors + 1 ? descriptors - one_thread_descriptors - 1 : 0;
    if (static_cast<std::size_t>(jobs) > thread_room) jobs = static_cast<int>(thread_room);
    if (jobs < 2) return nullptr;
    int wanted = jobs - 2;
    const std::size_t share = lister_share();
    // Half the budget at least is left for the files' bytes; the writer's
    // thread has a lister's share.
    const auto most = static_cast<int>(listing_budget / 2 / share) - 1;
    if (wanted > most) wanted = most;
    const std::size_t pool = listing_budget - static_cast<std::size_t>(wanted + 1) * share;
    const std::size_t slot_count = 16 * static_cast<std::size_t>(wanted + 2) + 8;

    std::unique_ptr<Listers> listers(new (std::nothrow) Listers);
    if (listers == nullptr) return nullptr;
    listers->jobs.reset(new (std::nothrow) FileJob[slot_count]);
    if (listers->jobs == nullptr) return nullptr;
    listers->listing = std::move(run.listing);
    listers->errors = std::move(run.errors);
    run.listing = OutStream{};
    run.errors = OutStream{};
    if (!open_order(listers->order, pool, slot_count, listers->listing, listers->errors) ||
        !open_ordered_streams(run, listers->order, *listers, lister_listing_room)) {
        give_streams_back(run, *listers);
        return nullptr;
    }
    try {
        listers->runs.reserve(static_cast<std::size_t>(wanted));
    } catch (const std::bad_alloc&) {
        give_streams_back(run, *listers);
        return nullptr;
    }
    listers->roles.reset(new (std::nothrow) ListerRole[static_cast<std::size_t>(wanted) + 1]);
    if (listers->roles != nullptr) listers->writer_run = make_lister_run(run, *listers);
    for (int k = 0; k < wanted && listers->writer_run != nullptr; ++k) {
        std::unique_ptr<Run> lister = make_lister_run(run, *listers);
        if (lister == nullptr) break;
        listers->runs.push_back(std::move(lister));
    }
    // The threads' stacks and the room of the one-thread run must be had
    // beside all that, or the run lists on its own thread with all its memory.
    const std::size_t stacks = (listers->runs.size() + 1) * (thread_stack_size + 4096);
    void* probe = listers->writer_run != nullptr ? std::malloc(stacks + one_thread_room) : nullptr;
    if (probe == nullptr) {
        give_streams_back(run, *listers);
        return nullptr;
    }
    std::free(probe);
    run.listers = listers.get();
    return listers;
}

void hand_job(Run& run, FileJob&& job) {
    Listers& listers = *run.listers;
    OrderedOutput& order = listers.order;
    std::unique_lock<std::mutex> held(order.lock);
    list_while_full(run, listers, held);
    if (listers.one_thread) list_all_handed(run, listers, held);
    std::uint64_t number = order_new_slot(order, held);
    if (number == 0) {
        run.listing.failed = true;
        return;
    }
    order_slot(order, number).waiting_lister = true;
    const bool opened = job.kind == JobKind::opened;
    listers.jobs[number % order.slot_count] = std::move(job);
    ++listers.jobs_waiting;
    if (opened) ++listers.opened_waiting;
    // A wake-up costs about what listing a small file costs: an idle lister
    // is woken for a few files at once, or at once for a file held open; the
    // file to be written next the writer's thread lists if no one takes it.
    // Without that thread every file wakes a lister, or with none this thread
    // lists it.
    if (listers.listers_idle != 0 &&
        (listers.jobs_waiting >= lister_wake_batch || opened || !listers.writer.started))
        listers.job_waits.notify_one();
    order_wake_writer(order);
    if (++listers.jobs_handed == 2) {
        held.unlock();
        start_threads(listers);
        held.lock();
    }
    if (listers.one_thread) list_all_handed(run, listers, held);
    if (!listers.writer.started) {
        list_waiting_here(run, listers, held);
        while (order_write_head(order, held)) {
        }
    }
    // The walk stops as it stops when the listing cannot be written.
    if (order.stopped) run.listing.failed = true;
}

void close_listers(Run& run, Listers& listers) {
    OrderedOutput& order = listers.order;
    {
        std::unique_lock<std::mutex> held(order.lock);
        listers.ended = true;
        listers.started = true;  // one file: this thread lists it
        listers.job_waits.notify_all();
        order.head_moved.notify_all();
        if (listers.writer.started) {
            // What waits for a lister is listed here too.
            while (std::uint64_t number = order.stopped || listers.one_thread ? 0 : next_waiting(listers))
                take_and_list(listers, run, number, held);
            if (listers.one_thread) list_all_handed(run, listers, held);
        } else {
            for (;;) {
                if (order.stopped) drop_waiting(listers);
                if (listers.one_thread) list_all_handed(run, listers, held);
                list_waiting_here(run, listers, held);
                if (order.head == order.tail) break;
                if (!order_write_head(order, held)) order_wait_to_write(order, held);
            }
        }
    }
    join_thread(listers.writer);
    for (SystemThread& thread : listers.threads) join_thread(thread);
    for (const std::unique_ptr<Run>& lister : listers.runs)
        if (lister->out_of_memory) run.out_of_memory = true;
    if (listers.writer_run != nullptr && listers.writer_run->out_of_memory) run.out_of_memory = true;
    give_streams_back(run, listers);
}

int default_jobs() {
    int usable = usable_processors();
    return usable < default_jobs_at_most ? usable : default_jobs_at_most;
}

bool give_back_descriptors(Run& run) {
    if (run.listers == nullptr) return false;
    Listers& listers = *run.listers;
    std::unique_lock<std::mutex> held(listers.order.lock);
    go_on_one_thread(listers);
    list_all_handed(run, listers, held);
    return true;
}

#include "driver/list_on_threads.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "driver/driver.h"
#include "driver/messages.h"
#include "system/descriptors.h"
#include "system/names.h"
#include "system/processors.h"
#include "system/terminal.h"

namespace {

// A lister's stream buffers: a listing hands a block at a time, a message is a line or two.
constexpr std::size_t lister_listing_room = ring_block_size;
constexpr std::size_t lister_errors_room = 4 * 1024;
// What one lister holds besides the pool: its run, its buffers, and a track
// body and its measure table at most.
constexpr std::size_t lister_share =
    sizeof(Lister) + lister_listing_room + lister_errors_room + input_buffer_size + 2 * std::size_t{65536};
// What must be left free once the pool and the threads are had (a stack
// counts against a limit on the address space): the run's allocations as
// one thread makes them, a folder of thousands of names and a song's body
// and measures among them, with room to spare.
constexpr std::size_t room_left_for_the_run = std::size_t{4} << 20;
// The descriptors that a run on one thread may hold at once.
constexpr std::size_t one_thread_descriptors = 16;

// The bytes are laid out as the real streams lay them out: their line ends,
// and the guard of the texts from outside for a terminal.
bool open_ordered_streams(Run& run, Listers& listers) {
    for (auto [ordered, real] : {std::pair{&run.listing, &listers.listing}, std::pair{&run.errors, &listers.errors}}) {
        ordered->line_end = real->line_end;
        ordered->guard = real->guard;
        ordered->terminal = real->terminal;
    }
    return out_open_ordered(run.listing, listers.ring, false, lister_listing_room) &&
           out_open_ordered(run.errors, listers.ring, true, lister_errors_room);
}

// A lister's run: the run's switches without its file arguments, of which a
// shell may give thousands; false when its buffers cannot be had.
bool open_lister(Run& run, Listers& listers, Lister& lister) {
    lister.listers = &listers;
    std::vector<std::string> paths;
    std::swap(paths, run.options.paths);
    lister.run.options = run.options;
    std::swap(paths, run.options.paths);
    lister.run.output = run.output;
    lister.run.started = run.started;
    lister.run.closed = run.closed;
    if (run.pages != nullptr) {
        lister.pages.folder = run.pages->folder;
        lister.pages.run_pages = run.pages;
        lister.run.pages = &lister.pages;
    }
    return open_ordered_streams(lister.run, listers) && make_input_buffer(lister.run.input_buffer);
}

// Lists one job into its slot. Memory or descriptors that run out while
// nothing of the slot is written are no failure: the job goes back to its
// place and waits to be laid out again at the head, once; else the lack is
// the run's, with the one-thread message.
void list_job(Listers& listers, Run& lister, FileJob& job, std::uint64_t number) {
    lister.listing.slot = lister.errors.slot = number;
    const bool lacked_before = std::exchange(lister.out_of_memory, false);
    // Standard input is read once.
    const bool retried = job.kind != JobKind::standard_input;
    lister.lack_is_retried = retried;
    bool claimed = false, ends_run = false, ends_file = false, no_descriptor = false;
    try {
        ends_file = !list_file_job(lister, job, no_descriptor);
    } catch (const std::bad_alloc&) {
        claimed = retried && ring_claim_lack(lister.listing);
        lister.lack_is_retried = false;
        if (!claimed) report_no_memory(lister);
        ends_run = !claimed;
    }
    lister.lack_is_retried = false;
    bool again = false;
    if (retried && (claimed || lister.out_of_memory || no_descriptor)) {
        // Read again from its start, by whichever lister takes it.
        if (job.kind == JobKind::open_by_path) job.file = InputFile{};
        FileJob& place = listers.jobs[number % listers.ring.slot_count];
        place = std::move(job);
        again = ring_again(listers.ring, number);
        if (!again) job = std::move(place);
    }
    // Not laid out again, a file that found no descriptor has the one-thread message.
    if (no_descriptor && !again) list_opened(lister, job.file, job.shown_path.c_str(), job.entry, job.opened_path);
    lister.out_of_memory = lacked_before || (!again && lister.out_of_memory);
    if (lister.pages != nullptr && give_page_piece(*lister.pages, again ? nullptr : job.page_piece)) ends_run = true;
    if (again) {
        lister.listing.used = lister.errors.used = 0;
    } else {
        ring_hand(lister.listing, false);
        ring_hand(lister.errors, false);
        ring_finish(listers.ring, number, ends_run, ends_file);
    }
    lister.listing.slot = lister.errors.slot = 0;
}

void run_lister(void* taken) {
    Lister& lister = *static_cast<Lister*>(taken);
    Listers& listers = *lister.listers;
    while (std::uint64_t number = ring_take(listers.ring)) {
        FileJob job = std::move(listers.jobs[number % listers.ring.slot_count]);
        list_job(listers, lister.run, job, number);
    }
}

// What the walk's own streams hold goes before what it hands over next, as on one thread.
void hand_walk_output(Run& run) {
    ring_hand(run.listing, false);
    ring_hand(run.errors, false);
}

// Writes everything added, ends the threads, and gives the run its streams back.
void end_threads(Run& run, Listers& listers) {
    ring_end(listers.ring);
    ring_write_all(listers.ring);
    for (std::size_t k = 0; k < listers.started; ++k) join_thread(listers.members[k].thread);
    run.listing = std::move(listers.listing);
    run.errors = std::move(listers.errors);
    run.listers = nullptr;
}

// Starts the first `count` listers while the system gives threads; false
// when none started, or when they leave the run too little memory of its own.
bool start_threads(Listers& listers, std::size_t count) {
    while (listers.started < count && start_thread(listers.members[listers.started].thread, run_lister,
                                                   &listers.members[listers.started], thread_stack_size))
        ++listers.started;
    // Kept in a volatile place, the trial allocation is made: a compiler may
    // drop a pair of malloc and free whose pointer nothing reads.
    void* volatile room = std::malloc(room_left_for_the_run);
    const bool had = room != nullptr;
    std::free(room);
    return had && listers.started != 0;
}

// Whether the run lists one piece at most: one argument that is "-" or names
// in full a song too small to be split. A pattern or a folder may find many.
bool lists_one_piece(const Run& run) {
    const Options& options = run.options;
    if (options.paths.size() != 1) return false;
    const std::string& path = options.paths[0];
    if (path == "-") return true;
    SplitPath split = split_path(path);
    if (options.recursive || path.find_first_of("*?") != std::string::npos || split.base_name.empty() ||
        !is_rcp_name(path))
        return false;
    // A song is looked at once; a name that is none may still be a folder.
    FindEntry entry;
    if (find_named_file(split.drive + split.directory, split.base_name + split.extension, entry))
        return !splits_song(run, entry.size);
    return !is_directory(path);
}

}  // namespace

std::unique_ptr<Listers> open_listers(Run& run) {
    const Options& options = run.options;
    // A terminal shows the listing as it comes; one piece has nothing to
    // share. Pages go into their folder, whatever standard output is; a
    // page's name that the run may not replace ends the run at that page,
    // which only the run's own order can find.
    if (options.jobs == 1 || lists_one_piece(run) || (run.pages == nullptr && is_terminal(stdout)) ||
        (run.pages != nullptr && holds_foreign_page(*run.pages)))
        return nullptr;
    // Each lister may hold a song open, and one more that the walk opened
    // may wait: beside what one thread holds (the three streams, the walk's
    // folders, a song, a few for the system's own use) they must fit in the
    // process's descriptors, or fewer threads list.
    const std::size_t descriptors = usable_descriptors();
    const std::size_t room = descriptors > one_thread_descriptors + 1 ? descriptors - one_thread_descriptors - 1 : 0;
    const int asked = options.jobs != 0 ? options.jobs : default_jobs();
    const std::size_t jobs = std::min(static_cast<std::size_t>(asked), room);
    if (jobs < 2) return nullptr;
    // The run's own thread walks and writes; half the budget at least is left for the pool.
    const std::size_t wanted = std::min(jobs - 1, listing_budget / 2 / lister_share - 1);
    const std::size_t slot_count = 16 * (wanted + 1) + 8;
    std::unique_ptr<Listers> listers(new (std::nothrow) Listers);
    if (listers == nullptr) return nullptr;
    listers->jobs.reset(new (std::nothrow) FileJob[slot_count]);
    listers->members.reset(new (std::nothrow) Lister[wanted]);
    if (listers->jobs == nullptr || listers->members == nullptr) return nullptr;
    listers->listing = std::move(run.listing);
    listers->errors = std::move(run.errors);
    run.listing = OutStream{};
    run.errors = OutStream{};
    std::size_t count = 0;
    if (ring_open(listers->ring, listing_budget - (wanted + 1) * lister_share, slot_count, wanted, listers->listing,
                  listers->errors) &&
        open_ordered_streams(run, *listers))
        while (count < wanted && open_lister(run, *listers, listers->members[count])) ++count;
    if (count == 0 || !start_threads(*listers, count)) {
        // Nothing has been handed over yet: the run goes on on one thread.
        end_threads(run, *listers);
        return nullptr;
    }
    run.listers = listers.get();
    return listers;
}

void hand_job(Run& run, FileJob&& job) {
    Listers& listers = *run.listers;
    // The walk's own bytes, a split song's header among them, go before the job.
    hand_walk_output(run);
    if (run.pages != nullptr) {
        // The rows of the run's own thread so far go before the job's; made
        // before the slot, which must be posted once it is added.
        listers.page_pieces.emplace_back().rows = std::exchange(run.pages->rows, {});
        job.page_piece = &listers.page_pieces.emplace_back();
    }
    const bool piece = job.kind == JobKind::block_piece;
    const FileHold hold = piece                                          ? job.hold
                          : job.kind == JobKind::opened && job.file.open ? FileHold::whole
                                                                         : FileHold::none;
    const std::uint64_t number = ring_add(listers.ring, hold, piece);
    if (number == 0) {
        // The walk stops as it stops when the listing cannot be written.
        run.listing.failed = true;
        return;
    }
    // Standard input is read once: it is laid out at the head, where a lack
    // of memory is the run's. A large song's page is made at the head too,
    // so that the threads make one such page at a time, as one thread does.
    const bool at_head =
        job.kind == JobKind::standard_input || (run.pages != nullptr && job.entry.size >= split_song_size);
    listers.jobs[number % listers.ring.slot_count] = std::move(job);
    ring_post(listers.ring, number, at_head ? SlotJob::at_head : SlotJob::waiting);
}

void close_listers(Run& run, Listers& listers) {
    hand_walk_output(run);
    end_threads(run, listers);
    for (std::size_t k = 0; k < listers.started; ++k)
        run.out_of_memory = run.out_of_memory || listers.members[k].run.out_of_memory;
    if (run.pages != nullptr) take_page_pieces(run, *run.pages, listers.page_pieces);
}

int default_jobs() { return std::min(usable_processors(), default_jobs_at_most); }

bool give_back_descriptors(Run& run) {
    if (run.listers == nullptr) return false;
    hand_walk_output(run);
    ring_write_handed(run.listers->ring);
    return true;
}

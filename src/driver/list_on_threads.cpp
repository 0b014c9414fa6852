#include "driver/list_on_threads.h"

#include <cstdlib>
#include <new>
#include <utility>

#include "driver/driver.h"
#include "driver/messages.h"
#include "system/descriptors.h"
#include "system/names.h"
#include "system/processors.h"
#include "system/terminal.h"
#include "system/threads.h"

namespace {

// The buffers of a lister's ordered streams: a listing hands a block at a
// time, a message is a line or two.
constexpr std::size_t lister_listing_room = ring_block_size;
constexpr std::size_t lister_errors_room = 4 * 1024;
// What must be left free once the pool and the threads are had (a thread's
// stack counts against a limit on the address space): the run's own
// allocations as one thread makes them, a folder of thousands of names and
// a song's body and measures among them, with room to spare.
constexpr std::size_t room_left_for_the_run = std::size_t{4} << 20;
// The descriptors that a run on one thread may hold at once.
constexpr std::size_t one_thread_descriptors = 16;

// What one lister holds besides the pool: its run, its streams, its input
// buffer, and a track body and its measure table at most.
std::size_t lister_share() {
    return sizeof(Run) + lister_listing_room + lister_errors_room + input_buffer_size + 2 * std::size_t{65536};
}

// The threads that the run asks for, before memory and descriptors are counted.
int jobs_wanted(const Options& options) { return options.jobs != 0 ? options.jobs : default_jobs(); }

// The bytes are laid out as the real streams lay them out: their line ends,
// and the guard of the texts from outside for a terminal.
bool open_ordered_streams(Run& lister, Listers& listers) {
    lister.listing.line_end = listers.listing.line_end;
    lister.errors.line_end = listers.errors.line_end;
    lister.listing.guard = listers.listing.guard;
    lister.errors.guard = listers.errors.guard;
    lister.listing.terminal = listers.listing.terminal;
    lister.errors.terminal = listers.errors.terminal;
    return out_open_ordered(lister.listing, listers.ring, false, lister_listing_room) &&
           out_open_ordered(lister.errors, listers.ring, true, lister_errors_room);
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
    lister->output = run.output;
    lister->started = run.started;
    lister->closed = run.closed;
    if (!open_ordered_streams(*lister, listers) || !make_input_buffer(lister->input_buffer)) return nullptr;
    return lister;
}

// Lists one job into its slot. Memory that runs out while nothing of the
// slot is written is no failure: the bytes are dropped and the job waits to
// be laid out again at the head, once; else it is the run's failure.
void list_job(Listers& listers, Run& lister, FileJob& job, std::uint64_t number) {
    lister.listing.slot = number;
    lister.errors.slot = number;
    const bool lacked_before = lister.out_of_memory;
    lister.out_of_memory = false;
    // Standard input is read once.
    lister.lack_is_retried = job.kind != JobKind::standard_input;
    bool thrown = false;
    bool claimed = false;
    // A file that cannot be opened for want of descriptors while the other
    // listers hold theirs is no failure either.
    bool no_descriptor = false;
    bool ends_file = false;
    try {
        if (job.kind == JobKind::block_piece) {
            ends_file = !list_block_piece(lister, job.piece);
        } else if (job.kind == JobKind::standard_input) {
            list_standard_input(lister);
        } else {
            if (job.kind == JobKind::open_by_path) {
                job.file = open_input(job.open_path.empty() ? job.opened_path : job.open_path, lister.input_buffer);
                no_descriptor = job.file.no_descriptors;
            } else if (job.file.open) {
                // Opened where the walk was: read through this lister's
                // buffer, from its start.
                rewind_input(job.file, lister.input_buffer);
            }
            if (!no_descriptor) list_opened(lister, job.file, job.shown_path.c_str(), job.entry, job.opened_path);
        }
    } catch (const std::bad_alloc&) {
        claimed = lister.lack_is_retried && ring_claim_lack(lister.listing);
        lister.lack_is_retried = false;
        if (!claimed) {
            report_no_memory(lister);
            thrown = true;
        }
    }
    lister.lack_is_retried = false;
    bool again = false;
    if ((claimed || lister.out_of_memory || no_descriptor) && job.kind != JobKind::standard_input) {
        // Read again from its start, through whichever lister takes it. The
        // job is in its place before the slot may be taken again; where the
        // ring refuses, the lack is the one-thread run's, and the job stays here.
        if (job.kind == JobKind::open_by_path) job.file = InputFile{};
        FileJob& place = listers.jobs[number % listers.ring.slot_count];
        place = std::move(job);
        again = ring_again(listers.ring, number);
        if (!again) job = std::move(place);
    }
    lister.out_of_memory = again ? lacked_before : lister.out_of_memory || lacked_before;
    if (lister.pages != nullptr) {
        if (again) {
            // Its page, if it came so far, is made again too.
            remove_temporary_files(lister.pages->written);
            PagePiece dropped;
            give_page_piece(*lister.pages, dropped);
        } else {
            give_page_piece(*lister.pages, *job.page_piece);
            thrown = thrown || job.page_piece->cannot_write;
        }
    }
    // Where it is not laid out again it is the one-thread run's message.
    if (no_descriptor && !again) list_opened(lister, job.file, job.shown_path.c_str(), job.entry, job.opened_path);
    if (again) {
        lister.listing.used = 0;
        lister.errors.used = 0;
    } else {
        ring_hand(lister.listing, false);
        ring_hand(lister.errors, false);
        ring_finish(listers.ring, number, thrown, ends_file);
    }
    lister.listing.slot = 0;
    lister.errors.slot = 0;
}

// A lister thread: takes the lowest job that waits, until there is none.
void list_jobs(Listers& listers, Run& lister) {
    while (std::uint64_t number = ring_take(listers.ring)) {
        FileJob job = std::move(listers.jobs[number % listers.ring.slot_count]);
        list_job(listers, lister, job, number);
    }
}

// What the walk's own streams hold goes before what the walk hands over
// next, as on one thread.
void hand_walk_output(Run& run) {
    ring_hand(run.listing, false);
    ring_hand(run.errors, false);
}

void give_streams_back(Run& run, Listers& listers) {
    run.listing = std::move(listers.listing);
    run.errors = std::move(listers.errors);
    run.listers = nullptr;
}

// Writes everything added, and ends the threads that were started.
void join_threads(Listers& listers) {
    ring_end(listers.ring);
    ring_write_all(listers.ring);
    for (SystemThread& thread : listers.threads) join_thread(thread);
}

void run_lister(void* role) {
    ListerRole& taken = *static_cast<ListerRole*>(role);
    list_jobs(*taken.listers, *taken.run);
}

// Starts a lister for each lister run; a lister that cannot be started
// leaves fewer. False when none started, or when what they took leaves the
// run too little memory of its own.
bool start_threads(Listers& listers) {
    try {
        listers.threads.reserve(listers.runs.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t k = 0; k < listers.runs.size(); ++k) {
        listers.roles[k] = {&listers, listers.runs[k].get()};
        SystemThread thread;
        if (!start_thread(thread, run_lister, &listers.roles[k], thread_stack_size)) break;
        listers.threads.push_back(thread);
    }
    // Kept in a volatile place, the trial allocation is made: a compiler may
    // drop a pair of malloc and free whose pointer nothing reads.
    void* volatile room = std::malloc(room_left_for_the_run);
    const bool had = room != nullptr;
    std::free(room);
    return had && !listers.threads.empty();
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
    // A terminal shows the listing as it comes; one file has nothing to share.
    // Pages are written into their folder: a terminal waits for nothing of
    // them. A page's name that the run may not replace ends the run at that
    // page, which only the run's own order can find.
    if (options.jobs == 1 || lists_one_piece(run) || (run.pages == nullptr && is_terminal(stdout)) ||
        (run.pages != nullptr && holds_foreign_page(*run.pages)))
        return nullptr;
    // Each lister may hold a song open, and one more that the walk opened
    // may wait: beside what one thread holds (the three streams, the walk's
    // folders, a song, a few for the system's own use) they must fit in the
    // process's descriptors, or fewer threads list.
    int jobs = jobs_wanted(options);
    const std::size_t descriptors = usable_descriptors();
    const std::size_t room = descriptors > one_thread_descriptors + 1 ? descriptors - one_thread_descriptors - 1 : 0;
    if (static_cast<std::size_t>(jobs) > room) jobs = static_cast<int>(room);
    if (jobs < 2) return nullptr;
    // The run's own thread walks and writes; half the budget at least is
    // left for the pool.
    int wanted = jobs - 1;
    const std::size_t share = lister_share();
    const auto most = static_cast<int>(listing_budget / 2 / share) - 1;
    if (wanted > most) wanted = most;
    const std::size_t pool = listing_budget - static_cast<std::size_t>(wanted + 1) * share;
    const std::size_t slot_count = 16 * static_cast<std::size_t>(wanted + 1) + 8;

    std::unique_ptr<Listers> listers(new (std::nothrow) Listers);
    if (listers == nullptr) return nullptr;
    listers->jobs.reset(new (std::nothrow) FileJob[slot_count]);
    if (listers->jobs == nullptr) return nullptr;
    listers->listing = std::move(run.listing);
    listers->errors = std::move(run.errors);
    run.listing = OutStream{};
    run.errors = OutStream{};
    bool opened = ring_open(listers->ring, pool, slot_count, static_cast<std::size_t>(wanted), listers->listing,
                            listers->errors) &&
                  open_ordered_streams(run, *listers);
    try {
        if (opened) listers->runs.reserve(static_cast<std::size_t>(wanted));
    } catch (const std::bad_alloc&) {
        opened = false;
    }
    listers->roles.reset(new (std::nothrow) ListerRole[static_cast<std::size_t>(wanted)]);
    if (listers->roles == nullptr) opened = false;
    if (run.pages != nullptr) {
        listers->lister_pages.reset(new (std::nothrow) PageRun[static_cast<std::size_t>(wanted)]);
        if (listers->lister_pages == nullptr) opened = false;
    }
    for (int k = 0; opened && k < wanted; ++k) {
        std::unique_ptr<Run> lister = make_lister_run(run, *listers);
        if (lister == nullptr) break;
        if (run.pages != nullptr) {
            PageRun& pages = listers->lister_pages[k];
            pages.folder = run.pages->folder;
            pages.run_pages = run.pages;
            lister->pages = &pages;
        }
        listers->runs.push_back(std::move(lister));
    }
    if (!opened || listers->runs.empty() || !start_threads(*listers)) {
        // Nothing has been handed over yet: the run goes on on one thread.
        join_threads(*listers);
        give_streams_back(run, *listers);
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
        // The rows of the run's own thread so far go before the job's. Made
        // before the slot, which must be posted once it is added.
        PagePiece& own = listers.page_pieces.emplace_back();
        own.rows = std::move(run.pages->rows);
        run.pages->rows.clear();
        job.page_piece = &listers.page_pieces.emplace_back();
    }
    const bool piece = job.kind == JobKind::block_piece;
    const FileHold hold = piece ? job.hold
                          : job.kind == JobKind::opened && job.file.open ? FileHold::whole
                                                                          : FileHold::none;
    const std::uint64_t number = ring_add(listers.ring, hold, piece);
    if (number == 0) {
        // The walk stops as it stops when the listing cannot be written.
        run.listing.failed = true;
        return;
    }
    // Standard input is read once: its song is laid out at the head, where
    // memory that runs out is the run's. A large song's page is made at the
    // head too, so that the threads make one such page at a time, as one
    // thread does.
    const bool large_page = run.pages != nullptr && job.entry.size >= split_song_size;
    const SlotJob kind = job.kind == JobKind::standard_input || large_page ? SlotJob::at_head : SlotJob::waiting;
    listers.jobs[number % listers.ring.slot_count] = std::move(job);
    ring_post(listers.ring, number, kind);
}

void close_listers(Run& run, Listers& listers) {
    hand_walk_output(run);
    join_threads(listers);
    for (const std::unique_ptr<Run>& lister : listers.runs)
        if (lister->out_of_memory) run.out_of_memory = true;
    give_streams_back(run, listers);
    if (run.pages != nullptr) take_page_pieces(run, *run.pages, listers.page_pieces);
}

bool splits_song(const Run& run, std::uint32_t size) {
    return run.output != OutputKind::pages && run.options.all_tracks && size >= split_song_size;
}

int default_jobs() {
    int usable = usable_processors();
    return usable < default_jobs_at_most ? usable : default_jobs_at_most;
}

bool give_back_descriptors(Run& run) {
    if (run.listers == nullptr) return false;
    hand_walk_output(run);
    ring_write_handed(run.listers->ring);
    return true;
}

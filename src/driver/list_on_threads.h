#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "driver/file_job.h"
#include "driver/run.h"
#include "driver/song_pages.h"
#include "output/ordered_ring.h"
#include "system/threads.h"

// The memory that the files listed ahead of the one being written may hold,
// their inputs and the listers' own buffers included.
constexpr std::size_t listing_budget = std::size_t{16} << 20;
// The threads that the run takes unless --jobs says otherwise, at most.
constexpr int default_jobs_at_most = 8;

// One thread for each processor the process may use, at most default_jobs_at_most.
int default_jobs();

// The run's own thread walks the arguments, adds a slot for each piece and
// writes the ring's head; each lister thread takes the slots' jobs on a run
// of its own, and under --html makes each file's page.
struct Listers;
struct Lister {
    Listers* listers = nullptr;
    Run run;        // the run's switches, with streams and buffers of its own
    PageRun pages;  // --html: its pages, numbered once the run puts them in order
    SystemThread thread;
};
struct Listers {
    OrderedRing ring;
    OutStream listing;  // the run's real streams while the threads hold them
    OutStream errors;
    // Each slot's job, at its place: the walk puts it there before it posts
    // the slot, its lister takes it after.
    std::unique_ptr<FileJob[]> jobs;
    std::unique_ptr<Lister[]> members;
    std::size_t started = 0;
    std::deque<PagePiece> page_pieces;  // --html: what each piece made, in order
};

// Where the run may list more than one piece on more than one thread, its
// streams become ordered ones and run.listers is set. nullptr: it lists on
// its own thread, as where the threads or their memory cannot be had.
std::unique_ptr<Listers> open_listers(Run& run);
// Writes out what was handed over, ends the threads, and gives the run its
// streams back, marked as the one-thread run would leave them.
void close_listers(Run& run, Listers& listers);
// For a walk that lacks a descriptor: every piece handed over is written
// first, so that the listers hold none, and the run goes on as one thread.
// False when the run holds no listers.
bool give_back_descriptors(Run& run);
// Hands a file, or a piece of one, over in its place in the order.
void hand_job(Run& run, FileJob&& job);

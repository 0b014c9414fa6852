#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/run.h"
#include "output/ordered_output.h"
#include "system/dir_search.h"
#include "system/input_file.h"
#include "system/threads.h"

// The memory that the files listed ahead of the one being written may hold,
// their inputs and the listers' own buffers included.
constexpr std::size_t listing_budget = std::size_t{16} << 20;
// The threads that the run takes unless --jobs says otherwise, at most.
constexpr int default_jobs_at_most = 8;

// Room that the run keeps for its walk over the arguments and its own
// listing once the threads have their pool, buffers and stacks: a run that
// cannot keep it runs on one thread.
constexpr std::size_t one_thread_room = std::size_t{4} << 20;

// The threads that a run takes unless --jobs says otherwise: one for each
// processor the process may use, at most default_jobs_at_most.
int default_jobs();

// A file that the walk over the arguments has found, for a lister to list.
enum class JobKind { open_by_path, opened, standard_input };
struct FileJob {
    JobKind kind = JobKind::open_by_path;
    std::string shown_path;   // as the messages show it
    std::string opened_path;  // as it is opened
    FindEntry entry;
    InputFile file;  // JobKind::opened: the file, opened where the walk was
};

// The threads that list the files of a run, and the order in which their
// listings are written. The run's own thread walks the arguments and hands
// each file over, and lists what waits when it may hand no more; a thread
// of its own writes, so that the writing, which is one stream's and cannot
// be shared, never waits for the walk, and lists the head file when no
// one has taken it.
struct Listers;
// What a thread of the listers is given to run on.
struct ListerRole {
    Listers* listers = nullptr;
    Run* run = nullptr;
};

struct Listers {
    OrderedOutput order;
    std::condition_variable job_waits;  // a lister waits for a file to take
    std::condition_variable job_done;   // the walk waits for every file handed to be listed
    OutStream listing;  // the run's real streams while the listers hold it
    OutStream errors;
    // The job of each slot of the order's ring, kept till it is listed whole.
    std::unique_ptr<FileJob[]> jobs;
    std::uint64_t next_job = 1;       // no slot before it waits for a lister
    std::size_t jobs_handed = 0;
    std::size_t jobs_waiting = 0;     // handed and not yet taken
    std::size_t opened_waiting = 0;   // of them, files the walk holds open
    std::size_t jobs_in_hand = 0;     // taken and being listed
    std::size_t listers_idle = 0;     // listers that wait for a file
    bool started = false;  // the threads are started at the second file
    bool ended = false;    // every file has been handed over
    // A listing ran short of memory or descriptors: from here every file is
    // listed at the head, alone, as one thread lists them.
    bool one_thread = false;
    std::vector<std::unique_ptr<Run>> runs;  // one a thread: its streams and buffers
    std::unique_ptr<ListerRole[]> roles;     // one a thread, the writer's last
    std::vector<SystemThread> threads;
    // The writer's thread lists the head file itself when it waits for a
    // lister; not started, the run's own thread writes.
    std::unique_ptr<Run> writer_run;
    SystemThread writer;
};

// Sets the run to list its files on threads when it has more than one file
// to list and more than one thread to list them on: the run's streams become
// ordered ones, and run.listers is set. nullptr: the run lists on its own
// thread, as when there are not the threads or the memory for more.
std::unique_ptr<Listers> open_listers(Run& run);
// Writes out everything handed over, ends the threads, and gives the run
// its streams back, marked as the one-thread run would have left them.
void close_listers(Run& run, Listers& listers);
// Before the walk opens a file or folder again that it could not open for
// want of descriptors: every file handed over is listed first, so that the
// threads hold none. False when the run holds no threads, so that nothing
// was given back.
bool give_back_descriptors(Run& run);
// Hands a file over in its place in the order. `job.file` is open already
// for JobKind::opened (or not open: the lister gives its message).
void hand_job(Run& run, FileJob&& job);

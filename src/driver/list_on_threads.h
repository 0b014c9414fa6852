#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "driver/run.h"
#include "driver/song_pages.h"
#include "output/ordered_ring.h"
#include "song/records.h"
#include "system/dir_search.h"
#include "system/input_file.h"
#include "system/threads.h"

// The memory that the files listed ahead of the one being written may hold,
// their inputs and the listers' own buffers included.
constexpr std::size_t listing_budget = std::size_t{16} << 20;
// The threads that the run takes unless --jobs says otherwise, at most.
constexpr int default_jobs_at_most = 8;

// The threads that a run takes unless --jobs says otherwise: one for each
// processor the process may use, at most default_jobs_at_most.
int default_jobs();

// The size from which a song listed on threads is split into pieces, its
// header and each track block, so that its tracks list on several threads:
// the largest songs then list in about the time of their write. A smaller
// song, as those of an archive are, is one piece, which costs its walk no
// reads of its own.
constexpr std::uint32_t split_song_size = 256 * 1024;

// A song split into pieces: the walk lists its header, and each track block
// is a piece of its own, read by position from the file that the walk
// opened and that the pieces share. Only the walk reads through `file`
// itself; the pieces use nothing of it but its handle.
struct SplitSong {
    InputFile file;
    SongHeader header;
    std::string shown_path;
    std::string opened_path;
};
struct BlockPiece {
    std::shared_ptr<const SplitSong> song;
    std::uint32_t start = 0;  // where the block's header begins
    std::uint16_t size = 0;   // the block's size, header included
    std::uint16_t index = 0;  // the block's index in the song
    // The header of the block after it could not be read: its message follows.
    bool damaged_after = false;
};

// A file that the walk over the arguments has found, for a lister to list,
// or one piece of a split song.
enum class JobKind { open_by_path, opened, standard_input, block_piece };
struct FileJob {
    JobKind kind = JobKind::open_by_path;
    std::string shown_path;   // as the messages show it
    std::string opened_path;  // as it is opened, as --json names it
    FindEntry entry;
    InputFile file;  // JobKind::opened: the file, opened where the walk was
    BlockPiece piece;  // JobKind::block_piece
    FileHold hold = FileHold::none;  // JobKind::block_piece: where it stands among its song's pieces
    PagePiece* page_piece = nullptr;  // --html: where its pages and rows go
    std::string open_path = {};  // JobKind::open_by_path, when it differs from opened_path: what is opened
};

// The threads that list the files of a run into the ordered ring: the run's
// own thread walks the arguments, adds a slot for each file (for each piece
// of a split song) and writes the ring's head; the listers take the slots'
// jobs, and under --html make each file's page.
struct Listers;
// What a lister thread is given to run on.
struct ListerRole {
    Listers* listers = nullptr;
    Run* run = nullptr;
};

struct Listers {
    OrderedRing ring;
    OutStream listing;  // the run's real streams while the threads hold them
    OutStream errors;
    // The job of each slot, at its place in the ring: the walk puts it
    // there before it posts the slot, its lister takes it after.
    std::unique_ptr<FileJob[]> jobs;
    std::vector<std::unique_ptr<Run>> runs;  // one a lister: its streams and buffers
    // --html: each lister's pages, and what each piece made, in order.
    std::unique_ptr<PageRun[]> lister_pages;
    std::deque<PagePiece> page_pieces;
    std::unique_ptr<ListerRole[]> roles;     // one a lister
    std::vector<SystemThread> threads;
};

// Sets the run to list its files on threads when it may have more than one
// piece to list and more than one thread to list them on: the run's streams
// become ordered ones, and run.listers is set. nullptr: the run lists on its
// own thread, as when the threads or the memory for them cannot be had.
std::unique_ptr<Listers> open_listers(Run& run);
// Writes out everything handed over, ends the threads, and gives the run
// its streams back, marked as the one-thread run would have left them.
void close_listers(Run& run, Listers& listers);
// Before the walk opens a file or folder again that it could not open for
// want of descriptors: every file handed over is listed and written first,
// so that the listers hold none, and the run goes on as one thread lists.
// False when the run holds no listers, so that nothing was given back.
bool give_back_descriptors(Run& run);
// Whether a song of `size` bytes is split into pieces when the run lists on threads.
bool splits_song(const Run& run, std::uint32_t size);
// Hands a file over in its place in the order. `job.file` is open already
// for JobKind::opened (or not open: the lister gives its message).
void hand_job(Run& run, FileJob&& job);

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "driver/run.h"
#include "driver/song_pages.h"
#include "output/ordered_ring.h"
#include "song/records.h"
#include "system/dir_search.h"
#include "system/input_file.h"

// The size from which a song listed by the listers is split into pieces,
// its header and each track block, so that its tracks list side by side:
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
    std::string shown_path = {};   // as the messages show it
    std::string opened_path = {};  // as it is opened, as --json names it
    FindEntry entry = {};
    InputFile file = {};  // JobKind::opened: the file, opened where the walk was
    BlockPiece piece = {};  // JobKind::block_piece
    FileHold hold = FileHold::none;  // JobKind::block_piece: where it stands among its song's pieces
    PagePiece* page_piece = nullptr;  // --html: where its pages and rows go
    std::string open_path = {};  // JobKind::open_by_path, when it differs from opened_path: what is opened
};

// Whether a song of `size` bytes is split into pieces when the listers list it.
bool splits_song(const Run& run, std::uint32_t size);
// Lists a job into the run's streams; false when it ended its file (the
// pieces of the file after it are not listed). A file that cannot be opened
// for want of descriptors sets `no_descriptor`, and is not listed.
bool list_file_job(Run& run, FileJob& job, bool& no_descriptor);

#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "driver/message_json.h"
#include "driver/run.h"
#include "html/catalogue.h"
#include "html/song_page.h"
#include "system/dir_search.h"
#include "system/page_files.h"
#include "walk/walk_track.h"

// What a --html run holds besides the run itself: the folder and its lock,
// the rows of its catalogue, the page of the song being read, and the pages
// written so far. Those wait under temporary names until the run ends, so
// that the folder holds one run's pages or another's, never a mix.
struct PageRun {
    std::string folder;  // as typed, with a final separator
    FolderLock lock;     // declared before `written`: held while its files are removed
    TemporaryNames names;
    TemporaryFiles written;  // page n's file at n - 1
    std::vector<CatalogueRow> rows;
    std::unique_ptr<SongPage> song;  // nullptr between songs
    HtmlPage page;  // the page being written
    int pages = 0;
    bool failed = false;  // a page could not be written: the run has ended
    // A lister's, on threads: the run's own, whose names its pages take;
    // its pages and rows are numbered once the run puts them in order.
    PageRun* run_pages = nullptr;
};

// What one piece of a run on threads made: its rows in order, each of those
// with a page (numbered -1 until then) of the next file of `written`.
struct PagePiece {
    std::vector<CatalogueRow> rows;
    TemporaryFiles written;
    bool cannot_write = false;  // its page could not be written: the run ends after it
};

// Makes the folder, takes its lock, removes what an ended run left there
// and checks that the catalogue may be replaced; false when the run cannot
// write there, its line given.
bool begin_pages(Run& run, PageRun& pages);
// A song whose header has been read, found at `shown_path`; its tracks follow.
void begin_song_page(PageRun& pages, const SongHeader& header, const FindEntry& entry, const char* shown_path);
// Walks one track of the song into its lane.
void add_track_lane(PageRun& pages, const ListingSwitches& switches, const LoadedTrack& track);
// Writes `page` into a new file of a temporary name in the folder, its path
// in `temporary`; touches nothing of `pages` but its names, so that threads
// may write pages at once.
bool write_temporary_page(PageRun& pages, const HtmlPage& page, std::string& temporary);
// Writes the page of the song begun, if one was; false when it cannot be written.
bool finish_song_page(Run& run, PageRun& pages);
// A message of the run: the song being read gets it, a file that is no song
// a row of its own.
void take_page_message(PageRun& pages, const MessageParts& message);
// Whether the folder holds a file of a page's name that is not a page of
// this program: the run that meets it ends there, as one thread meets it.
bool holds_foreign_page(const PageRun& pages);
// A lister's: what its piece made goes to `piece` (nullptr: the piece is
// laid out again, and what it made is removed), and it is ready for the
// next; true when a page could not be written.
bool give_page_piece(PageRun& lister_pages, PagePiece* piece);
// The run's, once its listers have ended: the pieces' pages and rows taken
// in order and numbered as one thread numbers them. A page that could not be
// written has its line given there and fails the pages, as on one thread.
void take_page_pieces(Run& run, PageRun& pages, std::deque<PagePiece>& pieces);
// The catalogue, then every page put in place in order, the catalogue last,
// and an earlier run's pages past this run's last removed; false when a
// page cannot be put in place, its line given.
bool finish_pages(Run& run, PageRun& pages);

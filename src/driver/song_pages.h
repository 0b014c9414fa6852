#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/message_json.h"
#include "driver/run.h"
#include "html/catalogue.h"
#include "html/song_page.h"
#include "system/dir_search.h"
#include "walk/walk_track.h"

// What a --html run holds besides the run itself: the folder, the rows of
// its catalogue, and the page of the song being read.
struct PageRun {
    std::string folder;  // as typed, with a final separator
    std::vector<CatalogueRow> rows;
    std::unique_ptr<SongPage> song;  // nullptr between songs
    HtmlPage page;  // the page being written
    int pages = 0;
    bool failed = false;  // a page could not be written: the run has ended
};

// Makes the folder and checks that the catalogue may be replaced; false
// when the run cannot write there, its line given.
bool begin_pages(Run& run, PageRun& pages);
// A song whose header has been read, found at `shown_path`; its tracks follow.
void begin_song_page(PageRun& pages, const SongHeader& header, const FindEntry& entry, const char* shown_path);
// Walks one track of the song into its lane.
void add_track_lane(PageRun& pages, const ListingSwitches& switches, const LoadedTrack& track);
// Writes the page of the song begun, if one was; false when it cannot be written.
bool finish_song_page(Run& run, PageRun& pages);
// A message of the run: the song being read gets it, a file that is no song
// a row of its own.
void take_page_message(PageRun& pages, const MessageParts& message);
// The catalogue, then the removal of an earlier run's pages past this run's
// last; false when it cannot be written.
bool finish_pages(Run& run, PageRun& pages);

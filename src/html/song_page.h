#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "html/html_text.h"
#include "html/roll_lane.h"
#include "song/records.h"

// One song's page as the run gathers it: the header, the lanes of the tracks
// it draws, and the figures that its catalogue row shows.
struct SongPage {
    SongHeader header;
    std::string shown_name;  // as the FILE NAME line shows it, code page 932
    std::string shown_path;  // the path as the run found it, as messages show it
    std::vector<RollLane> lanes;
    int note_lanes = 0;  // the lanes with a sounding note
    int most_measures = 0;
    std::uint64_t sounding_notes = 0;
    std::string message;  // the message the song got, code page 932, without its line ends
};

// Takes a walked track's lane: its measures count for the song, and it is
// drawn when one of its notes sounds or it sets a controller, the bend, the
// tempo or a program.
void add_lane(SongPage& song, RollLane&& lane);

// x of a tick, in hundredths of a pixel: 24 pixels a quarter note, a time
// base of 0 drawn as 48.
std::uint64_t tick_hundredths(std::uint64_t ticks, std::uint16_t time_base);

// The whole page of `song`.
void write_song_page(HtmlPage& page, const SongPage& song);

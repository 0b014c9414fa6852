#pragma once

#include <cstdint>

#include "layout/line_layout.h"
#include "rcp/records.h"
#include "track/measure_table.h"

// One loaded track block, as the walk is given it.
struct LoadedTrack {
    int block_position;  // 1-based, the track's number in the listing
    const TrackHeader& header;
    std::uint8_t song_key;  // the key in force where the track begins
    const std::uint8_t* body;
    std::uint16_t length;
    const MeasureTable& measures;
};

// Lists one track body record by record, measure by measure. The listing's
// state starts afresh; what the walk leaves in it is the state at the end.
void walk_track(TrackListing& listing, const LoadedTrack& track);

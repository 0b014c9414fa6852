#pragma once

#include "output/output.h"
#include "song/records.h"

// The `track` object of --json: the fields of the track header block, as
// numbers where the block shows a number.
void write_track_json(OutStream& out, const TrackHeader& header, int track_number);

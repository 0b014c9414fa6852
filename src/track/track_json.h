#pragma once

#include "platform/output.h"
#include "rcp/records.h"

// The `track` object of --json: the fields of the track header block, as
// numbers where the block shows a number.
void write_track_json(OutStream& out, const TrackHeader& header, int track_number);

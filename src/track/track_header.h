#pragma once

#include "platform/output.h"
#include "rcp/options.h"
#include "rcp/records.h"

// The full header block of a track (without /M).
void write_track_header(OutStream& out, const Options& options, const TrackHeader& header,
                        int block_position);
// The compact header of /M, with the channel in force where the range begins.
void write_compact_track_header(OutStream& out, const Options& options, const TrackHeader& header,
                                int block_position, unsigned channel);

struct ChannelText {
    char text[8];
};
// "M 1", "R16", "A10", "B 2" or "OFF" for a channel byte.
ChannelText channel_text(unsigned channel, bool smpu_notation);

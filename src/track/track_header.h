#pragma once

#include <cstdint>

// The full header block of a track (without /M) and the compact one (/M).
void write_track_header(int block_position);
void write_compact_track_header(int block_position);

struct ChannelText {
    char text[8];
};
// "M 1", "R16", "A10", "B 2" or "OFF" for a channel byte.
ChannelText channel_text(unsigned channel, bool smpu_notation);

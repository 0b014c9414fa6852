#pragma once

#include <cstddef>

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
// "M 1", "R16", "A10", "B 2" or "OFF" for a channel byte: "%c%2i" of the
// port's letter and the channel on that port, or "OFF" for 255.
ChannelText channel_text(unsigned channel, bool smpu_notation);

// The writers of the track header's lines. Each stores its line at `at` as
// the format beside it writes it, each LF as the CR LF that the listing
// carries, and returns the line's end; `at` has room for track_line_room bytes.
constexpr std::size_t track_line_room = 128;

// "\n\n=======  Truck No.%3i  ======= "
char* put_truck_line(char* at, int block_position);
// "　ファイル内の登録トラック番号%4i" (the track number stored in the file)
char* put_stored_number(char* at, int stored_number);
// "KEY  %c%i\n" of the sign and the size of the key shift, or "KEY   OFF\n"
char* put_key_shift_line(char* at, unsigned key_shift);
// "ST   %+i\n"
char* put_step_shift_line(char* at, int step_shift);
// "STEP  %i\n"
char* put_step_line(char* at, int steps);
// "<label>%s\n": "RYTHM %s\n", "CH.   %s\n", "MODE  %s\n"
char* put_named_line(char* at, const char* label, const char* name);
// "MEMO |%-36s|\n" of the cleaned comment
char* put_comment_line(char* at, const char* comment);
// "\n\n======== TR. %2i === CH.%s === \n"
char* put_compact_line(char* at, int block_position, const char* channel);
// "MEMO:%-26s" of the cleaned comment, then "\n"
char* put_compact_comment_line(char* at, const char* comment);

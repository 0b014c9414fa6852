#pragma once

#include <cstddef>
#include <cstdint>

#include "output/output.h"
#include "render/listing_switches.h"
#include "song/records.h"
#include "text/text_line.h"

// The full header block of a track (without /M).
void write_track_header(OutStream& out, const ListingSwitches& switches, const TrackHeader& header,
                        int track_number);
// The compact header of /M, with the channel in force where the range begins.
void write_compact_track_header(OutStream& out, const ListingSwitches& switches, const TrackHeader& header,
                                int track_number, unsigned channel);

// "PLAY", "MUTE", "MIX", "REC", or "????" for a mode byte above 3.
const char* mode_name(std::uint8_t mode);

// The key shift byte: 0x80 is off; otherwise bit 6 makes the low six bits a
// shift downwards, of 64 less them (-64 to -1), and without it they are the
// shift upwards (0 to 63).
constexpr unsigned key_shift_off = 0x80;
inline int key_shift_semitones(unsigned key_shift) {
    return (key_shift & 0x40) != 0 ? -static_cast<int>(64 - (key_shift & 0x3F)) : static_cast<int>(key_shift & 0x3F);
}

// The STEP line's count: body_length / 4 - 1 in 16 bits, signed; for a
// well-formed body the records before its end record.
std::int16_t listed_record_count(const TrackHeader& header);

struct CommentText {
    char text[track_comment_width + 2];
};
// The track's comment, cleaned.
CommentText track_comment(const TrackHeader& header);

struct ChannelText {
    char text[8];
};
// "M 1", "R16", "A10", "B 2" or "OFF" for a channel byte: "%c%2i" of the
// port's letter and the channel on that port, or "OFF" for 255.
ChannelText channel_text(unsigned channel, bool smpu_notation);

// The writers of the track header's lines. Each writes its line through
// `line` as the format beside it writes it, each LF as the line end; a line
// taken with line_room bytes holds any of them. A comment goes as `guard`,
// the stream's, says.

// "\n\n=======  Truck No.%3i  ======= "
void put_truck_line(TextLine& line, int track_number);
// "　ファイル内の登録トラック番号%4i" (the track number stored in the file)
void put_stored_number(TextLine& line, int stored_number);
// "KEY  %c%i\n" of the sign and the size of the key shift, or "KEY   OFF\n"
void put_key_shift_line(TextLine& line, unsigned key_shift);
// "ST   %+i\n"
void put_step_shift_line(TextLine& line, int step_shift);
// "STEP  %i\n"
void put_step_line(TextLine& line, int steps);
// "<label>%s\n": "RYTHM %s\n", "CH.   %s\n", "MODE  %s\n"
void put_named_line(TextLine& line, const char* label, const char* name);
// "MEMO |%-36s|\n" of the cleaned comment
void put_comment_line(TextLine& line, TextGuard guard, const char* comment);
// "\n\n======== TR. %2i === CH.%s === \n"
void put_compact_line(TextLine& line, int track_number, const char* channel);
// "MEMO:%-26s" of the cleaned comment, then "\n"
void put_compact_comment_line(TextLine& line, TextGuard guard, const char* comment);

/*
 * Writes the lines that head a track, in a full form with its settings and boxed comment and in a
 * compact form of a title, a comment and the column heading. Both read the raw track header
 * through helpers that turn bytes into text, and append to one TextLine that is handed in piece by
 * piece and finished with out_take. The full form takes the channel from the header, while the
 * compact one shows the channel its caller passes.
 */
#include "render/track_header.h"

#include <cstring>

#include "render/song_header_listing.h"
#include "song/clean_text.h"
#include "text/format_text.h"

// Channels 0 to 15 belong to the first port and those from 16 on to the second, each numbered from
// 1: 0 gives "M 1", 15 "M16" and 16 "R 1", with A and B as the letters in S-MPU notation.
ChannelText channel_text(unsigned channel, bool smpu_notation) {
    ChannelText result{};
    // 255 has to be caught first, since the test below would count it as a channel of the second
    // port. The 4 bytes copied include the terminator.
    if (channel == 255) {
        std::memcpy(result.text, "OFF", 4);
        return result;
    }
    // The last byte stays for the terminator.
    TextLine line = line_in(result.text, sizeof result.text - 1);
    put_char(line, channel < 16 ? (smpu_notation ? 'A' : 'M') : (smpu_notation ? 'B' : 'R'));
    put_decimal(line, static_cast<int>(channel < 16 ? channel + 1 : channel - 15), 2);
    *line.at = '\0';
    return result;
}

// The line is left open because write_track_header may add the stored number behind it.
void put_truck_line(TextLine& line, int track_number) {
    put_line_end(line);
    put_line_end(line);
    put_literal(line, "=======  Truck No.");
    put_decimal(line, track_number, 3);
    put_literal(line, "  ======= ");
}

void put_stored_number(TextLine& line, int stored_number) {
    // 　ファイル内の登録トラック番号 (the track number stored in the file)
    put_literal(line,
                "\x81\x40\x83\x74\x83\x40\x83\x43\x83\x8b\x93\xe0\x82\xcc\x93\x6f\x98\x5e\x83"
                "\x67\x83\x89\x83\x62\x83\x4e\x94\xd4\x8d\x86");
    put_decimal(line, stored_number, 4);
}

void put_key_shift_line(TextLine& line, unsigned key_shift) {
    // The off value is tested before decoding, as it stands for no shift amount.
    if (key_shift == key_shift_off) {
        put_literal(line, "KEY   OFF");
    } else {
        int semitones = key_shift_semitones(key_shift);
        put_literal(line, "KEY  ");
        // The sign is written apart from the magnitude so that zero and upward shifts show a plus:
        // 0 gives "+0" and -3 gives "-3".
        put_char(line, semitones < 0 ? '-' : '+');
        put_decimal(line, semitones < 0 ? -semitones : semitones, 1);
    }
    put_line_end(line);
}

void put_step_shift_line(TextLine& line, int step_shift) {
    put_literal(line, "ST   ");
    put_signed_decimal(line, step_shift);
    put_line_end(line);
}

void put_step_line(TextLine& line, int steps) {
    put_literal(line, "STEP  ");
    put_decimal(line, steps, 1);
    put_line_end(line);
}

void put_named_line(TextLine& line, const char* label, const char* name) {
    put_text(line, label);
    put_text(line, name);
    put_line_end(line);
}

void put_comment_line(TextLine& line, TextGuard guard, const char* comment) {
    // The label puts its bar under the corner of put_box_rule's box, and the 36 columns below fill
    // the width between the corners.
    put_literal(line, "MEMO |");
    put_left_outside_text(line, guard, comment, 36);
    put_char(line, '|');
    put_line_end(line);
}

void put_compact_line(TextLine& line, int track_number, const char* channel) {
    put_line_end(line);
    put_line_end(line);
    put_literal(line, "======== TR. ");
    put_decimal(line, track_number, 2);
    put_literal(line, " === CH.");
    put_text(line, channel);
    put_literal(line, " === ");
    put_line_end(line);
}

void put_compact_comment_line(TextLine& line, TextGuard guard, const char* comment) {
    put_literal(line, "MEMO:");
    // With the five bytes of the label this makes 31 columns, as wide as the column heading that
    // follows.
    put_left_outside_text(line, guard, comment, 26);
    put_line_end(line);
}

const char* mode_name(std::uint8_t mode) {
    constexpr const char* names[] = {"PLAY", "MUTE", "MIX", "REC"};
    return mode < 4 ? names[mode] : "????";
}

// A record has 4 bytes and one record is left out of the count: a body of 48 bytes gives 11, one
// of 4 gives 0. The casts keep the result to a signed 16-bit number, so an empty body gives -1.
std::int16_t listed_record_count(const TrackHeader& header) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(body_length(header) / 4 - 1));
}

// The text is returned by value in its own buffer; a caller using .text straight from the call
// must finish with it in that same statement.
CommentText track_comment(const TrackHeader& header) {
    CommentText comment;
    field_text(header.raw + track_comment_offset, comment.text);
    return comment;
}

namespace {

// "     +------------------------------------+" and the line end
void put_box_rule(TextLine& line) {
    put_literal(line, "     +------------------------------------+");
    put_line_end(line);
}

// "MEAS STEP  NOTE K#  ST  GT VEL \n------------------------------ \n"
void put_column_heading(TextLine& line) {
    put_literal(line, "MEAS STEP  NOTE K#  ST  GT VEL ");
    put_line_end(line);
    put_literal(line, "------------------------------ ");
    put_line_end(line);
}

}  // namespace

// Flattened: each of its lines is written in its own code, the line kept a value.
[[gnu::flatten]] void write_track_header(OutStream& out, const ListingSwitches& switches, const TrackHeader& header,
                        int track_number) {
    // Each line of the block is taken in the stream on its own.
    TextLine line = out_line(out);
    put_truck_line(line, track_number);
    int stored_number = track_byte(header, track_number_offset);
    // The stored number is shown only under /D, and only when it differs from the number the track
    // is listed by.
    if (switches.hex_column && stored_number != track_number) put_stored_number(line, stored_number);
    put_line_end(line);
    put_line_end(line);
    out_next_line(out, line);

    bool rhythm = track_byte(header, track_rhythm_flag_offset) != 0;
    put_named_line(line, "RYTHM ", rhythm ? "ON" : "OFF");
    out_next_line(out, line);
    unsigned channel = track_byte(header, track_channel_offset);
    put_named_line(line, "CH.   ", channel_text(channel, switches.smpu_notation).text);
    out_next_line(out, line);
    put_key_shift_line(line, track_byte(header, track_key_shift_offset));
    out_next_line(out, line);
    // The byte holds a signed shift: 0xFE has to read as -2, not 254.
    put_step_shift_line(line, static_cast<std::int8_t>(track_byte(header, track_step_shift_offset)));
    out_next_line(out, line);
    put_named_line(line, "MODE  ", mode_name(track_byte(header, track_mode_offset)));
    out_next_line(out, line);
    std::int16_t steps = listed_record_count(header);
    put_step_line(line, steps);
    out_next_line(out, line);

    put_box_rule(line);
    out_next_line(out, line);
    put_comment_line(line, out.guard, track_comment(header).text);
    out_next_line(out, line);
    put_box_rule(line);
    put_line_end(line);
    out_next_line(out, line);
    // With a count of 0 the column heading is dropped, and out_take then hands in an empty line.
    if (steps != 0) put_column_heading(line);
    out_take(out, line);
}

void write_compact_track_header(OutStream& out, const ListingSwitches& switches, const TrackHeader& header,
                                int track_number, unsigned channel) {
    TextLine line = out_line(out);
    put_compact_line(line, track_number, channel_text(channel, switches.smpu_notation).text);
    out_next_line(out, line);
    put_compact_comment_line(line, out.guard, track_comment(header).text);
    out_next_line(out, line);
    // Unlike the full form, this heading does not depend on the record count.
    put_column_heading(line);
    out_take(out, line);
}

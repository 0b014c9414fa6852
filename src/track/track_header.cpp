/*
 * Builds the text header blocks of a track, the full one and the compact one. Each line writer
 * takes the place to write at and returns the end of what it wrote, so the calls chain and their
 * order is the order on the page. The two block functions reserve room for a whole block in the
 * output's buffer, fill it in place and commit just the bytes used. If no room can be had, they
 * return without writing.
 */
#include "track/track_header.h"

#include <cstring>

#include "platform/format_text.h"
#include "rcp/clean_text.h"

ChannelText channel_text(unsigned channel, bool smpu_notation) {
    ChannelText result;
    // Tested first, since 255 would otherwise come out as channel 240 of the second port. The four
    // bytes copied include the closing NUL.
    if (channel == 255) {
        std::memcpy(result.text, "OFF", 4);
        return result;
    }
    // Built apart: the number's writer may store past the field.
    char field[16];
    // Values 0 to 15 belong to the first port and the rest to the second, each numbered from 1: 0
    // gives "M 1", 17 gives "R 2".
    field[0] = channel < 16 ? (smpu_notation ? 'A' : 'M') : (smpu_notation ? 'B' : 'R');
    unsigned number = channel < 16 ? channel + 1 : channel - 15;
    char* end = put_decimal(field + 1, static_cast<int>(number), 2);
    auto length = static_cast<std::size_t>(end - field);
    // The longest case is 254, which gives a letter and "239": with the NUL that is five of the
    // eight bytes.
    std::memcpy(result.text, field, length);
    result.text[length] = '\0';
    return result;
}

// The line is left open, so that the stored number can follow on it; the caller ends it.
char* put_truck_line(char* at, int block_position) {
    at = put_text(put_line_end(put_line_end(at)), "=======  Truck No.");
    at = put_decimal(at, block_position, 3);
    return put_text(at, "  ======= ");
}

char* put_stored_number(char* at, int stored_number) {
    // 　ファイル内の登録トラック番号 (the track number stored in the file)
    at = put_text(at,
                  "\x81\x40\x83\x74\x83\x40\x83\x43\x83\x8b\x93\xe0\x82\xcc\x93\x6f\x98\x5e\x83"
                  "\x67\x83\x89\x83\x62\x83\x4e\x94\xd4\x8d\x86");
    return put_decimal(at, stored_number, 4);
}

char* put_key_shift_line(char* at, unsigned key_shift) {
    // 0x80 has to be caught before the bits are split, or it would print as a shift of +0.
    if (key_shift == 0x80) return put_line_end(put_text(at, "KEY   OFF"));
    at = put_text(at, "KEY  ");
    if (key_shift & 0x40) {
        *at++ = '-';
        // Bits 0 to 6 hold a signed number: for 0x7D the low six bits are 61, and 64 - 61 prints
        // as -3.
        at = put_decimal(at, static_cast<int>(64 - (key_shift & 0x3F)), 1);
    } else {
        *at++ = '+';
        at = put_decimal(at, static_cast<int>(key_shift & 0x3F), 1);
    }
    return put_line_end(at);
}

char* put_step_shift_line(char* at, int step_shift) {
    at = put_signed_decimal(put_text(at, "ST   "), step_shift);
    return put_line_end(at);
}

char* put_step_line(char* at, int steps) {
    at = put_decimal(put_text(at, "STEP  "), steps, 1);
    return put_line_end(at);
}

char* put_named_line(char* at, const char* label, const char* name) {
    at = put_text(put_text(at, label), name);
    return put_line_end(at);
}

char* put_comment_line(char* at, const char* comment) {
    // Padding a short comment to 36 columns puts the closing bar under the corner of box_rule.
    at = put_left_text(put_text(at, "MEMO |"), comment, 36);
    *at++ = '|';
    return put_line_end(at);
}

char* put_compact_line(char* at, int block_position, const char* channel) {
    at = put_decimal(put_text(put_line_end(put_line_end(at)), "======== TR. "), block_position, 2);
    at = put_text(put_text(at, " === CH."), channel);
    return put_line_end(put_text(at, " === "));
}

char* put_compact_comment_line(char* at, const char* comment) {
    at = put_left_text(put_text(at, "MEMO:"), comment, 26);
    return put_line_end(at);
}

namespace {

const char* mode_name(std::uint8_t mode) {
    constexpr const char* names[] = {"PLAY", "MUTE", "MIX", "REC"};
    // The bound keeps an unexpected mode byte from reading past the four names.
    return mode < 4 ? names[mode] : "????";
}

struct CommentText {
    char text[track_comment_width + 2];
};

CommentText track_comment(const TrackHeader& header) {
    CommentText comment;
    field_text(header.raw + track_comment_offset, comment.text);
    return comment;
}

constexpr const char* box_rule = "     +------------------------------------+";

char* put_column_heading(char* at) {
    at = put_line_end(put_text(at, "MEAS STEP  NOTE K#  ST  GT VEL "));
    return put_line_end(put_text(at, "------------------------------ "));
}

// A header block is built in the output's own buffer. The full block takes
// at most about 420 bytes, a comment of LFs included, the compact one 200:
// far less than this room.
constexpr std::size_t full_header_lines = 12;
constexpr std::size_t compact_header_lines = 3;

}  // namespace

void write_track_header(OutStream& out, const Options& options, const TrackHeader& header,
                        int block_position) {
    // The line writers take no end pointer, so this reservation of 12 * 128 bytes is their only
    // bound. A line added to the block must still fit in it.
    char* start = out_reserve(out, full_header_lines * track_line_room);
    if (start == nullptr) return;
    char* at = put_truck_line(start, block_position);
    int stored_number = track_byte(header, track_number_offset);
    // The stored number is shown with the hex column on, and then only if it differs from the
    // track's place in the listing.
    if (options.hex_column && stored_number != block_position)
        at = put_stored_number(at, stored_number);
    at = put_line_end(put_line_end(at));

    bool rhythm = track_byte(header, track_rhythm_flag_offset) != 0;
    at = put_named_line(at, "RYTHM ", rhythm ? "ON" : "OFF");
    unsigned channel = track_byte(header, track_channel_offset);
    // The temporary ChannelText lasts until the end of this statement, so its text must be used
    // within the call.
    at = put_named_line(at, "CH.   ", channel_text(channel, options.smpu_notation).text);
    at = put_key_shift_line(at, track_byte(header, track_key_shift_offset));
    // The byte is read as signed: 0xFE shows as -2.
    auto step_shift = static_cast<std::int8_t>(track_byte(header, track_step_shift_offset));
    at = put_step_shift_line(at, step_shift);
    at = put_named_line(at, "MODE  ", mode_name(track_byte(header, track_mode_offset)));
    // Four bytes make a record and one record is left out of the count: a body of 40 bytes gives
    // 9. A body shorter than one record gives -1, not 0.
    auto steps = static_cast<std::int16_t>(static_cast<std::uint16_t>(body_length(header) / 4 - 1));
    at = put_step_line(at, steps);

    at = put_line_end(put_text(at, box_rule));
    at = put_comment_line(at, track_comment(header).text);
    at = put_line_end(put_line_end(put_text(at, box_rule)));
    // A body of a single record gives 0 and gets no column heading.
    if (steps != 0) at = put_column_heading(at);
    out_commit(out, static_cast<std::size_t>(at - start));
}

void write_compact_track_header(OutStream& out, const Options& options, const TrackHeader& header,
                                int block_position, unsigned channel) {
    char* start = out_reserve(out, compact_header_lines * track_line_room);
    if (start == nullptr) return;
    ChannelText channel_shown = channel_text(channel, options.smpu_notation);
    char* at = put_compact_line(start, block_position, channel_shown.text);
    at = put_compact_comment_line(at, track_comment(header).text);
    // Unlike the full block, this one puts the heading without looking at the step count.
    at = put_column_heading(at);
    out_commit(out, static_cast<std::size_t>(at - start));
}

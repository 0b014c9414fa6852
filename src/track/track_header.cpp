#include "track/track_header.h"

#include "layout/line_layout.h"
#include "platform/format_text.h"
#include "rcp/clean_text.h"

ChannelText channel_text(unsigned channel, bool smpu_notation) {
    ChannelText result;
    if (channel == 255)
        format_text(result.text, sizeof result.text, "OFF");
    else if (channel < 16)
        format_text(result.text, sizeof result.text, "%c%2i", smpu_notation ? 'A' : 'M',
                    static_cast<int>(channel + 1));
    else
        format_text(result.text, sizeof result.text, "%c%2i", smpu_notation ? 'B' : 'R',
                    static_cast<int>(channel - 15));
    return result;
}

namespace {

const char* mode_name(std::uint8_t mode) {
    constexpr const char* names[] = {"PLAY", "MUTE", "MIX", "REC"};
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

void write_column_heading(OutStream& out) {
    out_text(out, "MEAS STEP  NOTE K#  ST  GT VEL \n");
    write_dashes(out, 30);
    out_text(out, " \n");
}

}  // namespace

void write_track_header(OutStream& out, const Options& options, const TrackHeader& header,
                        int block_position) {
    out_format(out, "\n\n=======  Truck No.%3i  ======= ", block_position);
    unsigned stored_number = track_byte(header, track_number_offset);
    if (options.hex_column && static_cast<int>(stored_number) != block_position) {
        // 　ファイル内の登録トラック番号 (the track number stored in the file)
        out_format(out,
                   "\x81\x40\x83\x74\x83\x40\x83\x43\x83\x8b\x93\xe0\x82\xcc\x93\x6f\x98\x5e\x83"
                   "\x67\x83\x89\x83\x62\x83\x4e\x94\xd4\x8d\x86%4i",
                   static_cast<int>(stored_number));
    }
    write_newline(out);
    write_newline(out);

    out_format(out, "RYTHM %s\n",
               track_byte(header, track_rhythm_flag_offset) != 0 ? "ON" : "OFF");
    unsigned channel = track_byte(header, track_channel_offset);
    out_format(out, "CH.   %s\n", channel_text(channel, options.smpu_notation).text);

    unsigned key_shift = track_byte(header, track_key_shift_offset);
    if (key_shift == 0x80)
        out_text(out, "KEY   OFF\n");
    else if (key_shift & 0x40)
        out_format(out, "KEY  %c%i\n", '-', static_cast<int>(64 - (key_shift & 0x3F)));
    else
        out_format(out, "KEY  %c%i\n", '+', static_cast<int>(key_shift & 0x3F));

    auto step_shift = static_cast<std::int8_t>(track_byte(header, track_step_shift_offset));
    out_format(out, "ST   %+i\n", static_cast<int>(step_shift));
    out_format(out, "MODE  %s\n", mode_name(track_byte(header, track_mode_offset)));

    auto steps = static_cast<std::int16_t>(static_cast<std::uint16_t>(body_length(header) / 4 - 1));
    out_format(out, "STEP  %i\n", static_cast<int>(steps));

    out_text(out, "     +");
    write_dashes(out, 36);
    out_text(out, "+");
    write_newline(out);
    out_format(out, "MEMO |%-36s|\n", track_comment(header).text);
    out_text(out, "     +");
    write_dashes(out, 36);
    out_text(out, "+");
    write_newline(out);
    write_newline(out);

    if (steps != 0) write_column_heading(out);
}

void write_compact_track_header(OutStream& out, const Options& options, const TrackHeader& header,
                                int block_position, unsigned channel) {
    ChannelText channel_shown = channel_text(channel, options.smpu_notation);
    out_format(out, "\n\n======== TR. %2i === CH.%s === \n", block_position, channel_shown.text);
    out_format(out, "MEMO:%-26s", track_comment(header).text);
    out_text(out, "\n");
    write_column_heading(out);
}

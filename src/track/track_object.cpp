#include "track/track_object.h"

#include "platform/json_writer.h"
#include "track/track_header.h"

void write_track_object(OutStream& out, const TrackHeader& header, int block_position) {
    json_begin(out, "track");
    json_number_field(out, "track", block_position);
    json_key(out, "rhythm");
    json_bool(out, track_byte(header, track_rhythm_flag_offset) != 0);
    json_number_field(out, "channel", track_byte(header, track_channel_offset));
    // 0x80 is off; otherwise bit 6 makes the low six bits a shift downwards.
    unsigned key_shift = track_byte(header, track_key_shift_offset);
    json_key(out, "key_shift");
    if (key_shift == 0x80)
        json_null(out);
    else
        json_number(out, (key_shift & 0x40) ? -static_cast<int>(64 - (key_shift & 0x3F))
                                            : static_cast<int>(key_shift & 0x3F));
    json_number_field(out, "step_shift",
                      static_cast<std::int8_t>(track_byte(header, track_step_shift_offset)));
    json_string_field(out, "mode", mode_name(track_byte(header, track_mode_offset)));
    json_string_field(out, "comment", track_comment(header).text);
    json_number_field(out, "records", listed_record_count(header));
    json_end(out);
}

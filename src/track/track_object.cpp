/*
 * Writes a track's header as one JSON object named "track". The fields appear in the order of the
 * calls between json_begin and json_end, and a bare json_key must be followed by exactly one
 * value.
 */
#include "track/track_object.h"

#include "platform/json_writer.h"
#include "track/track_header.h"

void write_track_object(OutStream& out, const TrackHeader& header, int block_position) {
    JsonWriter json = json_begin(out, "track");
    json_number_field(json, "track", block_position);
    json_key(json, "rhythm");
    json_bool(json, track_byte(header, track_rhythm_flag_offset) != 0);
    // The raw byte goes out, so a channel that is off appears as 255.
    json_number_field(json, "channel", track_byte(header, track_channel_offset));
    // 0x80 is off; otherwise bit 6 makes the low six bits a shift downwards.
    unsigned key_shift = track_byte(header, track_key_shift_offset);
    json_key(json, "key_shift");
    // For example 0x05 gives 5, and 0x7D gives -(64 - 61), which is -3.
    if (key_shift == 0x80)
        json_null(json);
    else
        json_number(json, (key_shift & 0x40) ? -static_cast<int>(64 - (key_shift & 0x3F))
                                            : static_cast<int>(key_shift & 0x3F));
    // The cast makes 0xFF a shift of -1, not 255.
    json_number_field(json, "step_shift",
                      static_cast<std::int8_t>(track_byte(header, track_step_shift_offset)));
    json_name_field(json, "mode", mode_name(track_byte(header, track_mode_offset)));
    json_string_field(json, "comment", track_comment(header).text);
    json_number_field(json, "records", listed_record_count(header));
    json_end(json);
}

/*
 * Writes a track's header as one JSON object, reading its bytes at fixed offsets and taking the
 * mode name, key shift, comment and record count from the helpers of track_header.h.
 */
#include "render/track_json.h"

#include "output/json_writer.h"
#include "render/track_header.h"

void write_track_json(OutStream& out, const TrackHeader& header, int track_number) {
    JsonWriter json = json_begin(out, "track");
    json_number_field(json, "track", track_number);
    json_key(json, "rhythm");
    json_bool(json, track_byte(header, track_rhythm_flag_offset) != 0);
    json_number_field(json, "channel", track_byte(header, track_channel_offset));
    unsigned key_shift = track_byte(header, track_key_shift_offset);
    json_key(json, "key_shift");
    // Tested before the conversion, which would turn 0x80 into a shift of 0; 0x7F gives -(64 - 63)
    // = -1.
    if (key_shift == key_shift_off)
        json_null(json);
    else
        json_number(json, key_shift_semitones(key_shift));
    // The byte is signed: 0xFF is written as -1.
    json_number_field(json, "step_shift",
                      static_cast<std::int8_t>(track_byte(header, track_step_shift_offset)));
    json_name_field(json, "mode", mode_name(track_byte(header, track_mode_offset)));
    json_string_field(json, "comment", track_comment(header).text);
    json_number_field(json, "records", listed_record_count(header));
    json_end(json);
}

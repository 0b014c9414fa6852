/*
 * Writes a file's entry and its song header as two JSON objects, `file` and `song`, through a
 * JsonWriter. Each is opened by json_begin and has to reach json_end on every path, the early
 * return included. Nested arrays and objects are put together with json_raw, so the loops place
 * their own brackets and commas. Dates, cleaned texts, tone numbers and exclusive lengths come
 * from the helpers the text listing uses, which keeps the two outputs in agreement.
 */
#include "render/song_json.h"

#include <cstring>

#include "output/json_writer.h"
#include "render/song_header_listing.h"
#include "song/clean_text.h"
#include "song/note_names.h"

namespace {

// A text field of the header, cleaned.
template <std::size_t Width>
void json_field_text(JsonWriter& json, const std::uint8_t* field) {
    // The buffer is sized from Width, so Width has to be the stored width of the very field passed
    // in.
    char text[Width + 2];
    json_string(json, field_text(field, text));
}

void json_tone_rows(JsonWriter& json, const SongHeader& header) {
    json_raw(json, "[");
    // The low four bits of all entries form the first array and the high four the second, the
    // order of the listing's two tone rows.
    for (int shift : {0, 4}) {
        if (shift != 0) json_raw(json, ",");
        json_raw(json, "[");
        for (std::size_t i = 0; i < tone_name_entry_count; ++i) {
            if (i != 0) json_raw(json, ",");
            json_number(json, tone_number(header, i, shift));
        }
        json_raw(json, "]");
    }
    json_raw(json, "]");
}

void json_rhythms(JsonWriter& json, const SongHeader& header) {
    json_raw(json, "[");
    for (std::size_t i = 0; i < rhythm_entry_count; ++i) {
        RhythmEntry rhythm = rhythm_entry(header, i);
        if (i != 0) json_raw(json, ",");
        // The first key is written by hand with the brace; the number fields that follow bring
        // their own comma, which is why none is written between them.
        json_raw(json, "{\"name\":");
        json_field_text<rhythm_name_width>(json, rhythm.raw);
        json_number_field(json, "note", rhythm.raw[rhythm_note_offset]);
        json_number_field(json, "gate", rhythm.raw[rhythm_gate_offset]);
        json_raw(json, "}");
    }
    json_raw(json, "]");
}

// The message as the listing shows it after its F0: the data bytes up to
// and with the first 0xF7, or all of them and the F7 that the listing adds.
void json_user_exclusives(JsonWriter& json, const SongHeader& header) {
    json_raw(json, "[");
    for (std::size_t i = 0; i < user_exclusive_entry_count; ++i) {
        UserExclusiveEntry entry = user_exclusive_entry(header, i);
        if (i != 0) json_raw(json, ",");
        json_raw(json, "{\"name\":");
        json_field_text<user_exclusive_name_width>(json, entry.raw);
        // One byte more than the stored data, for the 0xF7 that may be added. Only an unterminated
        // message needs it: its length is then the full data size, and the added byte lands in the
        // last place.
        std::uint8_t data[user_exclusive_data_size + 1];
        std::size_t length = user_exclusive_shown_length(entry);
        std::memcpy(data, entry.raw + user_exclusive_data_offset, length);
        if (data[length - 1] != 0xF7) data[length++] = 0xF7;
        json_key(json, "data");
        json_hex(json, data, length);
        json_raw(json, "}");
    }
    json_raw(json, "]");
}

}  // namespace

void write_file_json(OutStream& out, const char* shown_path, std::string_view opened_path,
                       const FindEntry& entry) {
    JsonWriter json = json_begin(out, "file");
    json_number_field(json, "format", 1);
    json_string_field(json, "name", entry.shown_name.c_str());
    json_path_fields(json, shown_path, opened_path);
    json_number_field(json, "size", entry.size);
    // The date and time as the FILE NAME line shows them, joined by a "T".
    char time[32];
    // Only the 10 characters of the date are copied, without their terminator, so that the "T" can
    // take index 10. The 9 bytes of the time are 8 characters and the terminator, giving
    // "2025-04-15T13:29:30". The fixed counts depend on both formats keeping their lengths.
    std::memcpy(time, format_dos_date(entry.date).text, 10);
    time[10] = 'T';
    std::memcpy(time + 11, format_dos_time(entry.time).text, 9);
    json_name_field(json, "time", time);
    json_end(json);
}

void write_song_json(OutStream& out, const SongHeader& header, const ListingSwitches& switches) {
    JsonWriter json = json_begin(out, "song");
    json_key(json, "title");
    json_field_text<title_width>(json, header.raw + song_title_offset);
    if (switches.measure_range) {
        // The object must be closed here too, or the title-only output would be left as broken
        // JSON.
        json_end(json);
        return;
    }
    json_key(json, "memo");
    for (std::size_t line = 0; line < memo_line_count; ++line) {
        // The bracket opens with the first memo line, so the "]" after the loop is matched only
        // while memo_line_count is at least 1.
        if (line == 0)
            json_raw(json, "[");
        else
            json_raw(json, ",");
        json_field_text<memo_line_width>(json, song_memo_line(header, line));
    }
    json_raw(json, "]");
    json_number_field(json, "time_base", time_base(header));
    json_number_field(json, "tempo", song_byte(header, song_tempo_offset));
    json_key(json, "beat");
    json_raw(json, "[");
    json_number(json, song_byte(header, song_beat_numerator_offset));
    json_raw(json, ",");
    json_number(json, song_byte(header, song_beat_denominator_offset));
    json_raw(json, "]");
    unsigned key = song_byte(header, song_key_offset);
    // The key goes out twice, as the stored number and then as its readable name.
    json_number_field(json, "key", key);
    json_key(json, "key_name");
    json_name(json, key_text(key).text);
    json_number_field(json, "play_bias", song_byte(header, song_play_bias_offset));
    json_number_field(json, "tracks", track_block_count(header));
    json_key(json, "control_file");
    json_field_text<file_name_width>(json, header.raw + song_control_file_offset);
    json_key(json, "gsd_file");
    json_field_text<file_name_width>(json, header.raw + song_gsd_file_offset);
    json_key(json, "tones");
    json_tone_rows(json, header);
    json_key(json, "rhythms");
    json_rhythms(json, header);
    json_key(json, "user_exclusives");
    json_user_exclusives(json, header);
    json_end(json);
}

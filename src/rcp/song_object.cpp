/*
 * Writes the file's entry and the song header as JSON objects, the counterparts of the text
 * listing's header. Text fields pass through field_text and dates through the listing's own
 * formatters, so both outputs show the same values. Arrays are put together with json_raw, so
 * their brackets and commas are placed by hand, and each json_key must be followed by exactly one
 * value. With a measure range the song object holds the title alone.
 */
#include "rcp/song_object.h"

#include "platform/json_writer.h"
#include "rcp/clean_text.h"
#include "rcp/note_names.h"
#include "rcp/song_header_listing.h"

namespace {

// A text field of the header, cleaned.
template <std::size_t Width>
void json_field_text(OutStream& out, const std::uint8_t* field) {
    // The two bytes beyond Width leave room for the blank that clean_text may write after a cut
    // double-byte character, and for the terminator.
    char text[Width + 2];
    json_string(out, field_text(field, text));
}

void json_tone_rows(OutStream& out, const SongHeader& header) {
    json_raw(out, "[");
    // The low four bits of every entry form the first array and the high four the second, each
    // raised by one: a byte 0x3A gives 11 in the first and 4 in the second.
    for (int shift : {0, 4}) {
        json_raw(out, shift == 0 ? "[" : ",[");
        for (std::size_t i = 0; i < tone_name_entry_count; ++i) {
            if (i != 0) json_raw(out, ",");
            json_number(out, ((song_byte(header, song_tone_name_table_offset + i) >> shift) & 0x0F) + 1);
        }
        json_raw(out, "]");
    }
    json_raw(out, "]");
}

void json_rhythms(OutStream& out, const SongHeader& header) {
    json_raw(out, "[");
    for (std::size_t i = 0; i < rhythm_entry_count; ++i) {
        RhythmEntry rhythm = rhythm_entry(header, i);
        // The brace and first key are written raw, so the comma between entries has to come before
        // the brace.
        json_raw(out, i == 0 ? "{\"name\":" : ",{\"name\":");
        json_field_text<rhythm_name_width>(out, rhythm.raw);
        json_number_field(out, "note", rhythm.raw[rhythm_note_offset]);
        json_number_field(out, "gate", rhythm.raw[rhythm_gate_offset]);
        json_raw(out, "}");
    }
    json_raw(out, "]");
}

// The message as the listing shows it after its F0: the data bytes up to
// and with the first 0xF7, or all of them and the F7 that the listing adds.
void json_user_exclusives(OutStream& out, const SongHeader& header) {
    json_raw(out, "[");
    for (std::size_t i = 0; i < user_exclusive_entry_count; ++i) {
        UserExclusiveEntry entry = user_exclusive_entry(header, i);
        json_raw(out, i == 0 ? "{\"name\":" : ",{\"name\":");
        json_field_text<user_exclusive_name_width>(out, entry.raw);
        // One byte more than the entry's data, for the 0xF7 added when the data has none.
        std::uint8_t data[user_exclusive_data_size + 1];
        std::size_t length = 0;
        bool ended = false;
        while (length < user_exclusive_data_size && !ended) {
            data[length] = entry.raw[user_exclusive_data_offset + length];
            // The length is raised as the byte is tested, so the closing 0xF7 is counted: 41 10 F7
            // 00 gives three bytes, and the 00 is left out.
            ended = data[length++] == 0xF7;
        }
        if (!ended) data[length++] = 0xF7;
        json_key(out, "data");
        json_hex(out, data, length);
        json_raw(out, "}");
    }
    json_raw(out, "]");
}

}  // namespace

void write_file_object(OutStream& out, const char* shown_path, const FindEntry& entry) {
    json_begin(out, "file");
    json_number_field(out, "format", 1);
    json_string_field(out, "name", entry.shown_name.c_str());
    json_string_field(out, "path", shown_path);
    json_number_field(out, "size", entry.size);
    // The date and time as the FILE NAME line shows them, joined by a "T".
    char time[32];
    // Takes the ten characters of the date without their terminator; the "T" goes in its place.
    std::memcpy(time, format_dos_date(entry.date).text, 10);
    time[10] = 'T';
    // Nine bytes are the eight characters of the time and the terminator that ends the joined
    // text, as in "2025-01-01T13:25:30". These counts and offsets must change with the formatters.
    std::memcpy(time + 11, format_dos_time(entry.time).text, 9);
    json_string_field(out, "time", time);
    json_end(out);
}

void write_song_object(OutStream& out, const SongHeader& header, const Options& options) {
    json_begin(out, "song");
    json_key(out, "title");
    json_field_text<title_width>(out, header.raw + song_title_offset);
    // The early return must close the object itself.
    if (options.measure_range) {
        json_end(out);
        return;
    }
    json_key(out, "memo");
    for (std::size_t line = 0; line < memo_line_count; ++line) {
        // The first pass opens the array, so this relies on there being at least one memo line.
        json_raw(out, line == 0 ? "[" : ",");
        json_field_text<memo_line_width>(out, song_memo_line(header, line));
    }
    json_raw(out, "]");
    json_number_field(out, "time_base", time_base(header));
    json_number_field(out, "tempo", song_byte(header, song_tempo_offset));
    json_key(out, "beat");
    json_raw(out, "[");
    json_number(out, song_byte(header, song_beat_numerator_offset));
    json_raw(out, ",");
    json_number(out, song_byte(header, song_beat_denominator_offset));
    json_raw(out, "]");
    // The key is given twice, as the header's raw number and as its readable name.
    unsigned key = song_byte(header, song_key_offset);
    json_number_field(out, "key", key);
    json_key(out, "key_name");
    json_string(out, key_text(key).text);
    json_number_field(out, "play_bias", song_byte(header, song_play_bias_offset));
    json_number_field(out, "tracks", track_block_count(header));
    json_key(out, "control_file");
    json_field_text<file_name_width>(out, header.raw + song_control_file_offset);
    json_key(out, "gsd_file");
    json_field_text<file_name_width>(out, header.raw + song_gsd_file_offset);
    json_key(out, "tones");
    json_tone_rows(out, header);
    json_key(out, "rhythms");
    json_rhythms(out, header);
    json_key(out, "user_exclusives");
    json_user_exclusives(out, header);
    json_end(out);
}

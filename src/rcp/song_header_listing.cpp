#include "rcp/song_header_listing.h"

#include "platform/format_text.h"
#include "rcp/clean_text.h"
#include "rcp/note_names.h"

DosText format_dos_date(std::uint16_t date) {
    DosText result;
    format_text(result.text, sizeof result.text, "%4i-%2.2i-%2.2i", (date >> 9) + 1980,
                (date >> 5) & 0x0F, date & 0x1F);
    return result;
}

DosText format_dos_time(std::uint16_t time) {
    DosText result;
    format_text(result.text, sizeof result.text, "%2.2i:%2.2i:%2.2i", time >> 11,
                (time >> 5) & 0x3F, (time & 0x1F) * 2);
    return result;
}

namespace {

void write_tone_row(OutStream& out, const SongHeader& header, const char* label, int shift) {
    out_format(out, "%-13s", label);
    for (std::size_t i = 0; i < tone_name_entry_count; ++i) {
        unsigned entry = song_byte(header, song_tone_name_table_offset + i);
        out_format(out, "%3u", ((entry >> shift) & 0x0F) + 1);
    }
}

}  // namespace

void list_song_header(OutStream& out, const SongHeader& header, const FindEntry& entry,
                      const Options& options) {
    // The name may be of any length, so it is padded here rather than formatted.
    out_text(out, "\nFILE NAME :");
    out_text(out, entry.shown_name.c_str());
    out_repeat(out, ' ', 12 - static_cast<int>(entry.shown_name.size()));
    // unsigned long: long has 32 bits on Windows, too few for the largest size.
    out_format(out, "%8lubyte  %-12s%s\n\n", static_cast<unsigned long>(entry.size),
               format_dos_date(entry.date).text, format_dos_time(entry.time).text);

    char title[title_width + 2];
    out_format(out, "TITLE:%s\n", field_text(header.raw + song_title_offset, title));
    if (options.measure_range) return;

    out_text(out, "\n+- MEMO ---------------------+\n");
    for (std::size_t line = 0; line < memo_line_count; ++line) {
        char memo[memo_line_width + 2];
        out_format(out, "|%-28s|\n", field_text(song_memo_line(header, line), memo));
    }
    out_text(out, "+----------------------------+\n\n");

    unsigned key = song_byte(header, song_key_offset);
    const char* name = key_name(key);
    out_format(out, "TIME BASE   :%i\n", time_base(header));
    out_format(out, "TEMPO       :%i\n", song_byte(header, song_tempo_offset));
    out_format(out, "BEAT        :%i/%i\n", song_byte(header, song_beat_numerator_offset),
               song_byte(header, song_beat_denominator_offset));
    out_format(out, "KEY         :%c%c %s\n", name[0], name[1], key_mode_name(key));
    out_format(out, "PLAY BIAS   :%i\n", song_byte(header, song_play_bias_offset));
    // "TRUCK" and, in the track header, "RYTHM" are the format's own
    // spellings; listings are compared byte for byte, so they stay.
    out_format(out, "TRUCK       :%i\n", track_block_count(header));
    char file_name[file_name_width + 2];
    out_format(out, "CONTROL FILE:%s\n",
               field_text(header.raw + song_control_file_offset, file_name));
    out_format(out, "GSD     FILE:%s\n\n",
               field_text(header.raw + song_gsd_file_offset, file_name));

    out_text(out, "TONE NAME TBL  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16\n");
    write_tone_row(out, header, options.smpu_notation ? "MIDI OUT A" : "MPU", 0);
    out_text(out, "\n");
    write_tone_row(out, header, options.smpu_notation ? "B" : "RS", 4);

    out_text(out, "\n\nRHYTHM NAME    NOTE K#  GT\n");
    out_text(out, "--------------------------\n");
    for (std::size_t i = 0; i < rhythm_entry_count; ++i) {
        RhythmEntry rhythm = rhythm_entry(header, i);
        char rhythm_name[rhythm_name_width + 2];
        field_text(rhythm.raw, rhythm_name);
        unsigned note = rhythm.raw[rhythm_note_offset];
        out_format(out, "%-15s%-4s%3i%4i\n", rhythm_name, note_name(note, key),
                   static_cast<int>(note), static_cast<int>(rhythm.raw[rhythm_gate_offset]));
    }
    list_user_exclusive(out, header);
}

void list_user_exclusive(OutStream& out, const SongHeader& header) {
    out_text(out, "\nUser Exclusive Data\n\n");
    for (std::size_t i = 0; i < user_exclusive_entry_count; ++i) {
        UserExclusiveEntry entry = user_exclusive_entry(header, i);
        char name[user_exclusive_name_width + 2];
        out_format(out, "%1i:%s\n  F0", static_cast<int>(i), field_text(entry.raw, name));
        bool ended = false;
        for (std::size_t b = 0; b < user_exclusive_data_size && !ended; ++b) {
            std::uint8_t byte = entry.raw[user_exclusive_data_offset + b];
            if (const char* marker = exclusive_marker_name(byte))
                out_format(out, "%3s", marker);
            else
                out_format(out, "%3.2X", static_cast<unsigned>(byte));
            ended = byte == 0xF7;
        }
        out_text(out, ended ? "\n" : " F7\n");
    }
}

/*
 * Lists a song header as text: the file line and the title, then, unless a measure range was asked
 * for, the memo, settings, tone table, rhythms and exclusive data. The put_ functions write at a
 * pointer and return the position after what they wrote, so calls chain. They are not told where
 * the room ends: the caller must reserve enough. The listing functions reserve room in the stream,
 * let a put_ function build the line there and commit its length through take_line; a line whose
 * reservation gives null is left out.
 */
#include "rcp/song_header_listing.h"

#include "platform/format_text.h"
#include "rcp/clean_text.h"
#include "rcp/note_names.h"

// The year is in the top 7 bits, counted from 1980, the month in the next 4 and the day in the low
// 5: 0x5A21 gives 45, 1 and 1, so "2025-01-01". The year cannot pass 2107, so the text is ten
// characters and its terminator.
DosText format_dos_date(std::uint16_t date) {
    DosText result;
    char* at = put_decimal(result.text, (date >> 9) + 1980, 4);
    *at++ = '-';
    at = put_two_digits(at, (date >> 5) & 0x0Fu);
    *at++ = '-';
    at = put_two_digits(at, date & 0x1Fu);
    *at = '\0';
    return result;
}

// Hours take the top 5 bits, minutes the next 6 and seconds the low 5, in steps of two: 0x6B2F
// gives 13, 25 and 15, so "13:25:30". An odd second cannot occur.
DosText format_dos_time(std::uint16_t time) {
    DosText result;
    char* at = put_two_digits(result.text, time >> 11);
    *at++ = ':';
    at = put_two_digits(at, (time >> 5) & 0x3Fu);
    *at++ = ':';
    at = put_two_digits(at, (time & 0x1Fu) * 2);
    *at = '\0';
    return result;
}

char* put_file_line_end(char* at, std::size_t name_length, std::uint32_t size, std::uint16_t date,
                        std::uint16_t time) {
    // Pads the name already written to 12 columns, so "SONG.RCP" gets four spaces. A name of 12
    // bytes or more gets none and pushes the rest of the line to the right.
    for (std::size_t i = name_length; i < 12; ++i) *at++ = ' ';
    at = put_long_decimal(at, size, 8);
    at = put_text(at, "byte  ");
    at = put_left_text(at, format_dos_date(date).text, 12);
    at = put_text(at, format_dos_time(time).text);
    // The second line end leaves a blank line before the title.
    return put_line_end(put_line_end(at));
}

char* put_text_line(char* at, const char* label, const char* text) {
    at = put_text(at, label);
    at = put_text(at, text);
    return put_line_end(at);
}

char* put_memo_line(char* at, const char* text) {
    *at++ = '|';
    // The 28 columns match the width of the memo frame's top and bottom borders.
    at = put_left_text(at, text, 28);
    *at++ = '|';
    return put_line_end(at);
}

char* put_number_line(char* at, const char* label, int value) {
    at = put_decimal(put_text(at, label), value, 1);
    return put_line_end(at);
}

char* put_beat_line(char* at, int numerator, int denominator) {
    at = put_decimal(put_text(at, "BEAT        :"), numerator, 1);
    *at++ = '/';
    at = put_decimal(at, denominator, 1);
    return put_line_end(at);
}

char* put_key_line(char* at, unsigned key) {
    // Exactly two characters of the name are copied, so key_name must give at least two for
    // whatever key the header holds.
    const char* name = key_name(key);
    at = put_text(at, "KEY         :");
    *at++ = name[0];
    *at++ = name[1];
    *at++ = ' ';
    at = put_text(at, key_mode_name(key));
    return put_line_end(at);
}

// Each table byte packs two values of four bits, and the shift picks the low (0) or the high (4)
// one, shown from 1 to 16: 0x3A gives 11 with shift 0 and 4 with shift 4. The row is left without
// a line end for the caller to add.
char* put_tone_row(char* at, const SongHeader& header, const char* label, int shift) {
    at = put_left_text(at, label, 13);
    for (std::size_t i = 0; i < tone_name_entry_count; ++i) {
        unsigned entry = song_byte(header, song_tone_name_table_offset + i);
        at = put_decimal(at, static_cast<int>(((entry >> shift) & 0x0F) + 1), 3);
    }
    return at;
}

char* put_rhythm_line(char* at, const RhythmEntry& rhythm, unsigned key) {
    // Two bytes more than the field: when its last byte is a lead byte, clean_text blanks the byte
    // after it too, and a terminator must still follow.
    char name[rhythm_name_width + 2];
    unsigned note = rhythm.raw[rhythm_note_offset];
    at = put_left_text(at, field_text(rhythm.raw, name), 15);
    at = put_left_text(at, note_name(note, key), 4);
    at = put_decimal(at, static_cast<int>(note), 3);
    at = put_decimal(at, static_cast<int>(rhythm.raw[rhythm_gate_offset]), 4);
    return put_line_end(at);
}

// Writes two lines, the numbered name and the data. The F0 is written here and is not read from
// the entry.
char* put_user_exclusive_lines(char* at, const UserExclusiveEntry& entry, int index) {
    char name[user_exclusive_name_width + 2];
    at = put_decimal(at, index, 1);
    *at++ = ':';
    at = put_text(at, field_text(entry.raw, name));
    at = put_text(put_line_end(at), "  F0");
    bool ended = false;
    for (std::size_t b = 0; b < user_exclusive_data_size && !ended; ++b) {
        std::uint8_t byte = entry.raw[user_exclusive_data_offset + b];
        if (const char* marker = exclusive_marker_name(byte)) {
            *at++ = ' ';  // every marker's name has two letters
            at = put_text(at, marker);
        } else {
            at = put_hex_byte(at, byte, 3);
        }
        // Set only after the byte is written, so the first 0xF7 is itself shown and whatever
        // follows it in the entry is not.
        ended = byte == 0xF7;
    }
    // Data that fills the whole entry without an 0xF7 gets one added, so the shown message is
    // closed either way.
    return put_line_end(ended ? at : put_text(at, " F7"));
}

namespace {

// Each line is built in the output's own buffer and taken as it stands.
void take_line(OutStream& out, const char* start, const char* end) {
    // The start must be the pointer out_reserve just returned, since only a byte count is passed
    // on.
    out_commit(out, static_cast<std::size_t>(end - start));
}

}  // namespace

// Only the part after the name is built in reserved room, because its length is bounded while the
// name's is not.
void write_file_line(OutStream& out, const std::string& name, const FindEntry& entry) {
    // The name may be of any length and hold any byte, so it goes out on its own.
    out_text(out, "\nFILE NAME :");
    out_text(out, name.c_str());
    if (char* at = out_reserve(out, header_line_room))
        take_line(out, at, put_file_line_end(at, name.size(), entry.size, entry.date, entry.time));
}

void list_song_header(OutStream& out, const SongHeader& header, const FindEntry& entry,
                      const Options& options) {
    write_file_line(out, entry.shown_name, entry);

    char title[title_width + 2];
    if (char* at = out_reserve(out, header_line_room))
        take_line(out, at, put_text_line(at, "TITLE:", field_text(header.raw + song_title_offset, title)));
    // A listing of a measure range ends its header here, so the exclusive data at the end of this
    // function is skipped as well.
    if (options.measure_range) return;

    if (char* at = out_reserve(out, header_line_room))
        take_line(out, at, put_text(at, "\n+- MEMO ---------------------+\n"));
    for (std::size_t line = 0; line < memo_line_count; ++line) {
        char memo[memo_line_width + 2];
        if (char* at = out_reserve(out, header_line_room))
            take_line(out, at, put_memo_line(at, field_text(song_memo_line(header, line), memo)));
    }
    if (char* at = out_reserve(out, header_line_room))
        take_line(out, at, put_text(at, "+----------------------------+\n\n"));

    unsigned key = song_byte(header, song_key_offset);
    // One buffer serves both file names: put_text_line has copied the first into the line before
    // field_text overwrites it with the second.
    char file_name[file_name_width + 2];
    // The settings lines together: each of them is far shorter than a line's room.
    if (char* at = out_reserve(out, 8 * header_line_room)) {
        char* end = put_number_line(at, "TIME BASE   :", time_base(header));
        end = put_number_line(end, "TEMPO       :", song_byte(header, song_tempo_offset));
        end = put_beat_line(end, song_byte(header, song_beat_numerator_offset),
                            song_byte(header, song_beat_denominator_offset));
        end = put_key_line(end, key);
        end = put_number_line(end, "PLAY BIAS   :", song_byte(header, song_play_bias_offset));
        // "TRUCK" and, in the track header, "RYTHM" are the format's own
        // spellings; listings are compared byte for byte, so they stay.
        end = put_number_line(end, "TRUCK       :", track_block_count(header));
        end = put_text_line(end, "CONTROL FILE:",
                            field_text(header.raw + song_control_file_offset, file_name));
        end = put_text_line(end, "GSD     FILE:",
                            field_text(header.raw + song_gsd_file_offset, file_name));
        // This blank line is a ninth line end in room counted for eight lines; it fits because the
        // settings lines are short.
        take_line(out, at, put_line_end(end));
    }

    if (char* at = out_reserve(out, header_line_room))
        take_line(out, at, put_text(at, "TONE NAME TBL  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16\n"));
    if (char* at = out_reserve(out, header_line_room)) {
        char* end = put_tone_row(at, header, options.smpu_notation ? "MIDI OUT A" : "MPU", 0);
        take_line(out, at, put_line_end(end));
    }
    if (char* at = out_reserve(out, header_line_room)) {
        char* end = put_tone_row(at, header, options.smpu_notation ? "B" : "RS", 4);
        // This text also ends the second tone row, which put_tone_row leaves open.
        take_line(out, at, put_text(end, "\n\nRHYTHM NAME    NOTE K#  GT\n"));
    }
    if (char* at = out_reserve(out, header_line_room))
        take_line(out, at, put_text(at, "--------------------------\n"));
    for (std::size_t i = 0; i < rhythm_entry_count; ++i) {
        // The song's key goes along because note_name takes it together with the note number.
        if (char* at = out_reserve(out, header_line_room))
            take_line(out, at, put_rhythm_line(at, rhythm_entry(header, i), key));
    }
    list_user_exclusive(out, header);
}

void list_user_exclusive(OutStream& out, const SongHeader& header) {
    if (char* at = out_reserve(out, header_line_room))
        take_line(out, at, put_text(at, "\nUser Exclusive Data\n\n"));
    for (std::size_t i = 0; i < user_exclusive_entry_count; ++i) {
        UserExclusiveEntry entry = user_exclusive_entry(header, i);
        // Both lines of an entry share one header_line_room, which must therefore hold the name
        // and the whole data row at three characters a byte. Entries are numbered from 0, and one
        // with an empty name is listed too.
        if (char* at = out_reserve(out, header_line_room))
            take_line(out, at, put_user_exclusive_lines(at, entry, static_cast<int>(i)));
    }
}

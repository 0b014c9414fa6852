/*
 * Turns a file's directory entry and the raw bytes of a song header into the lines that open a
 * listing. The put functions append to a TextLine their caller took with out_line; out_next_line
 * hands it in and goes on with a fresh one, and out_take hands in the last. list_song_header
 * drives them in page order, stops after the title when a measure range is set, and otherwise ends
 * with list_user_exclusive, which takes a line of its own. Song texts are first cleaned by
 * field_text into a local buffer, then written under the stream's guard.
 */
#include "render/song_header_listing.h"

#include <iterator>

#include "song/clean_text.h"
#include "song/note_names.h"
#include "text/format_text.h"

// The day is in the low 5 bits, the month in the next 4 and the years since 1980 in the top 7, so
// 0x5A8F gives "2025-04-15". The year cannot pass 2107 and stays at four digits. Nothing checks
// the month or day: a date of 0 reads "1980-00-00".
DosText format_dos_date(std::uint16_t date) {
    DosText result{};
    // One byte is held back from the line so that the terminator written at line.at still fits in
    // the array.
    TextLine line = line_in(result.text, sizeof result.text - 1);
    put_decimal(line, (date >> 9) + 1980, 4);
    put_char(line, '-');
    put_two_digits(line, (date >> 5) & 0x0Fu);
    put_char(line, '-');
    put_two_digits(line, date & 0x1Fu);
    *line.at = '\0';
    return result;
}

// Hours take the top 5 bits, minutes the next 6, and the low 5 count steps of two seconds, hence
// the doubling: 0x6BAF gives "13:29:30". An odd second cannot be shown.
DosText format_dos_time(std::uint16_t time) {
    DosText result{};
    TextLine line = line_in(result.text, sizeof result.text - 1);
    put_two_digits(line, time >> 11);
    put_char(line, ':');
    put_two_digits(line, (time >> 5) & 0x3Fu);
    put_char(line, ':');
    put_two_digits(line, (time & 0x1Fu) * 2);
    *line.at = '\0';
    return result;
}

void put_file_line_end(TextLine& line, std::size_t name_length, std::uint32_t size, std::uint16_t date,
                       std::uint16_t time) {
    // name_length is unsigned, so without the test the difference would wrap for a name longer
    // than 12 bytes. A name of 8 bytes gets 4 spaces, one of 12 or more gets none.
    if (name_length < 12) put_spaces(line, static_cast<int>(12 - name_length));
    put_long_decimal(line, size, 8);
    put_literal(line, "byte  ");
    put_left_text(line, format_dos_date(date).text, 12);
    put_text(line, format_dos_time(time).text);
    put_line_end(line);
    put_line_end(line);
}

void put_text_line(TextLine& line, TextGuard guard, const char* label, const char* text) {
    put_text(line, label);
    put_outside_text(line, guard, text);
    put_line_end(line);
}

void put_memo_line(TextLine& line, TextGuard guard, const char* text) {
    put_char(line, '|');
    // The 28 columns are the inner width of the box whose top and bottom list_song_header writes
    // around the memo; change them together.
    put_left_outside_text(line, guard, text, 28);
    put_char(line, '|');
    put_line_end(line);
}

void put_number_line(TextLine& line, const char* label, int value) {
    put_text(line, label);
    put_decimal(line, value, 1);
    put_line_end(line);
}

void put_beat_line(TextLine& line, int numerator, int denominator) {
    put_literal(line, "BEAT        :");
    put_decimal(line, numerator, 1);
    put_char(line, '/');
    put_decimal(line, denominator, 1);
    put_line_end(line);
}

void put_key_line(TextLine& line, unsigned key) {
    put_literal(line, "KEY         :");
    put_bytes(line, key_name(key), 2);
    put_char(line, ' ');
    put_text(line, key_mode_name(key));
    put_line_end(line);
}

// A shift of 0 reads an entry's low four bits and 4 its high four, so an entry of 0x31 shows 2 in
// the first row and 4 in the second. The 13 columns of the label put the numbers under the "TONE
// NAME TBL" heading.
void put_tone_row(TextLine& line, const SongHeader& header, const char* label, int shift) {
    put_left_text(line, label, 13);
    for (std::size_t i = 0; i < tone_name_entry_count; ++i)
        put_decimal(line, static_cast<int>(tone_number(header, i, shift)), 3);
}

// The widths 15, 4, 3 and 4 set the values under RHYTHM NAME, NOTE, K# and GT in the heading that
// list_song_header writes.
void put_rhythm_line(TextLine& line, TextGuard guard, const RhythmEntry& rhythm, unsigned key) {
    char name[rhythm_name_width + 2];
    unsigned note = rhythm.raw[rhythm_note_offset];
    put_left_outside_text(line, guard, field_text(rhythm.raw, name), 15);
    put_left_text(line, note_name(note, key), 4);
    put_decimal(line, static_cast<int>(note), 3);
    put_decimal(line, static_cast<int>(rhythm.raw[rhythm_gate_offset]), 4);
    put_line_end(line);
}

// The index (at most two digits) and ":", a name whose every LF is a line
// end of two bytes, a line end; "  F0", three columns a byte, " F7", a line end.
static_assert(2 + 1 + 2 * user_exclusive_name_width + 2 + 4 + 3 * user_exclusive_data_size + 3 + 2 <= line_room);
void put_user_exclusive_lines(TextLine& line, TextGuard guard, const UserExclusiveEntry& entry, int index) {
    char name[user_exclusive_name_width + 2];
    put_decimal(line, index, 1);
    put_char(line, ':');
    put_outside_text(line, guard, field_text(entry.raw, name));
    put_line_end(line);
    put_literal(line, "  F0");
    const std::uint8_t* data = entry.raw + user_exclusive_data_offset;
    // The length counts a closing 0xF7 if there is one and is at least 1, even when 0xF7 is the
    // first byte, so data[length - 1] below can be read.
    std::size_t length = user_exclusive_shown_length(entry);
    for (std::size_t b = 0; b < length; ++b) {
        if (const char* marker = exclusive_marker_name(data[b])) {
            put_char(line, ' ');  // every marker's name has two letters
            put_bytes(line, marker, 2);
        } else {
            // Width 3 gives a space and two digits, the same three columns a marker takes above.
            put_hex_byte(line, data[b], 3);
        }
    }
    // Without a 0xF7 the whole data field was shown, and the end is added here; the room check
    // above counts three bytes for it.
    if (data[length - 1] != 0xF7) put_literal(line, " F7");
    put_line_end(line);
}

void write_file_line(OutStream& out, const std::string& name, const FindEntry& entry) {
    // The name may be of any length and hold any byte, so it goes out on its own.
    out_text(out, "\nFILE NAME :");
    out_outside_text(out, name.data(), name.size());
    // The line is taken only after the name has gone out, so that the padding, size and date
    // follow it in the stream.
    TextLine line = out_line(out);
    put_file_line_end(line, name.size(), entry.size, entry.date, entry.time);
    out_take(out, line);
}

// Flattened: each of its lines is written in its own code, the line kept a value.
[[gnu::flatten]] void list_song_header(OutStream& out, const SongHeader& header, const FindEntry& entry,
                      const ListingSwitches& switches) {
    write_file_line(out, entry.shown_name, entry);

    // Each line is taken in the stream on its own.
    char title[title_width + 2];
    // Each LF of the title is a line end of two bytes.
    static_assert(std::size("TITLE:") - 1 + 2 * title_width + 2 <= line_room);
    TextLine line = out_line(out);
    put_text_line(line, out.guard, "TITLE:", field_text(header.raw + song_title_offset, title));
    if (switches.measure_range) {
        // The title is still only in the line at this point; it has to be handed in before the
        // early return.
        out_take(out, line);
        return;
    }
    out_next_line(out, line);

    put_text(line, "\n+- MEMO ---------------------+\n");
    out_next_line(out, line);
    for (std::size_t memo_line = 0; memo_line < memo_line_count; ++memo_line) {
        char memo[memo_line_width + 2];
        put_memo_line(line, out.guard, field_text(song_memo_line(header, memo_line), memo));
        out_next_line(out, line);
    }
    put_text(line, "+----------------------------+\n\n");
    out_next_line(out, line);

    // Read once for two uses: the KEY line, and the spelling of the note names in the rhythm
    // table.
    unsigned key = song_byte(header, song_key_offset);
    char file_name[file_name_width + 2];
    put_number_line(line, "TIME BASE   :", time_base(header));
    out_next_line(out, line);
    put_number_line(line, "TEMPO       :", song_byte(header, song_tempo_offset));
    out_next_line(out, line);
    put_beat_line(line, song_byte(header, song_beat_numerator_offset),
                  song_byte(header, song_beat_denominator_offset));
    out_next_line(out, line);
    put_key_line(line, key);
    out_next_line(out, line);
    put_number_line(line, "PLAY BIAS   :", song_byte(header, song_play_bias_offset));
    out_next_line(out, line);
    // "TRUCK" and, in the track header, "RYTHM" are the format's own
    // spellings; listings are compared byte for byte, so they stay.
    put_number_line(line, "TRUCK       :", track_block_count(header));
    out_next_line(out, line);
    // file_name serves both file fields. That works because each text is copied into the line
    // before the next field_text call overwrites the buffer.
    put_text_line(line, out.guard, "CONTROL FILE:", field_text(header.raw + song_control_file_offset, file_name));
    out_next_line(out, line);
    put_text_line(line, out.guard, "GSD     FILE:", field_text(header.raw + song_gsd_file_offset, file_name));
    put_line_end(line);
    out_next_line(out, line);

    put_text(line, "TONE NAME TBL  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16\n");
    out_next_line(out, line);
    put_tone_row(line, header, switches.smpu_notation ? "MIDI OUT A" : "MPU", 0);
    put_line_end(line);
    out_next_line(out, line);
    put_tone_row(line, header, switches.smpu_notation ? "B" : "RS", 4);
    // put_tone_row leaves its line open, so the first LF here ends the second tone row and the
    // next one makes the blank line.
    put_text(line, "\n\nRHYTHM NAME    NOTE K#  GT\n");
    out_next_line(out, line);
    put_text(line, "--------------------------\n");
    out_next_line(out, line);
    for (std::size_t i = 0; i < rhythm_entry_count; ++i) {
        put_rhythm_line(line, out.guard, rhythm_entry(header, i), key);
        out_next_line(out, line);
    }
    // The loop has already handed in its last row, so this gives back an empty line before
    // list_user_exclusive takes one from the same stream.
    out_take(out, line);
    list_user_exclusive(out, header);
}

// Flattened: each of its lines is written in its own code, the line kept a value.
[[gnu::flatten]] void list_user_exclusive(OutStream& out, const SongHeader& header) {
    TextLine line = out_line(out);
    put_text(line, "\nUser Exclusive Data\n\n");
    for (std::size_t i = 0; i < user_exclusive_entry_count; ++i) {
        // Handing in at the top of the loop sends the heading first and gives every entry a fresh
        // line, whose full room the static_assert counts on. The last entry is left for out_take.
        out_next_line(out, line);
        put_user_exclusive_lines(line, out.guard, user_exclusive_entry(header, i), static_cast<int>(i));
    }
    out_take(out, line);
}

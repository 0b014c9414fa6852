#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "output/output.h"
#include "render/listing_switches.h"
#include "song/records.h"
#include "system/dir_search.h"
#include "text/text_line.h"

// The file line, the title and, without /M, the rest of the song header.
void list_song_header(OutStream& out, const SongHeader& header, const FindEntry& entry,
                      const ListingSwitches& switches);
// The file line: `name` as it is given, then the entry's size, date and time.
void write_file_line(OutStream& out, const std::string& name, const FindEntry& entry);
void list_user_exclusive(OutStream& out, const SongHeader& header);

struct DosText {
    char text[12];
};
DosText format_dos_date(std::uint16_t date);  // "%4i-%2.2i-%2.2i" of year, month and day
DosText format_dos_time(std::uint16_t time);  // "%2.2i:%2.2i:%2.2i" of hours, minutes and seconds

// The writers of the song header's lines. Each writes its line through
// `line` as the format beside it writes it, each LF as the line end; a line
// taken with line_room bytes holds any of them. A text of the song goes as
// `guard`, the stream's, says.

// The file line after the name: spaces up to 12 bytes of a name of
// `name_length` bytes, then "%8lubyte  %-12s%s\n\n" of the size, the date
// text and the time text.
void put_file_line_end(TextLine& line, std::size_t name_length, std::uint32_t size, std::uint16_t date,
                        std::uint16_t time);
// "<label>%s\n" of a cleaned text: "TITLE:%s\n", "CONTROL FILE:%s\n", "GSD     FILE:%s\n"
void put_text_line(TextLine& line, TextGuard guard, const char* label, const char* text);
// "|%-28s|\n" of a cleaned memo line
void put_memo_line(TextLine& line, TextGuard guard, const char* text);
// "<label>%i\n": "TIME BASE   :%i\n", "TEMPO       :%i\n", "PLAY BIAS   :%i\n", "TRUCK       :%i\n"
void put_number_line(TextLine& line, const char* label, int value);
// "BEAT        :%i/%i\n"
void put_beat_line(TextLine& line, int numerator, int denominator);
// "KEY         :%c%c %s\n" of the key's two-letter name and its mode
void put_key_line(TextLine& line, unsigned key);
// "%-13s" of the label, then "%3u" of each tone name table entry's four
// bits from `shift` on, plus 1; no line end
void put_tone_row(TextLine& line, const SongHeader& header, const char* label, int shift);
// "%-15s%-4s%3i%4i\n" of the cleaned name, the note's name in `key`, the
// note and the gate
void put_rhythm_line(TextLine& line, TextGuard guard, const RhythmEntry& rhythm, unsigned key);
// "%1i:%s\n  F0" of the index and the cleaned name, then "%3s" of a
// marker's name or "%3.2X" of any other byte, up to and with the first
// 0xF7, then "\n", or " F7\n" when no 0xF7 came
void put_user_exclusive_lines(TextLine& line, TextGuard guard, const UserExclusiveEntry& entry, int index);

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/line_layout.h"
#include "song/decoded_event.h"
#include "song/event_names.h"
#include "text/format_text.h"
#include "text/text_line.h"

// The listing's lines of a decoded event: its first line (number columns,
// separator, the event's text, line end), then under /D a line for each
// continuation record, or without /D the further rows of an exclusive's dump.

// How an event's text is shown: the channel in the S-MPU notation (/S); an
// exclusive's first dump row after its values (the listing without /D); a
// comment's text as the stream guards it.
struct TextStyle {
    bool smpu_notation = false;
    bool dump_row = true;
    TextGuard guard = TextGuard::none;
};

// The longest texts of a first line: an exclusive's values and its first
// dump row, and a comment of 22 bytes in which each LF is a line end of two.
constexpr std::size_t exclusive_text_room = 8 + 3 + 4 + 4 + 2 + 16 * 3 - 1;
constexpr std::size_t comment_text_room = 2 * (comment_text_size - 2);
constexpr std::size_t event_text_room =
    exclusive_text_room > comment_text_room ? exclusive_text_room : comment_text_room;
// A first line holds its columns and separator, the text and the /D line
// end with its offset.
static_assert(4 + 6 + 1 + event_text_room + 1 + 4 + 3 * 3 + 8 + 1 + 2 <= line_room);

// Writes the rows of an exclusive's dump from `at` on: each row two spaces,
// then up to 16 cells three columns apart, each a marker's two letters or
// the byte's hexadecimal digits, up to and with the 0xF7 that ends the data,
// then spaces to the row's full width. True when the row ended the data.
constexpr std::size_t dump_row_cells = 16;
bool put_dump_row(TextLine& line, const std::uint8_t* data, std::size_t& at);

// "%-8s": a name of the tables, at most 8 bytes.
[[gnu::always_inline]] inline void put_event_name(TextLine& line, const char* name) {
    std::size_t length = std::strlen(name);
    put_bytes(line, name, length);
    put_spaces(line, 8 - static_cast<int>(length));
}

// The text of the kinds other than a note, kept out of line: it takes the
// line as a value and returns where it stopped.
char* put_other_event_text(TextLine line, const DecodedEvent& event, TextStyle style);

// "%-4s%3i %s%4i%c%3i": a note's name, number, step, gate, tie mark, velocity.
[[gnu::always_inline]] inline void put_note_text(TextLine& line, const DecodedEvent& event) {
    const NoteFields& note = *event.note;
    put_bytes(line, event.sounds ? event.name : "    ", 4);
    put_decimal(line, note.key, 3);
    put_char(line, ' ');
    put_bytes(line, step_text(note.step).text, 3);
    put_decimal(line, note.gate, 4);
    put_char(line, event.tied ? '*' : ' ');
    put_decimal(line, note.velocity, 3);
}

// "------%5u -------" with a measure's step total, or "========%3u ======="
// with the measure that a same-measure record shows.
[[gnu::always_inline]] inline void put_measure_close_text(TextLine& line, const DecodedEvent& event) {
    if (event.kind == EventKind::measure_end) {
        put_literal(line, "------");
        put_decimal(line, event.total, 5);
        put_literal(line, " -------");
    } else {
        put_literal(line, "========");
        put_decimal(line, event.shown_measure, 3);
        put_literal(line, " =======");
    }
}

// The event's text on its first line, from the column after the separator.
[[gnu::always_inline]] inline void put_event_text(TextLine& line, const DecodedEvent& event, TextStyle style) {
    if (event.kind == EventKind::note)
        put_note_text(line, event);
    else
        line.at = put_other_event_text(line, event, style);
}

// The lines of an event but a note or a measure's close.
void render_event(TrackListing& listing, const DecodedEvent& event);

// The line of a note. A song's events are mostly notes: theirs is a call of
// its own, inlined in the walk, so that the event stays a value.
[[gnu::always_inline]] inline void render_note(TrackListing& listing, const DecodedEvent& event) {
    TextLine line = out_line(listing.out);
    put_columns(line, event.columns, ':');
    put_note_text(line, event);
    put_record_line_end(line, listing, event.columns, false, event.record);
    out_take(listing.out, line);
}

// The line of a measure's close, inlined as a note's; a measure end's step
// column stays blank.
[[gnu::always_inline]] inline void render_measure_close(TrackListing& listing, const DecodedEvent& event) {
    Columns columns = event.columns;
    if (event.kind == EventKind::measure_end) columns.show_step = false;
    TextLine line = out_line(listing.out);
    put_columns(line, columns, ':');
    put_measure_close_text(line, event);
    put_record_line_end(line, listing, columns, false, event.record);
    out_take(listing.out, line);
}

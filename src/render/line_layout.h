#pragma once

#include <cstddef>
#include <cstdint>

#include "output/output.h"
#include "render/listing_switches.h"
#include "song/decoded_event.h"
#include "song/event_record.h"
#include "song/records.h"
#include "text/format_text.h"
#include "text/text_line.h"

// The frame of every line of a track's events: the measure column, the step
// column and the separator, the line's text, then the line end, which under
// /D carries the record's bytes and offset. The text renderer takes its line
// from the stream, writes the columns with put_columns and its text through
// the TextLine with the field writers, and hands it back with end_event_line
// (or end_comment_line), which writes the line end and takes the line into
// the stream. The line has line_room bytes of room from its first column.

// The listing of one track: where its lines go, the switches they follow,
// and the body whose offsets the /D column shows.
struct TrackListing {
    OutStream& out;
    const ListingSwitches& switches;
    const std::uint8_t* body_start = nullptr;
};

// "%4i" of the measure number while show_measure is set, else four spaces.
[[gnu::always_inline]] inline void put_measure_column(TextLine& line, const Columns& columns) {
    if (columns.show_measure)
        put_decimal(line, columns.measure_number, 4);
    else
        put_literal(line, "    ");
}

// The measure column, the step column ("%5i " of the step number while
// show_step is set, else six spaces) and the separator.
[[gnu::always_inline]] inline void put_columns(TextLine& line, const Columns& columns, char separator) {
    put_measure_column(line, columns);
    if (columns.show_step) {
        put_decimal(line, columns.step_number, 5);
        put_char(line, ' ');
    } else {
        put_literal(line, "      ");
    }
    put_char(line, separator);
}

// A line taken in the stream with `indent` spaces written, for the lines
// that continue an event's first line.
TextLine begin_indented_line(TrackListing& listing, int indent);
// Without /D a space (none on a comment line) and the line end; with /D the
// record's bytes as "%4.2X%3.2X%3.2X%3.2X", while show_measure is set its
// offset in the track block as "%8.4X", then a space and the line end.
[[gnu::always_inline]] inline void put_record_line_end(TextLine& line, const TrackListing& listing,
                                                       const Columns& columns, bool comment,
                                                       const EventRecord* record) {
    if (!comment) put_char(line, ' ');
    if (listing.switches.hex_column) {
        put_hex_byte(line, record->code, 4);
        put_hex_byte(line, record->step, 3);
        put_hex_byte(line, record->byte2, 3);
        put_hex_byte(line, record->byte3, 3);
        if (columns.show_measure) put_hex_word(line, record_offset(record, listing.body_start), 8);
        put_char(line, ' ');
    }
    put_line_end(line);
}

// Each writes the line end for `record` and takes the line into the stream.
[[gnu::always_inline]] inline void end_event_line(TrackListing& listing, TextLine line, const Columns& columns,
                                                  const EventRecord* record) {
    put_record_line_end(line, listing, columns, false, record);
    out_take(listing.out, line);
}
[[gnu::always_inline]] inline void end_comment_line(TrackListing& listing, TextLine line, const Columns& columns,
                                                    const EventRecord* record) {
    put_record_line_end(line, listing, columns, true, record);
    out_take(listing.out, line);
}
// The line end alone, no space or byte column, and the line taken.
void end_plain_line(TrackListing& listing, TextLine line);

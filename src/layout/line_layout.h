#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/format_text.h"
#include "platform/output.h"
#include "platform/text_line.h"
#include "rcp/event_record.h"
#include "rcp/options.h"
#include "rcp/records.h"

// The frame of every line of a track's events: the measure column, the step
// column and the separator, the line's text, then the line end, which under
// /D carries the record's bytes and offset. The text renderer takes its line with
// begin_event_line (or begin_comment_line), writes its text through the
// TextLine with the field writers, and hands it back with end_event_line (or
// end_comment_line), which writes the line end and takes the line into the
// stream. The line has line_room bytes of room from its first column.

// What the number columns of the next line show, and the channel and key in force.
struct ListingState {
    std::int16_t measure_number = 1;
    std::int16_t step_number = 1;
    bool show_measure = true;
    bool show_step = true;
    std::uint16_t current_channel = 0;
    std::uint16_t current_key = 0;
    const std::uint8_t* body_start = nullptr;
};

// The listing of one track: where its lines go, the switches they follow,
// and the state in force at the line being written.
struct TrackListing {
    OutStream& out;
    const Options& options;
    ListingState state{};
};

// "%4i" of the measure number while show_measure is set, else four spaces.
[[gnu::always_inline]] inline void put_measure_column(TextLine& line, const ListingState& state) {
    if (state.show_measure)
        put_decimal(line, state.measure_number, 4);
    else
        put_literal(line, "    ");
}

// The measure column, the step column ("%5i " of the step number while
// show_step is set, else six spaces) and the separator.
[[gnu::always_inline]] inline void put_columns(TextLine& line, const ListingState& state, char separator) {
    put_measure_column(line, state);
    if (state.show_step) {
        put_decimal(line, state.step_number, 5);
        put_char(line, ' ');
    } else {
        put_literal(line, "      ");
    }
    put_char(line, separator);
}

// A line taken in the stream with the columns and ":" written: the text
// goes at `at`. Inlined where a line is written, so that it stays a value.
[[gnu::always_inline]] inline TextLine begin_event_line(TrackListing& listing) {
    TextLine line = out_line(listing.out);
    put_columns(line, listing.state, ':');
    return line;
}
// The same with ";", for a comment.
[[gnu::always_inline]] inline TextLine begin_comment_line(TrackListing& listing) {
    TextLine line = out_line(listing.out);
    put_columns(line, listing.state, ';');
    return line;
}
// A line taken in the stream with `indent` spaces written, for the lines
// that continue an event's first line.
TextLine begin_indented_line(TrackListing& listing, int indent);
// Without /D a space (none on a comment line) and the line end; with /D the
// record's bytes as "%4.2X%3.2X%3.2X%3.2X", while show_measure is set its
// offset in the track block as "%8.4X", then a space and the line end.
// The offset follows `state`, the state in force at the line.
[[gnu::always_inline]] inline void put_record_line_end(TextLine& line, const Options& options,
                                                       const ListingState& state, bool comment,
                                                       const EventRecord* record) {
    if (!comment) put_char(line, ' ');
    if (options.hex_column) {
        put_hex_byte(line, record->code, 4);
        put_hex_byte(line, record->step, 3);
        put_hex_byte(line, record->byte2, 3);
        put_hex_byte(line, record->byte3, 3);
        if (state.show_measure) put_hex_word(line, record_offset(record, state.body_start), 8);
        put_char(line, ' ');
    }
    put_line_end(line);
}
[[gnu::always_inline]] inline void put_record_line_end(TextLine& line, const TrackListing& listing, bool comment,
                                                       const EventRecord* record) {
    put_record_line_end(line, listing.options, listing.state, comment, record);
}

// Each writes the line end for `record` and takes the line into the stream.
[[gnu::always_inline]] inline void end_event_line(TrackListing& listing, TextLine line, const EventRecord* record) {
    put_record_line_end(line, listing, false, record);
    out_take(listing.out, line);
}
[[gnu::always_inline]] inline void end_comment_line(TrackListing& listing, TextLine line, const EventRecord* record) {
    put_record_line_end(line, listing, true, record);
    out_take(listing.out, line);
}
// The line end alone, no space or byte column, and the line taken.
void end_plain_line(TrackListing& listing, TextLine line);

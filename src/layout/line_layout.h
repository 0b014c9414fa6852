#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/output.h"
#include "platform/text_line.h"
#include "rcp/event_record.h"
#include "rcp/options.h"

// The frame of every line of a track's events: the measure column, the step
// column and the separator, the line's text, then the line end, which under
// /D carries the record's bytes and offset. A decoder takes its line with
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
// and the column state.
struct TrackListing {
    OutStream& out;
    const Options& options;
    ListingState state{};
};

// A line taken in the stream with the measure column ("%4i" of the measure
// number), the step column ("%5i " of the step number) and ":" written, each
// column blank (4 and 6 spaces) while its flag is clear: the text goes at `at`.
TextLine begin_event_line(TrackListing& listing);
// The same with ";", for a comment.
TextLine begin_comment_line(TrackListing& listing);
// A line taken in the stream with `indent` spaces written, for the lines
// that continue an event's first line.
TextLine begin_indented_line(TrackListing& listing, int indent);
// Each writes the line end for `record` and takes the line into the stream:
// without /D a space (none on a comment line) and the line end; with /D the
// record's bytes as "%4.2X%3.2X%3.2X%3.2X", while show_measure is set its
// offset in the track block as "%8.4X", then a space and the line end.
void end_event_line(TrackListing& listing, TextLine line, const EventRecord* record);
void end_comment_line(TrackListing& listing, TextLine line, const EventRecord* record);
// The line end alone, no space or byte column, and the line taken.
void end_plain_line(TrackListing& listing, TextLine line);

void after_event_line(TrackListing& listing, std::uint16_t step);
// The line that closes a measure, with the measure's step total.
void write_measure_end_line(TrackListing& listing, const EventRecord* record, std::uint16_t total);
void write_same_measure_line(TrackListing& listing, const EventRecord* record);

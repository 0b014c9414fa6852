#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/output.h"
#include "rcp/event_record.h"
#include "rcp/options.h"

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

constexpr std::size_t line_buffer_size = 320;

// The listing of one track: where its lines go, the switches they follow,
// the column state, and the buffer in which an event line's text is built.
struct TrackListing {
    OutStream& out;
    const Options& options;
    ListingState state{};
    char line_buffer[line_buffer_size]{};
};

// Formats into the line buffer; the text is cut to fit with its terminator.
void format_line(TrackListing& listing, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

void write_line_prefix(TrackListing& listing, bool comment);
void write_line_end(TrackListing& listing, bool comment, const EventRecord* record);
// An event line built in place: begin_event_line writes the number columns
// and returns where the text goes, with room for line_buffer_size bytes;
// end_event_line takes the text up to `text_end` and adds the line end. The
// text must hold no LF: only lines made of the program's own names and
// numbers are built this way.
char* begin_event_line(TrackListing& listing);
void end_event_line(TrackListing& listing, char* text_end, const EventRecord* record);
void after_event_line(TrackListing& listing, std::uint16_t step);
void write_newline(OutStream& out);
void write_dashes(OutStream& out, std::int16_t count);
void write_spaces(OutStream& out, std::int16_t count);
// The line that closes a measure, with the measure's step total.
void write_measure_end_line(TrackListing& listing, const EventRecord* record, std::uint16_t total);
void write_same_measure_line(TrackListing& listing, const EventRecord* record);

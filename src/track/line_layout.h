#pragma once

#include <cstddef>
#include <cstdint>

#include "events/event_record.h"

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

extern ListingState listing_state;

constexpr std::size_t line_buffer_size = 320;
extern char line_buffer[line_buffer_size];

// Formats into line_buffer; the text is cut to fit with its terminator.
void format_line(const char* format, ...) __attribute__((format(printf, 1, 2)));

void write_line_prefix(bool comment);
void write_line_end(bool comment, const EventRecord* record);
void write_event_line(const EventRecord* record);
void after_event_line(std::uint16_t step);
void write_newline();
void write_dashes(std::int16_t count);
void write_spaces(std::int16_t count);
void write_measure_end_line(const EventRecord* record);
void write_same_measure_line(const EventRecord* record);

#pragma once

#include <cstddef>

#include "events/event_record.h"

// Each decoder writes the line(s) of one record; none reads at or past `end`.
void decode_note(const EventRecord* record, const EventRecord* end);
void decode_control(const EventRecord* record);
void write_controller_line(const EventRecord* record);
void write_named_event_line(const EventRecord* record);
// Both return the bytes consumed: 4 for the record, 4 per 0xF7 continuation record.
std::size_t decode_comment(const EventRecord* record, const EventRecord* end);
std::size_t decode_exclusive(const EventRecord* record, const EventRecord* end);

// The number of 0xF7 continuation records directly after `record`, before `end`.
std::size_t chain_length(const EventRecord* record, const EventRecord* end);
// Under /D: one line of 30 spaces and the raw bytes per continuation record.
void write_continuation_lines(const EventRecord* record, std::size_t chain);

// Whether the note at `record` is struck again while it still sounds.
bool note_is_tied(const EventRecord* record, const EventRecord* end);

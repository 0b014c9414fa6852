#pragma once

#include <cstddef>

#include "layout/line_layout.h"
#include "rcp/event_record.h"

// The number of 0xF7 continuation records directly after `record`, before `end`.
std::size_t chain_length(const EventRecord* record, const EventRecord* end);
// The lines after an event's first one begin with this many spaces.
constexpr int continuation_indent = 30;

// Under /D: one line of 30 spaces and the raw bytes per continuation record.
void write_continuation_lines(TrackListing& listing, const EventRecord* record, std::size_t chain);

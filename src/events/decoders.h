#pragma once

#include <cstddef>

#include "events/tie_index.h"
#include "layout/line_layout.h"
#include "rcp/event_record.h"

// Each decoder writes the line(s) of one record; none reads at or past `end`.
void decode_note(TrackListing& listing, TieIndex& ties, const EventRecord* record,
                 const EventRecord* end);
void decode_control(TrackListing& listing, const EventRecord* record);
// Both return the bytes consumed: 4 for the record, 4 per 0xF7 continuation record.
std::size_t decode_comment(TrackListing& listing, const EventRecord* record, const EventRecord* end);
std::size_t decode_exclusive(TrackListing& listing, const EventRecord* record, const EventRecord* end);

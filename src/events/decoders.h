#pragma once

#include <cstddef>
#include <cstdint>

#include "events/tie_index.h"
#include "layout/line_layout.h"
#include "rcp/event_record.h"

// Each decoder writes the line(s) of one record; none reads at or past `end`.
// True when the note is tied, as its line shows.
bool decode_note(TrackListing& listing, TieIndex& ties, const EventRecord* record,
                 const EventRecord* end);
void decode_control(TrackListing& listing, const EventRecord* record);
// Both return the bytes consumed: 4 for the record, 4 per 0xF7 continuation record.
std::size_t decode_comment(TrackListing& listing, const EventRecord* record, const EventRecord* end);
std::size_t decode_exclusive(TrackListing& listing, const EventRecord* record, const EventRecord* end);

// 319 message bytes at most, and the 0xF7 that always follows them.
constexpr std::size_t exclusive_data_size = 320;
// Gathers the message bytes of the `chain` continuation records after an
// exclusive record into a fill of 0xF7, up to the first 0xF7 among them, so
// that the data always ends with one. Returns the bytes up to and with that
// 0xF7.
std::size_t gather_exclusive_data(const EventRecord* record, std::size_t chain,
                                  std::uint8_t (&data)[exclusive_data_size]);

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/output.h"
#include "rcp/event_record.h"

// One event of the walk, as the `event` object of --json shows it.
struct ListedEvent {
    int track = 0;  // the block position
    std::int16_t measure = 0;  // the walk's measure and step numbers at the event
    std::int16_t step = 0;
    std::uint32_t tick = 0;  // the steps of the counted records before it
    const std::uint8_t* body_start = nullptr;
    // The event's first record and the records of its chain; no record for
    // the end of a body that has no end record.
    const EventRecord* record = nullptr;
    std::size_t records = 0;
    std::uint16_t key = 0;  // the key in force, for a note's name
    bool tied = false;       // a note's tie mark
    std::uint16_t total = 0;  // a measure end's step total
    // The event's first line as the listing shows it without /D, in code
    // page 932, from after its ":" or ";" on, trailing spaces left out.
    std::string_view text;
};

void write_event_object(OutStream& out, const ListedEvent& event);

// The text of a line rendered into a scratch stream: after the first ":" or
// ";" (the number columns hold neither), up to the line end, trailing spaces
// left out.
std::string_view event_line_text(std::string_view rendered);

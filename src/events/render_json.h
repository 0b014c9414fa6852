#pragma once

#include "events/decoded_event.h"
#include "platform/output.h"

// The `event` objects of --json, one a line, for the events of one track.
struct JsonEvents {
    OutStream& out;
    int track_number;  // 1-based, as the listing numbers the tracks
};

// The event's object: where it stands, its bytes, its kind, the text of its
// first listing line (as without /D and /S, from after the separator,
// trailing spaces left out) and the fields of its kind.
void render_event(JsonEvents& json, const DecodedEvent& event);
inline void render_note(JsonEvents& json, const DecodedEvent& event) { render_event(json, event); }

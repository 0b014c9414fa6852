/*
 * Writes a note's line into the listing and returns the same tie answer that its mark shows,
 * asking the tie index first and handing the step to after_event_line once the line is ended.
 */
#include "events/decoders.h"
#include "events/event_names.h"
#include "platform/format_text.h"
#include "rcp/note_names.h"

bool decode_note(TrackListing& listing, TieIndex& ties, const EventRecord* record,
                 const EventRecord* end) {
    bool tied = indexed_note_is_tied(ties, record, end);
    StepText step = step_text(record->step);
    // A gate or velocity of 0 blanks the name, while the note number is still printed.
    const char* name = record->byte2 != 0 && record->byte3 != 0
                           ? note_name(record->code, listing.state.current_key)
                           : "    ";
    // The note line "%-4s%3i %s%4i%c%3i": name, number, step, gate, tie mark, velocity.
    TextLine line = begin_event_line(listing);
    put_bytes(line, name, 4);
    put_decimal(line, record->code, 3);
    put_char(line, ' ');
    put_bytes(line, step.text, 3);
    put_decimal(line, record->byte2, 4);
    put_char(line, tied ? '*' : ' ');
    put_decimal(line, record->byte3, 3);
    end_event_line(listing, line, record);
    after_event_line(listing, record->step);
    return tied;
}

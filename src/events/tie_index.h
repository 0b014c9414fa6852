#pragma once

#include "events/event_record.h"

// The tie look-ahead of every note of one body, answered without scanning:
// for each note, the next record that would end the scan (0xFC or an end
// record), the next sounding note of the same number, and running sums of the
// steps that the scan counts. The answers equal those of note_is_tied.
void prepare_tie_index(const EventRecord* first, const EventRecord* end);
void clear_tie_index();
// The tie of the note at `record`; falls back to the scan when the index
// was prepared for another body.
bool indexed_note_is_tied(const EventRecord* record, const EventRecord* end);

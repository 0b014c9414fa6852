#include <cstring>

#include "events/decoders.h"
#include "events/tie_index.h"
#include "platform/format_text.h"
#include "rcp/note_names.h"
#include "track/line_layout.h"

bool note_is_tied(const EventRecord* record, const EventRecord* end) {
    unsigned step = record->step;
    unsigned gate = record->byte2;
    if (gate == 0 || record->byte3 == 0 || step >= gate) return false;
    unsigned elapsed = step;
    for (const EventRecord* next = record + 1; next < end && next->code < code_end; ++next) {
        if (next->code == code_same_measure) return false;
        if (next->code > 0xF4) continue;
        if (next->code == record->code && next->byte2 != 0 && next->byte3 != 0) return true;
        elapsed += next->step;
        if (elapsed >= gate) return false;
    }
    return false;
}

void decode_note(const EventRecord* record, const EventRecord* end) {
    bool tied = indexed_note_is_tied(record, end);
    StepText step = step_text(record->step);
    const char* name = record->byte2 != 0 && record->byte3 != 0
                           ? note_name(record->code, listing_state.current_key)
                           : "    ";
    // The note line "%-4s%3i %s%4i%c%3i": name, number, step, gate, tie mark, velocity.
    char* at = line_buffer;
    std::memcpy(at, name, 4);
    at = put_decimal(at + 4, record->code, 3);
    *at++ = ' ';
    std::memcpy(at, step.text, 3);
    at = put_decimal(at + 3, record->byte2, 4);
    *at++ = tied ? '*' : ' ';
    at = put_decimal(at, record->byte3, 3);
    *at = '\0';
    write_event_line(record);
    after_event_line(record->step);
}

#include "events/decoders.h"
#include "track/line_layout.h"

std::size_t chain_length(const EventRecord* record, const EventRecord* end) {
    const EventRecord* next = record + 1;
    while (next < end && next->code == code_continuation) ++next;
    return static_cast<std::size_t>(next - record - 1);
}

void write_continuation_lines(const EventRecord* record, std::size_t chain) {
    listing_state.show_measure = false;
    for (std::size_t i = 1; i <= chain; ++i) {
        write_spaces(30);
        write_line_end(false, record + i);
    }
}


/*
 * Counts the continuation records that follow an event and prints each on its own line, the count
 * bounding that loop.
 */
#include "events/continuation_chain.h"

std::size_t chain_length(const EventRecord* record, const EventRecord* end) {
    const EventRecord* next = record + 1;
    while (next < end && next->code == code_continuation) ++next;
    // `next` stopped at record + 3 gives 2.
    return static_cast<std::size_t>(next - record - 1);
}

void write_continuation_lines(TrackListing& listing, const EventRecord* record, std::size_t chain) {
    listing.state.show_measure = false;
    for (std::size_t i = 1; i <= chain; ++i)
        end_event_line(listing, begin_indented_line(listing, continuation_indent), record + i);
}

#include "layout/line_layout.h"

#include "platform/format_text.h"
#include "rcp/records.h"

TextLine begin_indented_line(TrackListing& listing, int indent) {
    TextLine line = out_line(listing.out);
    put_spaces(line, indent);
    return line;
}

void end_plain_line(TrackListing& listing, TextLine line) {
    put_line_end(line);
    out_take(listing.out, line);
}

void after_event_line(TrackListing& listing, std::uint16_t step) {
    ListingState& state = listing.state;
    state.show_measure = false;
    if (step != 0) {
        state.show_step = true;
        ++state.step_number;
    } else {
        state.show_step = false;
    }
}

void write_measure_end_line(TrackListing& listing, const EventRecord* record, std::uint16_t total) {
    // The measure column, then "      :------%5u -------": the step column stays blank.
    TextLine line = out_line(listing.out);
    put_measure_column(line, listing.state);
    put_literal(line, "      :------");
    put_decimal(line, static_cast<int>(total), 5);
    put_literal(line, " -------");
    end_event_line(listing, line, record);
}

void write_same_measure_line(TrackListing& listing, const EventRecord* record) {
    unsigned value = ((record->byte2 & 0x03u) << 8 | record->step) + 1;
    // "========%3u ======="
    TextLine line = begin_event_line(listing);
    put_literal(line, "========");
    put_decimal(line, static_cast<int>(value), 3);
    put_literal(line, " =======");
    end_event_line(listing, line, record);
}

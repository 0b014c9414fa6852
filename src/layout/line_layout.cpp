#include "layout/line_layout.h"

#include "platform/format_text.h"
#include "rcp/records.h"

namespace {

// "%4i" while show_measure is set, else blank.
void put_measure_column(TextLine& line, const ListingState& state) {
    if (state.show_measure)
        put_decimal(line, state.measure_number, 4);
    else
        put_literal(line, "    ");
}

// Inlined in each line's beginning: every event line starts with it.
[[gnu::always_inline]] inline void put_columns(TextLine& line, const ListingState& state, char separator) {
    put_measure_column(line, state);
    if (state.show_step) {
        put_decimal(line, state.step_number, 5);
        put_char(line, ' ');
    } else {
        put_literal(line, "      ");
    }
    put_char(line, separator);
}

[[gnu::always_inline]] inline void put_end(TextLine& line, const TrackListing& listing, bool comment,
                                           const EventRecord* record) {
    const ListingState& state = listing.state;
    if (!comment) put_char(line, ' ');
    if (listing.options.hex_column) {
        put_hex_byte(line, record->code, 4);
        put_hex_byte(line, record->step, 3);
        put_hex_byte(line, record->byte2, 3);
        put_hex_byte(line, record->byte3, 3);
        if (state.show_measure) {
            // The offset counts from the track block's first byte, where its header begins.
            auto position = reinterpret_cast<const std::uint8_t*>(record);
            put_hex_word(line, static_cast<unsigned>(position - state.body_start + track_header_size), 8);
        }
        put_char(line, ' ');
    }
    put_line_end(line);
}

}  // namespace

TextLine begin_event_line(TrackListing& listing) {
    TextLine line = out_line(listing.out);
    put_columns(line, listing.state, ':');
    return line;
}

TextLine begin_comment_line(TrackListing& listing) {
    TextLine line = out_line(listing.out);
    put_columns(line, listing.state, ';');
    return line;
}

TextLine begin_indented_line(TrackListing& listing, int indent) {
    TextLine line = out_line(listing.out);
    put_spaces(line, indent);
    return line;
}

void end_event_line(TrackListing& listing, TextLine line, const EventRecord* record) {
    put_end(line, listing, false, record);
    out_take(listing.out, line);
}

void end_comment_line(TrackListing& listing, TextLine line, const EventRecord* record) {
    put_end(line, listing, true, record);
    out_take(listing.out, line);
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

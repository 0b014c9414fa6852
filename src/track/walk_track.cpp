#include "track/walk_track.h"

#include "driver/driver.h"
#include "driver/options.h"
#include "events/decoders.h"
#include "events/tie_index.h"
#include "platform/output.h"
#include "track/line_layout.h"
#include "track/track_header.h"

namespace {

void begin_next_measure() {
    ++listing_state.measure_number;
    listing_state.step_number = 1;
    listing_state.show_step = true;
    listing_state.show_measure = true;
}

bool past_upper_bound() {
    return options.measure_from != 0 && listing_state.measure_number > options.measure_to;
}

void walk_records(int block_position, const std::uint8_t* body, std::uint16_t length) {
    listing_state = ListingState{};
    listing_state.current_channel = track_byte(track_header, track_channel_offset);
    listing_state.current_key = song_byte(song_header, song_key_offset);
    listing_state.body_start = body;
    bool compact_header_written = false;

    const EventRecord* end = body_end(body, length);
    const EventRecord* position = body_records(body);
    while (position < end && position->code < code_end) {
        const EventRecord* record = position;
        bool skipped = options.measure_from > listing_state.measure_number;
        if (past_upper_bound()) return;
        if (options.measure_from <= listing_state.measure_number && options.measure_range &&
            !compact_header_written) {
            write_compact_track_header(block_position);
            compact_header_written = true;
        }
        switch (record->code) {
            case code_measure_end:
                if (!skipped) write_measure_end_line(record);
                begin_next_measure();
                ++position;
                continue;
            case code_same_measure:
                if (!skipped) write_same_measure_line(record);
                begin_next_measure();
                ++position;
                continue;
            default:
                break;
        }
        if (record->code == code_channel)
            listing_state.current_channel = record->byte2 == 0 ? 255 : record->byte2 - 1;
        if (skipped) {
            ++position;
        } else if (record->code == code_comment) {
            position += decode_comment(record, end) / sizeof(EventRecord);
            listing_state.show_step = false;
            listing_state.show_measure = false;
        } else if (record->code == code_exclusive) {
            position += decode_exclusive(record, end) / sizeof(EventRecord);
            after_event_line(record->step);
        } else if (record->code < 0x80) {
            decode_note(record, end);
            ++position;
        } else {
            decode_control(record);
            ++position;
        }
    }
    if (past_upper_bound()) return;
    write_spaces(10);
    out_text(listing_out, ";***  Truck End  ***");
    if (position < end) {
        write_line_end(false, position);
    } else {
        // No end record to show: the line carries no byte column, with or without /D.
        out_text(listing_out, " \n");
    }
}

}  // namespace

void walk_track(int block_position, const std::uint8_t* body, std::uint16_t length) {
    prepare_tie_index(body_records(body), body_end(body, length));
    walk_records(block_position, body, length);
    // The body is freed after the walk; an index left behind could match a later one.
    clear_tie_index();
}

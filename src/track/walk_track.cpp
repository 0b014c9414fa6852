#include "track/walk_track.h"

#include "events/decoders.h"
#include "events/event_object.h"
#include "events/tie_index.h"
#include "layout/line_layout.h"
#include "platform/text_line.h"
#include "track/track_header.h"
#include "track/track_object.h"

namespace {

void begin_next_measure(ListingState& state) {
    ++state.measure_number;
    state.step_number = 1;
    state.show_step = true;
    state.show_measure = true;
}

bool past_upper_bound(const TrackListing& listing) {
    return listing.options.measure_from != 0 &&
           listing.state.measure_number > listing.options.measure_to;
}

// Under --json the walk keeps the event it is at: the columns' numbers
// before its line moves them, and its place in ticks.
void begin_listed_event(const TrackListing& listing, const LoadedTrack& track, const EventRecord* record,
                        std::uint32_t tick, ListedEvent& event) {
    event = ListedEvent{};
    event.track = track.block_position;
    event.measure = listing.state.measure_number;
    event.step = listing.state.step_number;
    event.tick = tick;
    event.body_start = track.body;
    event.record = record;
    event.key = listing.state.current_key;
}

// The event's lines were rendered into the stream in memory: its first line
// becomes the object's text, and the stream is emptied for the next.
void write_listed_event(TrackListing& listing, ListedEvent& event, const EventRecord* next) {
    event.records = static_cast<std::size_t>(next - event.record);
    event.text = event_line_text({listing.out.buffer.get(), listing.out.used});
    write_event_object(*listing.json, event);
    out_clear(listing.out);
}

void write_end_line(TrackListing& listing, const EventRecord* position, const EventRecord* end) {
    // Ten spaces, then ";***  Truck End  ***" in the separator's column.
    TextLine line = begin_indented_line(listing, 10);
    put_literal(line, ";***  Truck End  ***");
    if (position < end) {
        end_event_line(listing, line, position);
    } else {
        // No end record to show: the line carries no byte column, with or without /D.
        put_char(line, ' ');
        end_plain_line(listing, line);
    }
}

void walk_records(TrackListing& listing, TieIndex& ties, const LoadedTrack& track) {
    const Options& options = listing.options;
    ListingState& state = listing.state;
    state = ListingState{};
    state.current_channel = track_byte(track.header, track_channel_offset);
    state.current_key = track.song_key;
    state.body_start = track.body;
    bool compact_header_written = false;
    // What the measure range makes of a measure is settled at its first record.
    bool measure_begins = true;
    bool skipped = false;
    const bool json = listing.json != nullptr;
    ListedEvent event;
    std::uint32_t tick = 0;

    const EventRecord* end = body_end(track.body, track.length);
    const EventRecord* position = body_records(track.body);
    while (position < end && position->code < code_end) {
        const EventRecord* record = position;
        if (measure_begins) {
            measure_begins = false;
            skipped = options.measure_from > state.measure_number;
            if (past_upper_bound(listing)) return;
            if (!skipped && options.measure_range && !compact_header_written) {
                if (json)
                    write_track_object(*listing.json, track.header, track.block_position);
                else
                    write_compact_track_header(listing.out, options, track.header, track.block_position,
                                               state.current_channel);
                compact_header_written = true;
            }
        }
        if (json) {
            begin_listed_event(listing, track, record, tick, event);
            // Only the records that a measure's step total counts move the tick.
            if (counts_step_time(record->code)) tick += record->step;
        }
        if (record->code == code_measure_end || record->code == code_same_measure) {
            if (!skipped && record->code == code_measure_end) {
                event.total = measure_total(track.measures, state.measure_number);
                write_measure_end_line(listing, record, event.total);
            } else if (!skipped) {
                write_same_measure_line(listing, record);
            }
            begin_next_measure(state);
            measure_begins = true;
            ++position;
            if (json && !skipped) write_listed_event(listing, event, position);
            continue;
        }
        // The channel in force is followed through skipped measures too, for
        // the compact header where the range begins.
        if (record->code == code_channel)
            state.current_channel = record->byte2 == 0 ? 255 : record->byte2 - 1;
        if (skipped) {
            ++position;
            continue;
        }
        if (record->code == code_comment) {
            position += decode_comment(listing, record, end) / sizeof(EventRecord);
            state.show_step = false;
            state.show_measure = false;
        } else if (record->code == code_exclusive) {
            position += decode_exclusive(listing, record, end) / sizeof(EventRecord);
            after_event_line(listing, record->step);
        } else if (record->code < 0x80) {
            event.tied = decode_note(listing, ties, record, end);
            ++position;
        } else {
            decode_control(listing, record);
            ++position;
        }
        if (json) write_listed_event(listing, event, position);
    }
    if (past_upper_bound(listing)) return;
    // A range that begins after the track's last measure lists its end line
    // alone; its event still follows its track's object. The text listing
    // has no compact header there.
    if (json && options.measure_range && !compact_header_written)
        write_track_object(*listing.json, track.header, track.block_position);
    if (json) begin_listed_event(listing, track, position < end ? position : nullptr, tick, event);
    write_end_line(listing, position, end);
    if (json) write_listed_event(listing, event, position < end ? position + 1 : nullptr);
}

}  // namespace

void walk_track(TrackListing& listing, const LoadedTrack& track) {
    TieIndex ties;
    prepare_tie_index(ties, body_records(track.body), body_end(track.body, track.length));
    walk_records(listing, ties, track);
}

#pragma once

#include <cstdint>

#include "render/line_layout.h"
#include "render/listing_switches.h"
#include "render/render_json.h"
#include "render/render_text.h"
#include "song/decode_event.h"
#include "song/decoded_event.h"
#include "song/measure_table.h"
#include "song/records.h"

// One loaded track block, as the walk is given it.
struct LoadedTrack {
    int track_number;  // 1-based, the track's number in the listing
    const TrackHeader& header;
    std::uint8_t song_key;  // the key in force where the track begins
    const std::uint8_t* body;
    std::uint16_t length;
    const MeasureTable& measures;
};

// The walk decodes a track's events and hands each to a renderer, chosen
// once per run: the listing (TrackListing) or the JSON objects (JsonEvents).
// A renderer has a render_note for a note, a render_measure_close for the
// record that closes a measure (both inlined in the walk: they are most of
// the lines), a render_event for an event of any other kind, and a
// begin_range for the header that /M puts where its range begins, with the
// channel in force there.
void begin_range(TrackListing& listing, const LoadedTrack& track, std::uint16_t channel);
void begin_range(JsonEvents& json, const LoadedTrack& track, std::uint16_t channel);
// A range that begins after the track's last measure lists the end alone:
// the listing shows no header there, --json still the track's object that
// the end's event follows.
inline void begin_end_alone(TrackListing&, const LoadedTrack&) {}
void begin_end_alone(JsonEvents& json, const LoadedTrack& track);

// What the measure range makes of a measure, settled at its first record.
enum class MeasureGate { list, skip, stop };
inline MeasureGate gate_measure(const ListingSwitches& switches, std::int16_t measure_number) {
    if (switches.measure_from != 0 && measure_number > switches.measure_to) return MeasureGate::stop;
    return switches.measure_from > measure_number ? MeasureGate::skip : MeasureGate::list;
}

inline void begin_next_measure(Columns& columns) {
    ++columns.measure_number;
    columns.step_number = 1;
    columns.show_step = true;
    columns.show_measure = true;
}

// The record that closes a measure, decoded: 0xFD with the measure's step
// total, or 0xFC with the 10-bit measure number it shows.
inline DecodedEvent decode_measure_close(const EventRecord* record, const Columns& columns,
                                         const MeasureTable& measures) {
    DecodedEvent event;
    event.columns = columns;
    event.record = record;
    event.records = 1;
    if (record->code == code_measure_end) {
        event.kind = EventKind::measure_end;
        event.total = measure_total(measures, columns.measure_number);
    } else {
        event.kind = EventKind::same_measure;
        event.shown_measure = static_cast<std::uint16_t>(((record->byte2 & 0x03u) << 8 | record->step) + 1);
    }
    return event;
}

// Lists one track body record by record, measure by measure, within the
// measure range of `switches`, through `renderer`; returns the state in
// force at the end.
template <typename Renderer>
WalkState walk_track(Renderer& renderer, const ListingSwitches& switches, const LoadedTrack& track) {
    DecodeRoom room;
    const EventRecord* end = body_end(track.body, track.length);
    const EventRecord* position = body_records(track.body);
    prepare_tie_index(room.ties, position, end);
    WalkState state;
    state.current_channel = track_byte(track.header, track_channel_offset);
    state.current_key = track.song_key;
    bool range_begun = false;
    bool measure_begins = true;
    bool skipped = false;
    std::uint32_t tick = 0;

    while (position < end && position->code < code_end) {
        const EventRecord* record = position;
        if (measure_begins) {
            measure_begins = false;
            MeasureGate gate = gate_measure(switches, state.columns.measure_number);
            if (gate == MeasureGate::stop) return state;
            skipped = gate == MeasureGate::skip;
            if (!skipped && switches.measure_range && !range_begun) {
                begin_range(renderer, track, state.current_channel);
                range_begun = true;
            }
        }
        std::uint32_t tick_before = tick;
        // Only the records that a measure's step total counts move the tick.
        if (counts_step_time(record->code)) tick += record->step;
        if (record->code == code_measure_end || record->code == code_same_measure) {
            if (!skipped) {
                DecodedEvent event = decode_measure_close(record, state.columns, track.measures);
                event.tick = tick_before;
                render_measure_close(renderer, event);
            }
            begin_next_measure(state.columns);
            measure_begins = true;
            ++position;
            continue;
        }
        if (skipped) {
            // The channel in force is followed through skipped measures too,
            // for the header where the range begins.
            if (record->code == code_channel) state.current_channel = channel_in_force(record->byte2);
            ++position;
            continue;
        }
        if (record->code < 0x80) {
            DecodedEvent event = decode_note(record, end, state, room);
            event.tick = tick_before;
            render_note(renderer, event);
            ++position;
            continue;
        }
        DecodedEvent event = decode_command(record, end, state, room);
        event.tick = tick_before;
        render_event(renderer, event);
        position += event.records;
    }
    if (gate_measure(switches, state.columns.measure_number) == MeasureGate::stop) return state;
    if (switches.measure_range && !range_begun) begin_end_alone(renderer, track);
    DecodedEvent event;
    event.columns = state.columns;
    event.tick = tick;
    if (position < end) {
        event.record = position;
        event.records = 1;
    }
    render_event(renderer, event);
    return state;
}

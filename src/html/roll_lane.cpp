/*
 * Gathers a track's events into a RollLane that can be drawn later. begin_lane fills the label's
 * fields from the track header, then each render call extends the lane's span through take_place
 * and adds bars, measure lines or marks. Ticks are stored as they come; the drawing code subtracts
 * the origin, so no event may stand before the first one given.
 */
#include "html/roll_lane.h"

#include "render/track_header.h"
#include "song/note_names.h"

namespace {

// The first event the lane is given fixes its left edge; every event moves
// its right edge.
void take_place(RollLane& lane, std::uint32_t tick) {
    if (!lane.begun) {
        lane.begun = true;
        lane.origin = tick;
    }
    if (tick > lane.end_tick) lane.end_tick = tick;
}

void add_mark(RollLane& lane, const DecodedEvent& event, RollMarkKind kind, std::string label = {}) {
    lane.marks.push_back({event.tick, kind, std::move(label)});
}

}  // namespace

RollLane begin_lane(const LoadedTrack& track) {
    RollLane lane;
    lane.track_number = track.track_number;
    lane.rhythm = track_byte(track.header, track_rhythm_flag_offset) != 0;
    lane.channel = track_byte(track.header, track_channel_offset);
    lane.mode = track_byte(track.header, track_mode_offset);
    lane.key_shift = track_byte(track.header, track_key_shift_offset);
    lane.comment = track_comment(track.header).text;
    return lane;
}

// Replaces the channel that begin_lane took from the header.
void begin_range(RollLane& lane, const LoadedTrack&, std::uint16_t channel) { lane.channel = channel; }

void render_note(RollLane& lane, const DecodedEvent& event) {
    const EventRecord& record = *event.record;
    take_place(lane, event.tick);
    // The step counts toward the lane's width even when the note is silent.
    take_place(lane, event.tick + record.step);
    if (!event.sounds) return;
    // Counts strikes, not bars: three tied strikes add 3 here but make one bar.
    ++lane.sounding_notes;
    std::uint32_t end = event.tick + record.byte2;
    std::uint32_t& open = lane.open_bar[record.code];
    if (open != 0) {
        // The strike that the tie look-ahead found: the bar runs on to the end of its gate.
        lane.bars[open - 1].end = end;
    } else {
        lane.bars.push_back({event.tick, end, record.code, velocity_shade(record.byte3)});
        // The size after the push is the new bar's index plus 1, which leaves 0 to mean that no
        // bar is open. A tied strike at tick 0 with gate 48 stores bar 0 to 48 and opens it as 1;
        // a strike of the same key at 48 with gate 24 moves its end to 72 and, if not tied, closes
        // it.
        open = static_cast<std::uint32_t>(lane.bars.size());
    }
    if (!event.tied) open = 0;
    // A gate may be longer than the step, and the lane must still reach the bar's end.
    if (end > lane.end_tick) lane.end_tick = end;
}

void render_measure_close(RollLane& lane, const DecodedEvent& event) {
    take_place(lane, event.tick);
    ++lane.measure_count;
    if (event.kind == EventKind::measure_end)
        lane.measures.push_back({event.tick, event.columns.measure_number});
    else
        add_mark(lane, event, RollMarkKind::same_measure);
}

void render_event(RollLane& lane, const DecodedEvent& event) {
    take_place(lane, event.tick);
    const EventRecord* record = event.record;
    switch (event.kind) {
        case EventKind::repeat_start:
            add_mark(lane, event, RollMarkKind::repeat_start);
            break;
        case EventKind::repeat_end:
            add_mark(lane, event, RollMarkKind::repeat_end);
            break;
        case EventKind::key_change:
            // A key change holds its key in the step byte, so that byte must not be added to the
            // tick as time.
            add_mark(lane, event, RollMarkKind::key_change, key_text(record->step).text);
            break;
        case EventKind::comment:
            add_mark(lane, event, RollMarkKind::comment, event.text);
            break;
        default:
            // The other records only move the lane's right edge.
            if (record != nullptr && counts_step_time(record->code)) take_place(lane, event.tick + record->step);
            break;
    }
}

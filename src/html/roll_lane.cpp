/*
 * Turns one track's decoded events into the measures, bars, marks and strips of its RollLane.
 * begin_lane reads the label figures from the track header; the render functions then expect the
 * events in track order, since they share a running state: the open measure's start, the furthest
 * step reached and the bar each key has left open. An event moves that state through take_place
 * before anything is stored for it. lane_drawn is asked once the events are in.
 */
#include "html/roll_lane.h"

#include <algorithm>

#include "render/track_header.h"
#include "song/note_names.h"

namespace {

// The first event the lane is given fixes its first measure; every event
// that counts its steps moves the end of its measure's steps.
void take_place(RollLane& lane, const DecodedEvent& event, std::uint32_t steps) {
    if (!lane.begun) {
        lane.begun = true;
        lane.first_measure = event.columns.measure_number;
        // Taken from the event, not from 0, so a walk that begins late in the track does not count
        // the skipped ticks as width.
        lane.measure_start = event.tick;
        lane.step_end = event.tick;
    }
    // The maximum keeps a later event with fewer steps from pulling the end back.
    lane.step_end = std::max(lane.step_end, event.tick + steps);
}

std::uint32_t measure_written(const RollLane& lane) {
    // The ticks are unsigned, so the comparison keeps an empty measure at 0 instead of wrapping
    // round.
    return lane.step_end > lane.measure_start ? lane.step_end - lane.measure_start : 0;
}

void add_mark(RollLane& lane, const DecodedEvent& event, RollMarkKind kind, std::string label = {}, int value = 0) {
    lane.marks.push_back({event.tick, event.columns.measure_number, kind, value, std::move(label)});
}

RollPlace place_of(const DecodedEvent& event) { return {event.columns.measure_number, event.columns.step_number}; }

void add_point(RollLane& lane, const DecodedEvent& event, int controller, int value) {
    auto strip = std::find_if(lane.strips.begin(), lane.strips.end(),
                              [controller](const RollStrip& s) { return s.controller == controller; });
    if (strip == lane.strips.end()) {
        lane.strips.push_back({controller, {}});
        // push_back may move the strips and leave the old iterator dangling, so it is taken anew.
        strip = lane.strips.end() - 1;
    }
    strip->points.push_back({event.tick, event.columns.measure_number, static_cast<std::int16_t>(value)});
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

void begin_range(RollLane& lane, const LoadedTrack&, std::uint16_t channel) { lane.channel = channel; }

void render_note(RollLane& lane, const DecodedEvent& event) {
    const NoteFields& note = *event.note;
    // Comes before the test for sound, because a silent note's steps still widen the measure.
    take_place(lane, event, note.step);
    if (!event.sounds) return;
    ++lane.sounding_notes;
    // Holds an index plus one, 0 meaning no open bar; an index stays good when the bars vector
    // grows. The key must be below 128.
    std::uint32_t& open = lane.open_bar[note.key];
    if (open != 0) {
        // The strike that the tie look-ahead found: the bar runs on to the end of its gate.
        RollBar& bar = lane.bars[open - 1];
        // Only the last strike's fields move. Key 60 tied at tick 0, then struck untied at tick 48
        // with gate 24, gives one bar with start 0, last_start 48 and last_gate 24, yet counts as
        // two sounding notes.
        bar.last_start = event.tick;
        bar.last_place = place_of(event);
        bar.last_gate = note.gate;
    } else {
        RollBar bar{event.tick, event.tick, place_of(event), place_of(event), note.key,
                    velocity_shade(note.velocity), note.velocity, note.gate, note.gate, {}};
        // The name is short: copied up to its end, the rest of the field left zero.
        for (std::size_t i = 0; i + 1 < sizeof bar.name && event.name[i] != '\0'; ++i) bar.name[i] = event.name[i];
        lane.bars.push_back(bar);
        open = static_cast<std::uint32_t>(lane.bars.size());
    }
    if (!event.tied) open = 0;
}

void render_measure_close(RollLane& lane, const DecodedEvent& event) {
    take_place(lane, event, 0);
    ++lane.measure_count;
    RollMeasure measure{lane.measure_start, measure_written(lane)};
    // The larger of total and written steps wins: a total of 192 with steps reaching 208 gives
    // 208. A same-measure record has just the written steps.
    if (event.kind == EventKind::measure_end)
        measure.width = std::max(measure.width, static_cast<std::uint32_t>(event.total));
    else
        add_mark(lane, event, RollMarkKind::same_measure, "= " + std::to_string(event.shown_measure));
    lane.measures.push_back(measure);
    lane.measure_start = event.tick;
    // Without this reset, steps that ran past the close would count again in the next measure.
    lane.step_end = event.tick;
}

void render_event(RollLane& lane, const DecodedEvent& event) {
    take_place(lane, event, event_steps(event));
    switch (event.kind) {
        case EventKind::repeat_start:
            add_mark(lane, event, RollMarkKind::repeat_start);
            break;
        case EventKind::repeat_end:
            add_mark(lane, event, RollMarkKind::repeat_end, {}, event.repeat_count);
            break;
        case EventKind::key_change:
            add_mark(lane, event, RollMarkKind::key_change, key_text(event.new_key).text);
            break;
        case EventKind::comment:
            add_mark(lane, event, RollMarkKind::comment, event.text);
            break;
        case EventKind::controller:
            add_point(lane, event, event.controller.number, std::min<int>(event.controller.value, 127));
            break;
        case EventKind::pitch_bend:
            // The strip's scale adds 8192 and divides by 16383, so values outside this range would
            // leave the strip.
            add_point(lane, event, roll_bend, std::clamp<int>(event.pitch_bend.value, -8192, 8191));
            break;
        case EventKind::command:
            if (event.command.code == code_tempo)
                add_mark(lane, event, RollMarkKind::tempo, "TEMPO " + std::to_string(event.command.values[0]));
            else if (event.command.code == code_program)
                add_mark(lane, event, RollMarkKind::program, "PROGRAM " + std::to_string(event.command.values[0]));
            break;
        // Unlike a close, this leaves measure_count alone, so measures can hold one more than it.
        case EventKind::end:
            // The measure still open at the end, when its records take steps.
            if (measure_written(lane) != 0) lane.measures.push_back({lane.measure_start, measure_written(lane)});
            break;
        default:
            break;
    }
}

// Comments, key changes and repeats alone do not get a lane drawn.
bool lane_drawn(const RollLane& lane) {
    if (lane.sounding_notes != 0 || !lane.strips.empty()) return true;
    return std::any_of(lane.marks.begin(), lane.marks.end(), [](const RollMark& mark) {
        return mark.kind == RollMarkKind::tempo || mark.kind == RollMarkKind::program;
    });
}

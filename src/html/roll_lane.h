#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "song/decoded_event.h"
#include "song/records.h"
#include "walk/walk_track.h"

// What a track's lane of the piano roll draws, gathered as the walk renders
// the track's events; the page is written from it once the walk is done.
// Every place is a measure's number and a tick of the track: the page puts
// measure n of every lane at the same x, so a tick is drawn from the start
// of its measure.

// Where an event stands as the listing's MEAS and STEP columns count it.
struct RollPlace {
    std::int16_t measure;
    std::int16_t step;
};

// A sounding note, or a tied chain of them, from its first strike to the end
// of its last gate.
struct RollBar {
    std::uint32_t start;       // the first strike's tick
    std::uint32_t last_start;  // the last strike's
    RollPlace place;           // the first strike's
    RollPlace last_place;      // the last strike's
    std::uint8_t key;
    std::uint8_t shade;  // 0-3, by the first strike's velocity
    std::uint8_t velocity;
    std::uint8_t gate;       // the first strike's
    std::uint8_t last_gate;  // the last strike's
    char name[5];            // the first strike's note as listed, in the key in force
};

enum class RollMarkKind : std::uint8_t {
    repeat_start,
    repeat_end,
    same_measure,
    key_change,
    comment,
    tempo,
    program
};
constexpr int roll_mark_kind_count = 7;

// A record marked on the lane: where it stands and what its label says
// (a comment's text in code page 932, a key's name, a value).
struct RollMark {
    std::uint32_t tick;
    std::int16_t measure;
    RollMarkKind kind;
    int value;  // a repeat end's count
    std::string label;
};

// One measure of the track as it was walked: its first tick, and how wide
// it is (its step total, or more where its records as written run longer).
struct RollMeasure {
    std::uint32_t start;
    std::uint32_t width;
};

// One value of a controller or of the bend, where it is set.
struct RollPoint {
    std::uint32_t tick;
    std::int16_t measure;
    std::int16_t value;
};

// The values that one controller number (or the bend) takes over the track.
struct RollStrip {
    int controller;  // byte 2 of its records, or roll_bend
    std::vector<RollPoint> points;
};
constexpr int roll_bend = 256;

struct RollLane {
    int track_number = 0;
    bool rhythm = false;
    unsigned channel = 0;  // the channel in force where the lane begins
    std::uint8_t mode = 0;
    std::uint8_t key_shift = 0;
    std::string comment;  // cleaned, code page 932
    bool begun = false;
    // The first measure walked (under /M the first listed) and every measure
    // from it, in order; the one open at the end too, when it holds steps.
    int first_measure = 1;
    std::vector<RollMeasure> measures;
    // The current measure's first tick, and the furthest tick that its
    // records' steps reach.
    std::uint32_t measure_start = 0;
    std::uint32_t step_end = 0;
    std::vector<RollBar> bars;
    std::vector<RollMark> marks;
    std::vector<RollStrip> strips;  // in the order the track first sets them
    // Per key, 1 + the index of the bar that a tied strike left open.
    std::uint32_t open_bar[128] = {};
    std::uint32_t sounding_notes = 0;
    // The measures listed, those closed by a same-measure record included.
    int measure_count = 0;
};

// A lane for `track`, its label taken from the header.
RollLane begin_lane(const LoadedTrack& track);

// The renderer the walk hands the track's events to.
void render_note(RollLane& lane, const DecodedEvent& event);
// A measure end closes the lane's measure; a same-measure record is marked.
void render_measure_close(RollLane& lane, const DecodedEvent& event);
void render_event(RollLane& lane, const DecodedEvent& event);
void begin_range(RollLane& lane, const LoadedTrack& track, std::uint16_t channel);
inline void begin_end_alone(RollLane&, const LoadedTrack&) {}

// Whether the lane is drawn: it holds a sounding note, a controller, a bend,
// a tempo or a program change.
bool lane_drawn(const RollLane& lane);

// The bar shade of a velocity: four steps of 32, larger bytes in the last.
constexpr std::uint8_t velocity_shade(std::uint8_t velocity) { return velocity >= 96 ? 3 : velocity / 32; }

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "song/decoded_event.h"
#include "song/records.h"
#include "walk/walk_track.h"

// What a track's lane of the piano roll draws, gathered as the walk renders
// the track's events; the page is written from it once the walk is done.

// A sounding note, or a tied chain of them, from its first strike to the end
// of its last gate, in ticks of the track.
struct RollBar {
    std::uint32_t start;
    std::uint32_t end;
    std::uint8_t key;
    std::uint8_t shade;  // 0-3, by the first strike's velocity
};

enum class RollMarkKind : std::uint8_t { repeat_start, repeat_end, same_measure, key_change, comment };
constexpr int roll_mark_kind_count = 5;

// A record marked on the lane: where it stands and what its label says
// (a comment's text in code page 932, a key's name; none for the others).
struct RollMark {
    std::uint32_t tick;
    RollMarkKind kind;
    std::string label;
};

// A measure end: the line at its tick, numbered with the measure it ends.
struct RollMeasure {
    std::uint32_t tick;
    int number;
};

struct RollLane {
    int track_number = 0;
    bool rhythm = false;
    unsigned channel = 0;  // the channel in force where the lane begins
    std::uint8_t mode = 0;
    std::uint8_t key_shift = 0;
    std::string comment;  // cleaned, code page 932
    // The tick that the lane's left edge shows: 0, or under /M the first
    // listed measure's.
    std::uint32_t origin = 0;
    bool begun = false;
    std::uint32_t end_tick = 0;
    std::vector<RollBar> bars;
    std::vector<RollMeasure> measures;
    std::vector<RollMark> marks;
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
// A measure end draws its numbered line; a same-measure record is marked.
void render_measure_close(RollLane& lane, const DecodedEvent& event);
void render_event(RollLane& lane, const DecodedEvent& event);
void begin_range(RollLane& lane, const LoadedTrack& track, std::uint16_t channel);
inline void begin_end_alone(RollLane&, const LoadedTrack&) {}

// The bar shade of a velocity: four steps of 32, larger bytes in the last.
constexpr std::uint8_t velocity_shade(std::uint8_t velocity) { return velocity >= 96 ? 3 : velocity / 32; }

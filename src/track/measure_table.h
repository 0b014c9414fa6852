#pragma once

#include <cstdint>

#include "events/event_record.h"

// One unsigned 16-bit step total per measure of the current track; entry k-1
// belongs to measure k. Owned by the loader for the time of one walk.
struct MeasureTable {
    std::uint16_t* entries = nullptr;
    std::uint16_t count = 0;
};

extern MeasureTable measure_table;

std::uint16_t count_measures(const std::uint8_t* body, std::uint16_t length);
void fill_measure_table(const std::uint8_t* body, std::uint16_t length, MeasureTable& table);
// Adds the steps from `position` to the end of its measure (repeats expanded)
// to `accumulator`, and leaves `position` on the record that ended the sum.
void sum_measure_steps(bool inside_repeat, std::uint16_t& accumulator,
                       const EventRecord*& position, const EventRecord* end);

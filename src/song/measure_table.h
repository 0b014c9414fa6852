#pragma once

#include <cstdint>
#include <memory>

#include "song/event_record.h"

// One unsigned 16-bit step total per measure of a track; entry k-1 belongs
// to measure k.
struct MeasureTable {
    std::unique_ptr<std::uint16_t[]> entries;
    std::uint16_t count = 0;
};

// Entries enough for any body of `length` bytes: one a record and one more,
// so that the body need not be counted first.
std::uint16_t measure_capacity(std::uint16_t length);
// A zeroed table of `count` entries; false when there is no memory for it.
bool allocate_measure_table(MeasureTable& table, std::uint16_t count);
void fill_measure_table(const std::uint8_t* body, std::uint16_t length, MeasureTable& table);
// The total of measure `measure_number` (1-based); 0 outside the table.
std::uint16_t measure_total(const MeasureTable& table, int measure_number);

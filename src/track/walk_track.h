#pragma once

#include <cstdint>

// Lists one track body record by record, measure by measure.
void walk_track(int block_position, const std::uint8_t* body, std::uint16_t length);

#pragma once

#include <cstdint>

// The switches that shape the lines of every listing: /M's measure range,
// /S's notation of ports and channels, /D's column of record bytes.
// parse_options sets them once; the listing only reads them.
struct ListingSwitches {
    bool measure_range = false;
    std::int16_t measure_from = 0;
    std::int16_t measure_to = 0;
    bool smpu_notation = false;
    bool hex_column = false;
};

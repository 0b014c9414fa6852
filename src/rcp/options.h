#pragma once

#include <cstdint>
#include <string>

// What the command line asks of every listing. parse_options fills it once;
// the listing functions are given it to read.
struct Options {
    std::string path;  // the file argument as typed
    std::int16_t track = 0;
    bool all_tracks = true;
    bool measure_range = false;
    std::int16_t measure_from = 0;
    std::int16_t measure_to = 0;
    bool smpu_notation = false;
    bool hex_column = false;
    bool utf8 = false;  // --utf8: both streams written in UTF-8
};

#pragma once

#include <cstdint>
#include <string>

// The parsed command line, filled once by parse_options and only read afterwards.
struct Options {
    std::string path;
    std::int16_t track = 0;
    bool all_tracks = true;
    bool measure_range = false;
    std::int16_t measure_from = 0;
    std::int16_t measure_to = 0;
    bool smpu_notation = false;
    bool hex_column = false;
    bool utf8 = false;  // --utf8: both streams written in UTF-8
};

extern Options options;

// Reads argv[1..argc-1] into `options`. Returns false when /H, /?, --help or
// --version was met: its text has been written and the run ends at once with
// status 0.
bool parse_options(int argc, const char* const* argv);
void parse_measure_range(const char* text);
void print_usage();

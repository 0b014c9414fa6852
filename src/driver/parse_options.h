#pragma once

#include <cstdint>
#include <string>

#include "driver/options.h"
#include "output/output.h"

// The most threads --jobs may ask for.
constexpr int max_jobs = 256;

struct CommandLine {
    Options options;
    bool show_usage = false;    // /H or /?: the usage text, and nothing is listed
    bool show_help = false;     // --help
    bool show_version = false;  // --version
    std::string unknown_option; // a long option this program does not know, as typed
    // An option without its value, or options that exclude each other: the
    // line that says so; the run lists nothing.
    const char* option_error = nullptr;
    std::string bad_jobs;       // --jobs without a number from 1 to 256, as typed
};

// Reads argv[1..argc-1]. Reading stops at /H, /?, --help, --version, an
// unknown long option or a bad --jobs.
CommandLine parse_options(int argc, const char* const* argv);

struct MeasureRange {
    std::int16_t from = 0;
    std::int16_t to = 0;
};
// The range after the /M letter; an empty number keeps that end of `range`.
MeasureRange parse_measure_range(const char* text, MeasureRange range);

// The usage text on the error output, after the listing so far.
void print_usage(OutStream& listing, OutStream& errors);

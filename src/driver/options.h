#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/listing_switches.h"

// What the command line asks of the run. parse_options fills it once; the
// listing functions are given its `listing` switches to read.
struct Options {
    std::vector<std::string> paths;  // the file arguments as typed, in their order
    std::int16_t track = 0;
    bool all_tracks = true;
    ListingSwitches listing; // /M, /S and /D
    bool utf8 = false;       // --utf8: both streams written in UTF-8
    bool cp932 = false;      // --cp932: both streams in code page 932, on a terminal too
    bool recursive = false;  // --recursive: every searched folder's subfolders too
    bool json = false;       // --json: JSON Lines in place of the listing
    bool html = false;       // --html DIR: pages in place of the listing
    std::string html_folder; // the DIR of --html, as typed
    int jobs = 0;            // --jobs N: the threads that list files; 0: one a core, at most 8
};

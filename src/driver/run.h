#pragma once

#include <ctime>

#include "driver/options.h"
#include "output/output.h"
#include "system/input_file.h"
#include "system/standard_streams.h"

struct Listers;
struct PageRun;

// What the songs are rendered as; fixed from the switches when the run
// starts, so that each song and track only follows it.
enum class OutputKind { text, json, pages };

// Everything one run of the program holds: the parsed command line, the
// two output streams and the buffer that the song files are read through.

struct Run {
    Options options;
    OutputKind output = OutputKind::text;  // the listing, --json or --html
    OutStream listing;  // standard output
    OutStream errors;   // standard error: messages and the usage text
    InputBuffer input_buffer;  // made at the start, used for every file
    bool out_of_memory = false;  // something was dropped for want of memory
    // A lack of memory here is no failure while nothing of the file is
    // written: it is listed again at the head of the ring, so the memory
    // message is not given but thrown.
    bool lack_is_retried = false;
    std::time_t started = 0;     // when the run began
    ClosedStreams closed;        // the standard streams that were closed at the start
    PageRun* pages = nullptr;    // --html: the pages being written, held by the run's command
    Listers* listers = nullptr;  // the threads that list the files, when there are several
};

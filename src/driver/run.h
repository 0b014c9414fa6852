#pragma once

#include <ctime>

#include "platform/input_file.h"
#include "platform/output.h"
#include "platform/standard_streams.h"
#include "rcp/options.h"

struct Listers;

// Everything one run of the program holds: the parsed command line, the
// two output streams and the buffer that the song files are read through.
struct Run {
    Options options;
    OutStream listing;  // standard output
    OutStream errors;   // standard error: messages and the usage text
    InputBuffer input_buffer;  // made at the start, used for every file
    bool out_of_memory = false;  // something was dropped for want of memory
    OutStream scratch;  // --json: a stream in memory for the lines of one event, made at the start
    Options text_options;  // --json: the switches of those lines, made with `scratch`
    std::time_t started = 0;     // when the run began
    ClosedStreams closed;        // the standard streams that were closed at the start
    Listers* listers = nullptr;  // the threads that list the files, when there are several
};

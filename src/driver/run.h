#pragma once

#include "platform/output.h"
#include "rcp/options.h"

// Everything one run of the program holds: the parsed command line and the
// two output streams.
struct Run {
    Options options;
    OutStream listing;  // standard output
    OutStream errors;   // standard error: messages and the usage text
};

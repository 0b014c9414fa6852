#pragma once

#include <string>

#include "output/output.h"

// The program's own texts, which are no listing: plain ASCII with this
// system's line ends, in every mode.

// The answer to --help: what the program does and how to call it, in
// English, for the standard output.
void write_help_text(OutStream& out);

// The answer to --version: "vorn X.Y.Z" and a line end.
void write_version_text(OutStream& out);

// The one line for a long option that the program does not know, for the
// standard error; the argument shown as names are, control bytes as "?".
void write_unknown_option(OutStream& out, const std::string& argument);
// One line of this system's own in English, a name in it shown as the
// stream shows names: `before`, the name, `after` (which ends the line).
void write_named_error(OutStream& out, const char* before, const std::string& name, const char* after);

// The one line for a --jobs whose number is not 1 to 256, for the standard
// error; `typed` is the option and its value as given.
void write_bad_jobs(OutStream& out, const std::string& typed);

#pragma once

#include "platform/output.h"

// The answer to --help: what the program does and how to call it, in
// English, for the standard output.
void write_help_text(OutStream& out);

// The answer to --version: "vorn X.Y.Z" and a line end.
void write_version_text(OutStream& out);

#pragma once

#include <string>

#include "driver/run.h"
#include "platform/dir_search.h"
#include "platform/input_file.h"

// The whole program: command line, search, listing, exit status.
int vorn_main(int argc, const char* const* argv);

// Lists one found file: directory prefix + the entry's name.
void list_file(Run& run, const std::string& directory_prefix, const FindEntry& entry);
// Lists one file already open; `shown_path` names it in the messages. The
// caller closes the file.
void list_stream(Run& run, InputFile& file, const char* shown_path, const FindEntry& entry);

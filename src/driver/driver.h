#pragma once

#include <cstdio>
#include <string>

#include "driver/run.h"
#include "platform/dir_search.h"

// The whole program: command line, search, listing, exit status.
int vorn_main(int argc, const char* const* argv);

// Lists one found file: directory prefix + the entry's name.
void list_file(Run& run, const std::string& directory_prefix, const FindEntry& entry);
// Lists one file already open; `shown_path` names it in the messages. The
// caller closes the stream.
void list_stream(Run& run, std::FILE* stream, const char* shown_path, const FindEntry& entry);

#pragma once

#include <string>

#include "driver/run.h"
#include "platform/dir_search.h"
#include "platform/input_file.h"

struct SplitPath {
    std::string drive;
    std::string directory;
    std::string base_name;
    std::string extension;
};

// Splits a file argument into drive, directory, base name and extension;
// the second byte of a double-byte character is never taken for "\", "/" or ".".
SplitPath split_path(const std::string& path);

// The whole program: command line, search, listing, exit status.
int vorn_main(int argc, const char* const* argv);

// Lists one found file: directory prefix + the entry's name.
void list_file(Run& run, const std::string& directory_prefix, const FindEntry& entry);
// Lists one file already open; `full_path` names it in the messages. The
// caller closes the file.
void list_stream(Run& run, InputFile& file, const char* full_path, const FindEntry& entry);

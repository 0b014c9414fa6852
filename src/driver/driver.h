#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "driver/run.h"
#include "system/dir_search.h"
#include "system/input_file.h"

struct BlockPiece;

// A run with its buffers (both streams, the input buffer), taken once for the
// whole run; nullptr when they cannot be had.
std::unique_ptr<Run> make_run();
// Takes the switches of the command line into the run, and with them the
// output that every song of the run is rendered as.
void use_options(Run& run, const Options& options);
// The whole program on the run's buffers: command line, search, listing,
// exit status.
int vorn_main(Run& run, int argc, const char* const* argv);

// Whether a name ends in .RCP or .R36, in either case.
bool is_rcp_name(const std::string& name);
// Lists one found file: directory prefix + the entry's name.
void list_file(Run& run, const std::string& directory_prefix, const FindEntry& entry);
// Lists a file that may have opened: its cannot-read message when it did not.
void list_opened(Run& run, InputFile& file, const char* shown_path, const FindEntry& entry,
                 std::string_view opened_path);
// Lists the one song on standard input, shown as "-".
void list_standard_input(Run& run);
// Lists one file already open; `shown_path` names it in the messages, and
// `opened_path` is the path it was opened by, for --json (empty: a stream of
// the caller's own, which `shown_path` names). The caller closes the file.
void list_open_file(Run& run, InputFile& file, const char* shown_path, const FindEntry& entry,
                    std::string_view opened_path = {});
// Lists one track block of a split song, read through the run's input
// buffer; false when nothing more of the song is listed, its message given.
bool list_block_piece(Run& run, const BlockPiece& piece);

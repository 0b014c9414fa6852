#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dir_search.h"
#include "rcp/records.h"

// The records of the file being listed, read by the listing functions.
extern SongHeader song_header;
extern TrackHeader track_header;

struct SplitPath {
    std::string drive;
    std::string directory;
    std::string base_name;
    std::string extension;
};

// Splits a file argument into drive, directory, base name and extension;
// the second byte of a double-byte character is never taken for "\", "/" or ".".
SplitPath split_path(const std::string& path);
bool is_rcp_extension(const std::string& extension);

// The whole run after the command line: search, list, exit status.
int run_listing();
// parse_options, then run_listing, then the final flush of the listing.
int vorn_main(int argc, const char* const* argv);

void list_file(const std::string& directory_prefix, const FindEntry& entry);
// Lists one opened file; closes the stream on every path.
void list_stream(std::FILE* stream, const char* full_path, const FindEntry& entry);
bool load_track(int block_position, std::uint16_t length, std::FILE* stream,
                const char* full_path);

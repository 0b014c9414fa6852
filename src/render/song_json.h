#pragma once

#include <string_view>

#include "output/output.h"
#include "render/listing_switches.h"
#include "song/records.h"
#include "system/dir_search.h"

// The `file` object of --json: the FILE NAME line's name, the path it was
// opened by (`shown_path` as the messages show it), and the size, date and
// time of the file.
void write_file_json(OutStream& out, const char* shown_path, std::string_view opened_path,
                       const FindEntry& entry);
// The `song` object: every field of the song header listing, or under /M the
// title alone, as the listing then shows.
void write_song_json(OutStream& out, const SongHeader& header, const ListingSwitches& switches);

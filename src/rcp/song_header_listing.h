#pragma once

#include <cstdint>

#include "platform/dir_search.h"
#include "platform/output.h"
#include "rcp/options.h"
#include "rcp/records.h"

// The file line, the title and, without /M, the rest of the song header.
void list_song_header(OutStream& out, const SongHeader& header, const FindEntry& entry,
                      const Options& options);
void list_user_exclusive(OutStream& out, const SongHeader& header);

struct DosText {
    char text[12];
};
DosText format_dos_date(std::uint16_t date);
DosText format_dos_time(std::uint16_t time);

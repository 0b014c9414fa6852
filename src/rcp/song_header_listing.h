#pragma once

#include <cstdint>

#include "driver/options.h"
#include "platform/dir_search.h"
#include "rcp/records.h"

void list_song_header(const SongHeader& header, const FindEntry& entry, const Options& options);
void list_user_exclusive(const SongHeader& header);

struct DosText {
    char text[12];
};
DosText format_dos_date(std::uint16_t date);
DosText format_dos_time(std::uint16_t time);

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "html/html_text.h"
#include "html/song_page.h"

// One row of the catalogue: a song with its page, or a file that could not
// be listed, with its message.
struct CatalogueRow {
    std::string shown_name;  // the path as the run found it, code page 932
    int page_number = 0;     // 0: the file has no page
    std::string title;       // cleaned, code page 932
    int tempo = 0;
    int beat_numerator = 0;
    int beat_denominator = 0;
    std::uint8_t key = 0;
    std::uint16_t time_base = 0;
    int note_tracks = 0;
    int measures = 0;
    std::uint64_t sounding_notes = 0;
    std::string message;  // code page 932, without its line ends
};

// The row of a song whose page is number `page_number`.
CatalogueRow catalogue_row(const SongPage& song, int page_number);

// A page's file name: its number in four digits at least, and ".html".
std::string page_file_name(int page_number);

void write_catalogue(HtmlPage& page, const std::vector<CatalogueRow>& rows);

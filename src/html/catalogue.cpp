/*
 * Builds the table of songs that links to the single pages. catalogue_row copies what a table line
 * needs out of a SongPage, so that write_catalogue can later turn the rows alone into one page:
 * the head, one or two table lines a row, a line of totals and the page end. Page number 0 marks a
 * file without a page, and both the row writer and the totals branch on it.
 */
#include "html/catalogue.h"

#include "html/page_frame.h"
#include "song/clean_text.h"
#include "song/note_names.h"

namespace {

void number_cell(HtmlPage& page, long long value) {
    html_raw(page, "<td class=\"n\">");
    html_number(page, value);
    html_raw(page, "</td>");
}

// A file without a page gets its name, and its message across the other eight of the nine columns.
// A song gets all nine cells, then a second table line if it has a message too, so the message
// does not displace its figures.
void write_row(HtmlPage& page, const CatalogueRow& row) {
    html_raw(page, "<tr><td>");
    if (row.page_number != 0) {
        html_raw(page, "<a href=\"");
        // Goes in unescaped, as the name is digits and ".html"; having no directory, it resolves
        // beside the catalogue.
        html_raw(page, page_file_name(row.page_number));
        html_raw(page, "\">");
        html_cp932_text(page, row.shown_name);
        html_raw(page, "</a>");
    } else {
        html_cp932_text(page, row.shown_name);
    }
    html_raw(page, "</td>");
    if (row.page_number == 0) {
        html_raw(page, "<td colspan=\"8\" class=\"message\">");
        html_cp932_text(page, row.message);
        html_raw(page, "</td></tr>\n");
        return;
    }
    html_raw(page, "<td>");
    html_cp932_text(page, row.title);
    html_raw(page, "</td>");
    number_cell(page, row.tempo);
    html_raw(page, "<td>");
    html_number(page, row.beat_numerator);
    html_raw(page, "/");
    html_number(page, row.beat_denominator);
    html_raw(page, "</td><td>");
    html_utf8_text(page, key_text(row.key).text);
    html_raw(page, "</td>");
    number_cell(page, row.time_base);
    number_cell(page, row.note_tracks);
    number_cell(page, row.measures);
    number_cell(page, static_cast<long long>(row.sounding_notes));
    html_raw(page, "</tr>\n");
    if (!row.message.empty()) {
        html_raw(page, "<tr><td>");
        html_cp932_text(page, row.shown_name);
        html_raw(page, "</td><td colspan=\"8\" class=\"message\">");
        html_cp932_text(page, row.message);
        html_raw(page, "</td></tr>\n");
    }
}

}  // namespace

CatalogueRow catalogue_row(const SongPage& song, int page_number) {
    const SongHeader& header = song.header;
    CatalogueRow row;
    row.shown_name = song.shown_path;
    row.page_number = page_number;
    char title[title_width + 2];
    // The row's own string takes the text, since the room behind it ends with this function.
    row.title = field_text(header.raw + song_title_offset, title);
    while (!row.title.empty() && row.title.back() == ' ') row.title.pop_back();
    row.tempo = song_byte(header, song_tempo_offset);
    row.beat_numerator = song_byte(header, song_beat_numerator_offset);
    row.beat_denominator = song_byte(header, song_beat_denominator_offset);
    row.key = song_byte(header, song_key_offset);
    row.time_base = time_base(header);
    row.note_tracks = song.note_lanes;
    row.measures = song.most_measures;
    row.sounding_notes = song.sounding_notes;
    row.message = song.message;
    return row;
}

// Pads on the left to four digits: 7 gives "0007.html", while 12345 stays "12345.html". The size
// check also keeps the unsigned 4 - size from wrapping round.
std::string page_file_name(int page_number) {
    std::string digits = std::to_string(page_number);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return digits + ".html";
}

void write_catalogue(HtmlPage& page, const std::vector<CatalogueRow>& rows) {
    write_page_head(page, "Songs");
    html_raw(page,
             "<h1>Songs</h1>\n<table>\n<thead><tr><th>File</th><th>Title</th><th>Tempo</th><th>Beat</th>"
             "<th>Key</th><th>Time base</th><th>Tracks with notes</th><th>Measures</th>"
             "<th>Sounding notes</th></tr></thead>\n<tbody>\n");
    for (const CatalogueRow& row : rows) write_row(page, row);
    html_raw(page, "</tbody>\n</table>\n");
    long long songs = 0;
    long long with_message = 0;
    std::uint64_t notes = 0;
    // A song with a message counts in both of the first two totals; a file without a page can
    // count only in the second.
    for (const CatalogueRow& row : rows) {
        if (row.page_number != 0) ++songs;
        if (!row.message.empty()) ++with_message;
        notes += row.sounding_notes;
    }
    html_raw(page, "<p class=\"counts\">");
    html_number(page, songs);
    // Exactly 1 takes the singular, so an empty catalogue reads "0 songs".
    html_raw(page, songs == 1 ? " song, " : " songs, ");
    html_number(page, with_message);
    html_raw(page, with_message == 1 ? " file with a message, " : " files with a message, ");
    html_number(page, static_cast<long long>(notes));
    html_raw(page, notes == 1 ? " sounding note</p>\n" : " sounding notes</p>\n");
    write_page_end(page);
}

/*
 * Writes the parts that pages have in common. write_page_head opens the document, the style and
 * the body, and write_page_end closes the body and the document, so a page must call both, with
 * its content between them. The style is a single block for the catalogue and the song pages, and
 * its class names must match the ones that their writers put into the markup.
 */
#include "html/page_frame.h"

#include "html/song_page.h"
#include "song/note_names.h"

namespace {

// Generic font families only: the pages load nothing.
constexpr std::string_view style =
    "<style>\n"
    "body{font-family:sans-serif;margin:1em;color:#222;background:#fff}\n"
    "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:2px 6px;text-align:left}\n"
    "td.n{text-align:right}td.message{color:#a00}p.message{color:#a00}\n"
    "dl.song{display:grid;grid-template-columns:max-content auto;gap:0 1em}dt{font-weight:bold}dd{margin:0}\n"
    "pre.memo{font-family:monospace}\n"
    ".roll{overflow-x:auto;border:1px solid #ccc}\n"
    ".lane{display:flex;width:max-content;border-bottom:1px solid #ccc}\n"
    ".label{position:sticky;left:0;z-index:1;flex:none;width:160px;background:#f4f4f4;"
    "border-right:1px solid #ccc;font-size:12px;overflow:hidden}\n"
    ".label h3{font-size:13px;margin:2px 4px}.label p{margin:2px 4px}.label svg.rows{position:absolute;top:0;right:0}\n"
    "svg text{font-family:sans-serif;font-size:9px;fill:#444}svg.rows text{text-anchor:end}\n"
    "path{fill:none}.ms{stroke:#bbb;stroke-width:1}\n"
    ".notes path.v0,.notes path.v1,.notes path.v2,.notes path.v3{stroke-width:5}\n"
    ".rhythm .notes path.v0,.rhythm .notes path.v1,.rhythm .notes path.v2,.rhythm .notes path.v3{stroke-width:8}\n"
    ".v0{stroke:#8fb8e8}.v1{stroke:#4a8ad8}.v2{stroke:#1f62b8}.v3{stroke:#0a3478}\n"
    ".rs,.re{stroke:#2a9d2a;stroke-width:2}.sm{stroke:#d07000;stroke-width:2}\n"
    ".kc{stroke:#9b2fae;stroke-width:2}.cm{stroke:#888;stroke-width:2}\n"
    "</style>\n";

}  // namespace

void write_page_head(HtmlPage& page, std::string_view title) {
    html_raw(page, "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n");
    html_raw(page, html_generator_mark);
    html_raw(page, "\n<title>");
    // The title is converted and escaped like a song's text; a plain ASCII literal reads the same
    // in code page 932.
    html_cp932_text(page, title);
    html_raw(page, "</title>\n");
    // The stroke widths go with the row heights in song_page.cpp: 5 in a row of 6 pixels and 8 in
    // a rhythm row of 10, which leaves a gap between neighbouring rows. The label's 160px is also
    // the width of the SVG that holds the rhythm names.
    html_raw(page, style);
    html_raw(page, "</head>\n<body>\n");
}

void write_page_end(HtmlPage& page) { html_raw(page, "</body>\n</html>\n"); }

// The figures are the header's own bytes. A time base of 0 is therefore shown as 0, although the
// lanes are then drawn with 48.
void write_song_figures(HtmlPage& page, const SongPage& song) {
    const SongHeader& header = song.header;
    html_raw(page, "<dl class=\"song\">\n<dt>File</dt><dd>");
    html_cp932_text(page, song.shown_name);
    html_raw(page, "</dd>\n<dt>Tempo</dt><dd>");
    html_number(page, song_byte(header, song_tempo_offset));
    html_raw(page, "</dd>\n<dt>Beat</dt><dd>");
    html_number(page, song_byte(header, song_beat_numerator_offset));
    html_raw(page, "/");
    html_number(page, song_byte(header, song_beat_denominator_offset));
    html_raw(page, "</dd>\n<dt>Key</dt><dd>");
    html_utf8_text(page, key_text(song_byte(header, song_key_offset)).text);
    html_raw(page, "</dd>\n<dt>Time base</dt><dd>");
    html_number(page, time_base(header));
    html_raw(page, "</dd>\n</dl>\n");
}

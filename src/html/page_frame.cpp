/*
 * Writes what surrounds a page's content, and the list of a song's basic figures. write_page_head
 * opens the document, puts the whole style sheet inline and leaves the body element open; the
 * caller then appends its content, and write_page_end closes what the head opened.
 * write_song_figures belongs between the two. The functions share no state but the page's string,
 * so the order of the calls is the order of the markup.
 */
#include "html/page_frame.h"

#include "html/song_page.h"
#include "song/note_names.h"
#include "vorn_version.h"

namespace {

// Generic font families only: the pages load nothing. A line each.
constexpr std::string_view style[] = {
    "<style>",
    ":root{color-scheme:light dark;--fg:#222;--bg:#fff;--line:#ccc;--side:#f4f4f4;--faint:#e4e4e4;--rest:#0000000f}",
    "body{font-family:sans-serif;margin:1em;color:var(--fg);background:var(--bg)}",
    "table{border-collapse:collapse}td,th{border:1px solid var(--line);padding:2px 6px;text-align:left;white-space:nowrap}",
    "thead th{position:sticky;top:0;background:var(--side)}",
    "td.n{text-align:right}td.message{color:#a00;white-space:normal}p.message{color:#a00}",
    "dl.song{display:grid;grid-template-columns:max-content auto;gap:0 1em}dt{font-weight:bold}dd{margin:0}",
    "pre.memo{font-family:monospace}footer{margin-top:1em;font-size:12px;color:#888}",
    ".view label{margin:0 .8em 0 .2em}.legend span{margin-right:1em;padding-left:4px;border-left-style:solid;border-left-width:8px}",
    ".roll{--z:1;overflow:auto;max-height:85vh;border:1px solid var(--line)}",
    "#z2:checked~.roll{--z:2}#z4:checked~.roll{--z:4}",
    ".inner{width:max-content}.lanes{position:relative;z-index:0}",
    "svg.w{width:calc(var(--w)*var(--z))}g.t{transform:scaleX(var(--z))}",
    "g.t text{transform:scaleX(calc(1/var(--z)));transform-box:fill-box;transform-origin:0 0}",
    ".ruler{display:flex;position:sticky;top:0;z-index:2;background:var(--bg);border-bottom:1px solid var(--line)}",
    ".corner{position:sticky;left:0;flex:none;width:250px;background:var(--side);font-size:10px;text-align:right}",
    // A lane, and a piece of its bars, out of view is neither laid out nor painted.
    ".lane{display:flex;border-bottom:1px solid var(--line);content-visibility:auto;contain-intrinsic-height:var(--h)}",
    ".notes{position:relative;z-index:0;display:flex;flex:none;width:calc(var(--w)*var(--z));height:var(--h)}",
    ".c{flex:none;width:calc(var(--w)*var(--z));content-visibility:auto}svg.bars{display:block}",
    // The rest of the lane under its bars; the pointer passes the pieces to the marks.
    ".over{position:absolute;top:0;left:0;z-index:-1}.c{pointer-events:none}.c path{pointer-events:visiblePainted}",
    ".label{position:sticky;left:0;z-index:1;flex:none;width:250px;contain:size;background:var(--side);"
    "border-right:1px solid var(--line);font-size:11px;overflow:hidden}",
    ".label h3{font-size:13px;margin:2px 4px}.label p{margin:2px 4px;max-width:156px;white-space:nowrap;"
    "overflow:hidden;text-overflow:ellipsis}.label svg.side{position:absolute;top:0;right:0}",
    "svg text{font-family:monospace;font-size:9px;fill:var(--fg)}svg.side text{text-anchor:end}",
    ".ml text{font-size:10px;white-space:pre;paint-order:stroke;stroke:var(--bg);stroke-width:3px}",
    ".grid{position:absolute;top:0;left:251px;z-index:-1;pointer-events:none}",
    "path{fill:none}.ms{stroke:#bbb;stroke-width:1;vector-effect:non-scaling-stroke}",
    ".oc{stroke:var(--faint)}.wk{fill:var(--bg);stroke:var(--line)}.bk{stroke:#555;stroke-width:6}",
    ".rest{stroke:var(--rest)}.legend .rest{border-color:#bbb}",
    ".v0 path,.v1 path,.v2 path,.v3 path{stroke-width:5}",
    ".rhythm .v0 path,.rhythm .v1 path,.rhythm .v2 path,.rhythm .v3 path{stroke-width:8}",
    ".v0 path{stroke:#8fb8e8}.v1 path{stroke:#4a8ad8}.v2 path{stroke:#1f62b8}.v3 path{stroke:#0a3478}",
    ".mk path{stroke-width:2;vector-effect:non-scaling-stroke}",
    ".rs,.re{stroke:#2a9d2a;border-color:#2a9d2a}.sm{stroke:#d07000;border-color:#d07000}",
    ".kc{stroke:#9b2fae;border-color:#9b2fae}.cm{stroke:#888;border-color:#888}",
    ".tp{stroke:#c0282d;border-color:#c0282d}.pg{stroke:#0a8a8a;border-color:#0a8a8a}",
    ".strip .sb{stroke:var(--faint);stroke-width:20}.strip .sl{stroke:#c06000;stroke-width:1.5}",
    ".mute .notes{opacity:.45}.mute .bars path{stroke:#888}.mute .label{color:#888}",
    "@media (prefers-color-scheme:dark){:root{--fg:#ddd;--bg:#1b1b1b;--line:#444;--side:#262626;--faint:#333;"
    "--rest:#ffffff14}a{color:#8ab4f8}.bk{stroke:#aaa}.ms{stroke:#555}",
    ".v0 path{stroke:#2f5688}.v1 path{stroke:#3f7fcf}.v2 path{stroke:#7aaaf0}.v3 path{stroke:#cfe0ff}}",
    "@media print{.roll{overflow:visible;max-height:none;border:0}.ruler,.label,.corner,thead th{position:static}"
    ".lane{break-inside:avoid}.lane,.c{content-visibility:visible}input,.view>label,.unit{display:none}}",
    "</style>",
};

}  // namespace

// The title is taken as code page 932 and escaped, so a song's own text can be passed as it is;
// plain ASCII such as "Songs" comes through unchanged.
void write_page_head(HtmlPage& page, std::string_view title) {
    html_line(page, "<!DOCTYPE html>");
    // The language lets a browser choose Japanese glyph forms for the ideographs that several
    // scripts share.
    html_line(page, "<html lang=\"ja\">");
    html_line(page, "<head>");
    // Has to come early: browsers look for the charset only near the start of a page, and the
    // title after it may already hold characters beyond ASCII.
    html_line(page, "<meta charset=\"utf-8\">");
    // Stands before the title, so its place in the page does not depend on the song.
    html_line(page, html_generator_mark);
    html_raw(page, "<title>");
    html_cp932_text(page, title);
    html_line(page, "</title>");
    // The order of the entries counts. The dark colours repeat earlier selectors and win only by
    // coming later, and their media block opens in one entry and closes in the next, so nothing
    // may go between. Zoom is pure CSS: widths are --w times --z, so with #z4 checked a --w of
    // 300px becomes 1200px, while text in g.t is scaled back by 1/4. The "~" selectors need the
    // #z2 and #z4 inputs to be earlier siblings of .roll. The .grid offset of 251px is the label's
    // 250px and its 1px border.
    for (std::string_view line : style) html_line(page, line);
    html_line(page, "</head>");
    html_line(page, "<body>");
}

// Goes last: it closes the body and html elements, so content appended later would fall outside
// the document.
void write_page_end(HtmlPage& page) {
    html_raw(page, "<footer>vorn ");
    html_utf8_text(page, vorn_version);
    html_line(page, "</footer>");
    html_line(page, "</body>");
    html_line(page, "</html>");
}

// The style lays the list out as a grid of two columns, filled in order, so each dt needs exactly
// one dd after it; a missing or extra one would shift the pairs below it.
void write_song_figures(HtmlPage& page, const SongPage& song) {
    const SongHeader& header = song.header;
    html_line(page, "<dl class=\"song\">");
    html_raw(page, "<dt>File</dt><dd>");
    // Shows shown_name, whereas the song's catalogue row is filled from shown_path.
    html_cp932_text(page, song.shown_name);
    html_line(page, "</dd>");
    html_raw(page, "<dt>Tempo</dt><dd>");
    // Tempo, beat and key are single bytes read from the header at their offsets, and are shown as
    // stored, with no range check here.
    html_number(page, song_byte(header, song_tempo_offset));
    html_line(page, "</dd>");
    html_raw(page, "<dt>Beat</dt><dd>");
    // The two bytes are printed as they stand, so 6 and 8 read "6/8"; the fraction is not reduced.
    html_number(page, song_byte(header, song_beat_numerator_offset));
    html_raw(page, "/");
    html_number(page, song_byte(header, song_beat_denominator_offset));
    html_line(page, "</dd>");
    html_raw(page, "<dt>Key</dt><dd>");
    html_utf8_text(page, key_text(song_byte(header, song_key_offset)).text);
    html_line(page, "</dd>");
    html_raw(page, "<dt>Time base</dt><dd>");
    // Comes from time_base and not from a single header byte; the catalogue keeps the same value
    // in 16 bits.
    html_number(page, time_base(header));
    html_line(page, "</dd>");
    html_line(page, "</dl>");
}

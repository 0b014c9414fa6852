/*
 * Draws one song as an HTML page with a piano roll, one SVG lane for each kept track. add_lane
 * collects finished lanes and the song's totals, and must have run for every track before
 * write_song_page is called. For each lane, lane_rows first decides which keys get a row, and the
 * label, the bars and the lane's height all follow that one table. Horizontal places all come from
 * tick_hundredths, measured from the lane's origin, so that bars, marks and measure lines agree.
 */
#include "html/song_page.h"

#include <algorithm>
#include <cstring>

#include "html/page_frame.h"
#include "render/track_header.h"
#include "song/clean_text.h"
#include "song/note_names.h"

namespace {

// The lane's band above its rows holds the measure numbers and the marks;
// a rhythm track's is as high as its label's lines, so that the rows' names
// beside the rows stand below them.
constexpr unsigned band_height = 24;
constexpr unsigned rhythm_band_height = 64;
constexpr unsigned note_row_height = 6;
constexpr unsigned rhythm_row_height = 10;
// Rhythm notes are drawn as marks 3 pixels wide, whatever their gate.
constexpr std::uint64_t rhythm_mark_width = 300;  // hundredths
// 24 pixels of space after the lane's last tick.
constexpr std::uint64_t lane_margin = 2400;

// The rows of a lane, top to bottom: every key of the lane's range, or for a
// rhythm track each key that its notes strike.
struct LaneRows {
    // Only meaningful for keys that have a row; the others keep 0, which is also the top row's
    // number.
    std::uint8_t row_of_key[128] = {};
    std::uint8_t keys[128] = {};  // the key of each row
    unsigned count = 0;
    unsigned row_height = note_row_height;
    unsigned top = band_height;  // the first row's
};

// Rows run from the highest key down. Bars on keys 60 and 64 give a melodic lane five rows, with
// 64 in row 0 and 60 in row 4; a rhythm lane gets two rows, with 64 in row 0 and 60 in row 1.
LaneRows lane_rows(const RollLane& lane) {
    LaneRows rows;
    bool used[128] = {};
    for (const RollBar& bar : lane.bars) used[bar.key] = true;
    // Both searches stop at the ends of the range, so a melodic lane has at least one row even
    // without bars. write_lane_label relies on that when it reads the first and last row's keys.
    int high = 127;
    while (high > 0 && !used[high]) --high;
    int low = 0;
    while (low < high && !used[low]) ++low;
    if (lane.rhythm) {
        rows.row_height = rhythm_row_height;
        rows.top = rhythm_band_height;
    }
    for (int key = high; key >= low; --key) {
        if (lane.rhythm && !used[key]) continue;
        rows.row_of_key[key] = static_cast<std::uint8_t>(rows.count);
        rows.keys[rows.count++] = static_cast<std::uint8_t>(key);
    }
    return rows;
}

std::uint16_t drawn_time_base(const SongHeader& header) {
    std::uint16_t base = time_base(header);
    return base == 0 ? 48 : base;
}

std::string trimmed(const char* text) {
    // Ends at the first zero byte and drops trailing spaces only; leading spaces stay.
    std::string result(text);
    while (!result.empty() && result.back() == ' ') result.pop_back();
    return result;
}

// A rhythm row's name: the first rhythm entry whose note is the key, else the note's name.
std::string rhythm_row_name(const SongHeader& header, std::uint8_t key) {
    for (std::size_t i = 0; i < rhythm_entry_count; ++i) {
        RhythmEntry entry = rhythm_entry(header, i);
        if (entry.raw[rhythm_note_offset] != key) continue;
        char name[rhythm_name_width + 2];
        return trimmed(field_text(entry.raw, name));
    }
    return trimmed(note_name(key, 0));
}

void put_key_shift(HtmlPage& page, std::uint8_t key_shift) {
    if (key_shift == key_shift_off) {
        html_raw(page, "OFF");
        return;
    }
    int semitones = key_shift_semitones(key_shift);
    // Zero is shown as "+0"; a negative number brings its own sign.
    if (semitones >= 0) html_raw(page, "+");
    html_number(page, semitones);
}

void write_lane_label(HtmlPage& page, const SongPage& song, const RollLane& lane, const LaneRows& rows,
                      unsigned height) {
    html_raw(page, "<div class=\"label\"><h3>Track ");
    html_number(page, lane.track_number);
    html_raw(page, "</h3>\n");
    const std::string comment = trimmed(lane.comment.c_str());
    if (!comment.empty()) {
        html_raw(page, "<p class=\"comment\">");
        html_cp932_text(page, comment);
        html_raw(page, "</p>\n");
    }
    html_raw(page, "<p>CH ");
    html_utf8_text(page, trimmed(channel_text(lane.channel, false).text));
    html_raw(page, " &middot; ");
    html_utf8_text(page, mode_name(lane.mode));
    html_raw(page, " &middot; KEY ");
    put_key_shift(page, lane.key_shift);
    html_raw(page, "</p>\n");
    if (!lane.rhythm) {
        html_raw(page, "<p class=\"range\">");
        // The last row holds the lowest key and row 0 the highest, so the range reads from low to
        // high.
        html_utf8_text(page, trimmed(note_name(rows.keys[rows.count - 1], 0)));
        html_raw(page, " &ndash; ");
        html_utf8_text(page, trimmed(note_name(rows.keys[0], 0)));
        html_raw(page, "</p>\n");
    } else {
        // The rows' names beside the rows, at their height.
        html_raw(page, "<svg class=\"rows\" width=\"160\" height=\"");
        html_number(page, height);
        html_raw(page, "\">");
        for (unsigned row = 0; row < rows.count; ++row) {
            html_raw(page, "<text x=\"156\" y=\"");
            // The y of an SVG text is its baseline, so the name sits one pixel above the row's
            // lower edge: 73 for row 0, whose bars are centred on 69.
            html_number(page, rows.top + row * rows.row_height + rows.row_height - 1);
            html_raw(page, "\">");
            html_cp932_text(page, rhythm_row_name(song.header, rows.keys[row]));
            html_raw(page, "</text>");
        }
        html_raw(page, "</svg>\n");
    }
    html_raw(page, "</div>\n");
}

// One path of all the lane's bars of one shade.
void write_shade(HtmlPage& page, const RollLane& lane, const LaneRows& rows, std::uint16_t base, std::uint8_t shade) {
    html_raw(page, "<path class=\"v");
    html_number(page, shade);
    html_raw(page, "\" d=\"");
    for (const RollBar& bar : lane.bars) {
        if (bar.shade != shade) continue;
        std::uint64_t x = tick_hundredths(bar.start - lane.origin, base);
        // The width is the difference of two rounded places, not a rounded length, so a bar that
        // ends where the next one starts meets it exactly.
        std::uint64_t width = lane.rhythm ? rhythm_mark_width : tick_hundredths(bar.end - lane.origin, base) - x;
        // The stroke is centred on its path, so y is the middle of the row: row 2 of a melodic
        // lane lies at 24 + 2 * 6 + 3 = 39.
        html_path_move(page, x, rows.top + rows.row_of_key[bar.key] * rows.row_height + rows.row_height / 2, 'h',
                       width);
    }
    html_raw(page, "\"/>\n");
}

// Indexed by RollMarkKind, so the order must be that of the enum; the names are classes in the
// page's style.
constexpr const char* mark_class[roll_mark_kind_count] = {"rs", "re", "sm", "kc", "cm"};

void write_marks(HtmlPage& page, const RollLane& lane, std::uint16_t base) {
    for (int kind = 0; kind < roll_mark_kind_count; ++kind) {
        auto of_kind = [&](const RollMark& mark) { return static_cast<int>(mark.kind) == kind; };
        // A kind without marks gets no path element at all.
        if (std::none_of(lane.marks.begin(), lane.marks.end(), of_kind)) continue;
        html_raw(page, "<path class=\"");
        html_raw(page, mark_class[kind]);
        html_raw(page, "\" d=\"");
        for (const RollMark& mark : lane.marks) {
            if (!of_kind(mark)) continue;
            // Ten pixels down from y 12 to 22, inside the 24-pixel band above the rows.
            html_path_move(page, tick_hundredths(mark.tick - lane.origin, base), 12, 'v', 1000);
        }
        html_raw(page, "\"/>\n");
    }
    // The names of key changes and the texts of comments beside their marks.
    bool labelled = std::any_of(lane.marks.begin(), lane.marks.end(), [](const RollMark& mark) { return !mark.label.empty(); });
    if (!labelled) return;
    // The shift on the group puts every label 3 pixels right of its mark with its baseline at 21,
    // so each text needs only the x of its tick.
    html_raw(page, "<g class=\"ml\" transform=\"translate(3 21)\">");
    for (const RollMark& mark : lane.marks) {
        if (mark.label.empty()) continue;
        html_raw(page, "<text x=\"");
        html_pixels(page, tick_hundredths(mark.tick - lane.origin, base));
        html_raw(page, "\">");
        html_cp932_text(page, trimmed(mark.label.c_str()));
        html_raw(page, "</text>");
    }
    html_raw(page, "</g>\n");
}

void write_measures(HtmlPage& page, const RollLane& lane, std::uint16_t base, unsigned height) {
    if (lane.measures.empty()) return;
    html_raw(page, "<path class=\"ms\" d=\"");
    for (const RollMeasure& measure : lane.measures) {
        // From the lane's top to its bottom; height is in pixels and the tail in hundredths, hence
        // the factor of 100.
        html_path_move(page, tick_hundredths(measure.tick - lane.origin, base), 0, 'v', height * 100);
    }
    html_raw(page, "\"/>\n<g class=\"mn\" transform=\"translate(2 9)\">");
    for (const RollMeasure& measure : lane.measures) {
        html_raw(page, "<text x=\"");
        html_pixels(page, tick_hundredths(measure.tick - lane.origin, base));
        html_raw(page, "\">");
        html_number(page, measure.number);
        html_raw(page, "</text>");
    }
    html_raw(page, "</g>\n");
}

void write_lane(HtmlPage& page, const SongPage& song, const RollLane& lane) {
    std::uint16_t base = drawn_time_base(song.header);
    LaneRows rows = lane_rows(lane);
    // Four pixels are left below the last row: 13 melodic rows give 24 + 78 + 4 = 106. The label's
    // SVG takes the same height, which keeps names and rows level.
    unsigned height = rows.top + rows.count * rows.row_height + 4;
    std::uint64_t width = tick_hundredths(lane.end_tick - lane.origin, base) + lane_margin;
    html_raw(page, "<section class=\"lane");
    if (lane.rhythm) html_raw(page, " rhythm");
    html_raw(page, "\" data-track=\"");
    html_number(page, lane.track_number);
    html_raw(page, "\" data-notes=\"");
    html_number(page, lane.sounding_notes);
    html_raw(page, "\" data-bars=\"");
    html_number(page, static_cast<long long>(lane.bars.size()));
    html_raw(page, "\">\n");
    write_lane_label(page, song, lane, rows, height);
    // Whole pixels: the last bar may end within the last one.
    html_raw(page, "<svg class=\"notes\" width=\"");
    html_number(page, static_cast<long long>((width + 99) / 100));
    html_raw(page, "\" height=\"");
    html_number(page, height);
    html_raw(page, "\">\n");
    // SVG paints in document order, so the measure lines lie under the bars and the marks on top.
    write_measures(page, lane, base, height);
    // Finds the shades in use first, so that no empty path is written; velocity_shade keeps the
    // index below 4.
    bool shaded[4] = {};
    for (const RollBar& bar : lane.bars) shaded[bar.shade] = true;
    for (std::uint8_t shade = 0; shade < 4; ++shade)
        if (shaded[shade]) write_shade(page, lane, rows, base, shade);
    write_marks(page, lane, base);
    html_raw(page, "</svg>\n</section>\n");
}

}  // namespace

// A lane without sounding notes is not stored, but its measures still count toward most_measures.
// The figures are read before the move, which empties the lane.
void add_lane(SongPage& song, RollLane&& lane) {
    song.most_measures = std::max(song.most_measures, lane.measure_count);
    song.sounding_notes += lane.sounding_notes;
    if (lane.sounding_notes != 0) song.lanes.push_back(std::move(lane));
}

std::uint64_t tick_hundredths(std::uint32_t ticks, std::uint16_t time_base) {
    std::uint16_t base = time_base == 0 ? 48 : time_base;
    // Rounds to the nearest hundredth by adding half the base: 1 tick at base 36 is (2400 + 18) /
    // 36 = 67. The product is made in 64 bits because a 32-bit one would overflow from about 1.8
    // million ticks.
    return (std::uint64_t{ticks} * 2400 + base / 2) / base;
}

void write_song_page(HtmlPage& page, const SongPage& song) {
    char title[title_width + 2];
    std::string shown_title = trimmed(field_text(song.header.raw + song_title_offset, title));
    // A song without a title goes by its file's name.
    const std::string& heading = shown_title.empty() ? song.shown_name : shown_title;
    write_page_head(page, heading);
    html_raw(page, "<p class=\"up\"><a href=\"index.html\">All songs</a></p>\n<h1>");
    html_cp932_text(page, heading);
    html_raw(page, "</h1>\n");
    write_song_figures(page, song);
    std::string memo[memo_line_count];
    std::size_t lines = 0;
    for (std::size_t line = 0; line < memo_line_count; ++line) {
        char text[memo_line_width + 2];
        memo[line] = trimmed(field_text(song_memo_line(song.header, line), memo_line_width, text, sizeof text));
        if (!memo[line].empty()) lines = line + 1;
    }
    // The empty lines after the last that holds a text are left out.
    if (lines != 0) {
        html_raw(page, "<pre class=\"memo\">");
        for (std::size_t line = 0; line < lines; ++line) {
            html_cp932_text(page, memo[line]);
            // Written as markup because the escaping of html_cp932_text would turn a line end into
            // "?".
            html_raw(page, "\n");
        }
        html_raw(page, "</pre>\n");
    }
    if (!song.message.empty()) {
        html_raw(page, "<p class=\"message\">");
        html_cp932_text(page, song.message);
        html_raw(page, "</p>\n");
    }
    html_raw(page, "<div class=\"roll\">\n");
    for (const RollLane& lane : song.lanes) write_lane(page, song, lane);
    html_raw(page, "</div>\n");
    write_page_end(page);
}

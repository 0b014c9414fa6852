#include "html/song_page.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "html/page_frame.h"
#include "render/track_header.h"
#include "song/clean_text.h"
#include "song/event_names.h"
#include "song/note_names.h"

namespace {

// A lane, top down: a band for the marks and their labels (up to four rows
// of them), the rows of its keys, and a strip per controller and one for
// the bend. Its label column is as high as the lane.
constexpr unsigned label_row_height = 11;
constexpr unsigned max_label_rows = 4;
constexpr unsigned note_row_height = 6;
constexpr unsigned rhythm_row_height = 10;
constexpr unsigned strip_height = 22;
constexpr unsigned strip_span = 20;  // the values' height within a strip
constexpr unsigned lowest_lane = 72;
constexpr std::uint64_t rhythm_mark_width = 300;  // hundredths
constexpr std::uint64_t roll_margin = 2400;
// Labels are set at 10 pixels in the monospace family: a double-byte
// character one em, a single-byte one 0.6 em, in hundredths of a pixel.
constexpr std::uint64_t wide_char = 1000;
constexpr std::uint64_t narrow_char = 600;
constexpr std::uint64_t label_offset = 200;  // from its mark
constexpr std::uint64_t label_gap = 200;
// The measure numbers, 9 pixels in the monospace family.
constexpr std::uint64_t number_char = 540;

// The rows of a lane, top to bottom: every key of the lane's range, or for a
// rhythm track each key that its notes strike.
struct LaneRows {
    std::uint8_t row_of_key[128] = {};
    std::uint8_t keys[128] = {};  // the key of each row
    unsigned count = 0;
    unsigned row_height = note_row_height;
};

LaneRows lane_rows(const RollLane& lane) {
    LaneRows rows;
    if (lane.bars.empty()) return rows;
    bool used[128] = {};
    for (const RollBar& bar : lane.bars) used[bar.key] = true;
    int high = 127;
    while (high > 0 && !used[high]) --high;
    int low = 0;
    while (low < high && !used[low]) ++low;
    if (lane.rhythm) rows.row_height = rhythm_row_height;
    for (int key = high; key >= low; --key) {
        if (lane.rhythm && !used[key]) continue;
        rows.row_of_key[key] = static_cast<std::uint8_t>(rows.count);
        rows.keys[rows.count++] = static_cast<std::uint8_t>(key);
    }
    return rows;
}

// Measure n of every lane starts at the same place: the sum of the widest
// measures before it, in ticks.
struct Ruler {
    int first = 1;                     // the number of its first measure
    std::vector<std::uint64_t> start;  // of each measure, and the end after the last
    std::vector<std::uint32_t> width;
};

Ruler song_ruler(const SongPage& song) {
    Ruler ruler;
    int last = 0;
    bool any = false;
    for (const RollLane& lane : song.lanes) {
        if (lane.measures.empty()) continue;
        ruler.first = any ? std::min(ruler.first, lane.first_measure) : lane.first_measure;
        last = std::max(last, lane.first_measure + static_cast<int>(lane.measures.size()) - 1);
        any = true;
    }
    std::size_t count = any ? static_cast<std::size_t>(last - ruler.first + 1) : 0;
    ruler.width.assign(count, 0);
    for (const RollLane& lane : song.lanes) {
        for (std::size_t m = 0; m < lane.measures.size(); ++m) {
            std::uint32_t& width = ruler.width[static_cast<std::size_t>(lane.first_measure - ruler.first) + m];
            width = std::max(width, lane.measures[m].width);
        }
    }
    ruler.start.assign(count + 1, 0);
    for (std::size_t m = 0; m < count; ++m) ruler.start[m + 1] = ruler.start[m] + ruler.width[m];
    return ruler;
}

// The ruler's tick of a lane's tick in measure `measure`.
std::uint64_t ruler_tick(const Ruler& ruler, const RollLane& lane, int measure, std::uint32_t tick) {
    std::size_t in_lane = static_cast<std::size_t>(std::max(0, measure - lane.first_measure));
    std::uint32_t lane_start = in_lane < lane.measures.size() ? lane.measures[in_lane].start : lane.measure_start;
    int column = std::clamp(measure - ruler.first, 0, static_cast<int>(ruler.start.size()) - 1);
    return ruler.start[static_cast<std::size_t>(column)] + (tick > lane_start ? tick - lane_start : 0);
}

struct Drawing {
    const Ruler& ruler;
    std::uint16_t base;
    std::uint64_t width;  // hundredths, the roll's
    std::uint64_t x(const RollLane& lane, int measure, std::uint32_t tick) const {
        return tick_hundredths(ruler_tick(ruler, lane, measure, tick), base);
    }
};

// Where a bar is drawn, in hundredths: from its first strike to the end of
// its last gate, or a rhythm track's short mark.
struct BarSpan {
    std::uint64_t x;
    std::uint64_t end;
    std::uint64_t sound_end;  // where its last gate ends, a rhythm track's too
};

BarSpan bar_span(const RollLane& lane, const RollBar& bar, const Drawing& drawing) {
    std::uint64_t x = drawing.x(lane, bar.place.measure, bar.start);
    std::uint64_t end = drawing.x(lane, bar.last_place.measure, bar.last_start) + tick_hundredths(bar.last_gate, drawing.base);
    return {x, lane.rhythm ? x + rhythm_mark_width : std::max(x, end), end};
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

bool is_lead_byte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// The width of a code page 932 text as labels are set; `bytes` gets how
// many of its bytes fit within `room` with an ellipsis after them.
std::uint64_t label_width(std::string_view text) {
    std::uint64_t width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            width += wide_char;
            ++i;
        } else {
            width += narrow_char;
        }
    }
    return width;
}

std::size_t bytes_within(std::string_view text, std::uint64_t room) {
    std::uint64_t width = narrow_char;  // the ellipsis
    std::size_t fit = 0;
    for (std::size_t i = 0; i < text.size();) {
        bool wide = is_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        width += wide ? wide_char : narrow_char;
        if (width > room) break;
        i += wide ? 2 : 1;
        fit = i;
    }
    return fit;
}

// A mark's label as it is set: its row, and the bytes of its text shown
// (all of them, or fewer and an ellipsis).
struct PlacedLabel {
    std::size_t mark;
    std::uint64_t x;  // hundredths, the label's left edge
    unsigned row;
    std::size_t bytes;
    bool cut;
};

// Each label in the first row where the one before it has ended; where no
// row has room, the one that ends first is cut short before it, and when
// that leaves it no character the new label is not set (its text stays in
// its mark's tooltip).
std::vector<PlacedLabel> place_labels(const RollLane& lane, const std::vector<std::string>& texts,
                                      const Drawing& drawing, unsigned& rows_used) {
    std::vector<PlacedLabel> placed;
    std::array<std::uint64_t, max_label_rows> row_end{};
    std::array<std::size_t, max_label_rows> row_last{};
    std::array<bool, max_label_rows> row_taken{};
    rows_used = 0;
    for (std::size_t i = 0; i < lane.marks.size(); ++i) {
        if (texts[i].empty()) continue;
        const RollMark& mark = lane.marks[i];
        std::uint64_t x = drawing.x(lane, mark.measure, mark.tick) + label_offset;
        unsigned row = 0;
        while (row < max_label_rows && row_taken[row] && row_end[row] > x) ++row;
        if (row == max_label_rows) {
            row = static_cast<unsigned>(std::min_element(row_end.begin(), row_end.end()) - row_end.begin());
            PlacedLabel& before = placed[row_last[row]];
            std::uint64_t room = x > before.x + label_gap ? x - label_gap - before.x : 0;
            std::size_t fit = bytes_within(texts[before.mark], room);
            if (fit == 0) continue;
            before.bytes = fit;
            before.cut = true;
        }
        placed.push_back({i, x, row, texts[i].size(), false});
        row_taken[row] = true;
        row_end[row] = x + label_width(texts[i]) + label_gap;
        row_last[row] = placed.size() - 1;
        rows_used = std::max(rows_used, row + 1);
    }
    return placed;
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

bool black_key(unsigned key) {
    unsigned pitch = key % 12;
    return pitch == 1 || pitch == 3 || pitch == 6 || pitch == 8 || pitch == 10;
}

std::string strip_name(int controller) {
    if (controller == roll_bend) return event_name(code_pitch_bend);
    const char* name = controller_name(static_cast<unsigned>(controller));
    return *name == '\0' ? std::string("CONTROL ") + std::to_string(controller) : name;
}

// The heights of a lane's parts.
struct LaneLayout {
    LaneRows rows;
    std::vector<std::string> texts;  // each mark's label, "" for none
    std::vector<PlacedLabel> labels;
    std::vector<BarSpan> spans;  // each bar's
    unsigned band = 0;   // the marks' band, above the rows
    unsigned strips = 0;  // the first strip's top
    unsigned height = 0;
};

std::string mark_text(const RollMark& mark) {
    switch (mark.kind) {
        case RollMarkKind::repeat_start:
            return "Repeat";
        case RollMarkKind::repeat_end:
            return "Repeat end x" + std::to_string(mark.value);
        default:
            return trimmed(mark.label.c_str());
    }
}

LaneLayout lane_layout(const RollLane& lane, const Drawing& drawing) {
    LaneLayout layout;
    layout.rows = lane_rows(lane);
    for (const RollMark& mark : lane.marks)
        layout.texts.push_back(mark.kind == RollMarkKind::repeat_start || mark.kind == RollMarkKind::repeat_end
                                   ? std::string()
                                   : mark_text(mark));
    unsigned rows_used = 0;
    layout.labels = place_labels(lane, layout.texts, drawing, rows_used);
    layout.spans.reserve(lane.bars.size());
    for (const RollBar& bar : lane.bars) layout.spans.push_back(bar_span(lane, bar, drawing));
    // Room for one row of labels at least, so that every mark stands out.
    layout.band = 4 + std::max(1u, rows_used) * label_row_height;
    layout.strips = layout.band + layout.rows.count * layout.rows.row_height + 2;
    layout.height = std::max(lowest_lane, layout.strips + static_cast<unsigned>(lane.strips.size()) * strip_height + 2);
    return layout;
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

void put_text_at(HtmlPage& page, unsigned x, unsigned y) {
    html_raw(page, "<text x=\"");
    html_number(page, x);
    html_raw(page, "\" y=\"");
    html_number(page, y);
    html_raw(page, "\">");
}

// The label column: the track's figures, and beside the rows the key ruler
// (or a rhythm track's row names) and the strips' names.
void write_lane_label(HtmlPage& page, const SongPage& song, const RollLane& lane, const LaneLayout& layout) {
    const LaneRows& rows = layout.rows;
    html_raw(page, "<div class=\"label\"><h3>Track ");
    html_number(page, lane.track_number);
    html_line(page, "</h3>");
    const std::string comment = trimmed(lane.comment.c_str());
    if (!comment.empty()) {
        html_raw(page, "<p class=\"comment\">");
        html_cp932_text(page, comment);
        html_line(page, "</p>");
    }
    html_raw(page, "<p>CH ");
    html_utf8_text(page, trimmed(channel_text(lane.channel, false).text));
    html_raw(page, " &middot; ");
    html_utf8_text(page, mode_name(lane.mode));
    html_raw(page, " &middot; KEY ");
    put_key_shift(page, lane.key_shift);
    html_line(page, "</p>");
    if (rows.count != 0 && !lane.rhythm) {
        html_raw(page, "<p class=\"range\">");
        html_utf8_text(page, trimmed(note_name(rows.keys[rows.count - 1], 0)));
        html_raw(page, " &ndash; ");
        html_utf8_text(page, trimmed(note_name(rows.keys[0], 0)));
        html_line(page, "</p>");
    }
    html_raw(page, "<svg class=\"side\" width=\"90\" height=\"");
    html_number(page, layout.height);
    html_raw(page, "\">");
    if (lane.rhythm) {
        for (unsigned row = 0; row < rows.count; ++row) {
            put_text_at(page, 88, layout.band + row * rows.row_height + rows.row_height - 1);
            html_cp932_text(page, rhythm_row_name(song.header, rows.keys[row]));
            html_raw(page, "</text>");
        }
    } else if (rows.count != 0) {
        // A keyboard on its side: the black keys shaded, each C named.
        html_raw(page, "<path class=\"wk\" d=\"M66 ");
        html_number(page, layout.band);
        html_raw(page, "h24v");
        html_number(page, rows.count * rows.row_height);
        html_raw(page, "h-24z\"/><path class=\"bk\" d=\"");
        for (unsigned row = 0; row < rows.count; ++row) {
            if (!black_key(rows.keys[row])) continue;
            html_path_move(page, 6600, layout.band + row * rows.row_height + rows.row_height / 2, 'h', 1600);
        }
        html_raw(page, "\"/>");
        for (unsigned row = 0; row < rows.count; ++row) {
            if (rows.keys[row] % 12 != 0) continue;
            html_raw(page, "<text x=\"63\" y=\"");
            html_number(page, layout.band + row * rows.row_height + rows.row_height);
            html_raw(page, "\">");
            html_utf8_text(page, trimmed(note_name(rows.keys[row], 0)));
            html_raw(page, "</text>");
        }
    }
    for (std::size_t i = 0; i < lane.strips.size(); ++i) {
        put_text_at(page, 88, layout.strips + static_cast<unsigned>(i) * strip_height + 14);
        html_utf8_text(page, strip_name(lane.strips[i].controller));
        html_raw(page, "</text>");
    }
    html_line(page, "</svg></div>");
}

// A lane's bars are drawn in pieces of the roll, each its own picture that
// the browser lays out only when it comes into view: a long roll holds
// hundreds of thousands of bars. A piece ends at a measure's start that no
// bar crosses, once it is piece_width wide; the last runs to the roll's end.
constexpr std::uint64_t piece_width = 204800;  // hundredths

std::vector<std::uint64_t> piece_starts(const RollLane& lane, const std::vector<BarSpan>& spans,
                                        const Drawing& drawing) {
    // The furthest end of the bars that begin in each measure of the ruler. A
    // bar stands at or after its measure's start, so every bar before a
    // measure's start is counted in a measure before it.
    const Ruler& ruler = drawing.ruler;
    std::vector<std::uint64_t> reach(ruler.start.size(), 0);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        int column = std::clamp(lane.bars[i].place.measure - ruler.first, 0, static_cast<int>(reach.size()) - 1);
        reach[static_cast<std::size_t>(column)] = std::max(reach[static_cast<std::size_t>(column)], spans[i].end);
    }
    std::vector<std::uint64_t> starts{0};
    std::uint64_t before = 0;  // the furthest end of the bars of the measures before the cut
    for (std::size_t m = 0; m < ruler.start.size(); ++m) {
        std::uint64_t cut = tick_hundredths(ruler.start[m], drawing.base);
        if (cut - starts.back() >= piece_width && before <= cut && cut < drawing.width) starts.push_back(cut);
        before = std::max(before, reach[m]);
    }
    return starts;
}

void put_text(char*& at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
}

void put_place(char*& at, RollPlace place) {
    at = html_put_number(at, place.measure);
    *at++ = ':';
    at = html_put_number(at, place.step);
}

// A bar and its tooltip, built in place: <path d="M0 30h12"><title>D 4 62
// v100 g24 1:1</title></path>, a tied chain's place "1:1-2:3". A note's name
// is the program's own text, which needs no escape.
void write_bar(HtmlPage& page, const RollBar& bar, std::uint64_t x, unsigned y, std::uint64_t width) {
    char text[2 * html_pixels_room + 7 * html_number_room + 64];
    char* at = text;
    put_text(at, "<path d=\"M");
    at = html_put_pixels(at, x);
    *at++ = ' ';
    at = html_put_number(at, y);
    *at++ = 'h';
    at = html_put_pixels(at, width);
    put_text(at, "\"><title>");
    std::size_t name = 0;
    while (name < sizeof bar.name && bar.name[name] != '\0') ++name;
    while (name > 0 && bar.name[name - 1] == ' ') --name;
    put_text(at, {bar.name, name});
    *at++ = ' ';
    at = html_put_number(at, bar.key);
    put_text(at, " v");
    at = html_put_number(at, bar.velocity);
    put_text(at, " g");
    at = html_put_number(at, bar.gate);
    *at++ = ' ';
    put_place(at, bar.place);
    if (bar.last_place.measure != bar.place.measure || bar.last_place.step != bar.place.step) {
        *at++ = '-';
        put_place(at, bar.last_place);
    }
    put_text(at, "</title></path>");
    page.text.append(text, at);
}

// The lane's bars, piece by piece, in each grouped by shade, every bar an
// element with its tooltip.
void write_bars(HtmlPage& page, const RollLane& lane, const LaneLayout& layout, const Drawing& drawing) {
    if (lane.bars.empty()) return;
    const LaneRows& rows = layout.rows;
    const std::vector<BarSpan>& spans = layout.spans;
    std::vector<std::uint64_t> starts = piece_starts(lane, spans, drawing);
    // The bars in the order they are written: by piece, then shade, then as
    // the track holds them (a counting sort on piece and shade).
    std::vector<std::uint32_t> group_of(lane.bars.size());
    std::vector<std::uint32_t> group_start(starts.size() * 4 + 1, 0);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        auto piece = static_cast<std::uint32_t>(std::upper_bound(starts.begin(), starts.end(), spans[i].x) - starts.begin() - 1);
        group_of[i] = piece * 4 + lane.bars[i].shade;
        ++group_start[group_of[i] + 1];
    }
    for (std::size_t g = 1; g < group_start.size(); ++g) group_start[g] += group_start[g - 1];
    std::vector<std::uint32_t> order(lane.bars.size());
    {
        std::vector<std::uint32_t> next(group_start.begin(), group_start.end() - 1);
        for (std::uint32_t i = 0; i < order.size(); ++i) order[next[group_of[i]]++] = i;
    }
    for (std::size_t piece = 0; piece < starts.size(); ++piece) {
        std::uint64_t from = starts[piece];
        std::uint64_t to = piece + 1 < starts.size() ? starts[piece + 1] : drawing.width;
        html_raw(page, "<div class=\"c\" style=\"--w:");
        html_pixels(page, to - from);
        html_raw(page, "px\"><svg class=\"bars w\" height=\"");
        html_number(page, layout.height);
        html_raw(page, "\"><g class=\"t\">");
        for (std::uint32_t shade = 0; shade < 4; ++shade) {
            std::uint32_t group = static_cast<std::uint32_t>(piece) * 4 + shade;
            if (group_start[group] == group_start[group + 1]) continue;
            html_raw(page, "<g class=\"v");
            html_number(page, shade);
            html_raw(page, "\">");
            for (std::uint32_t at = group_start[group]; at < group_start[group + 1]; ++at) {
                const RollBar& bar = lane.bars[order[at]];
                const BarSpan& span = spans[order[at]];
                write_bar(page, bar, span.x - from,
                          layout.band + rows.row_of_key[bar.key] * rows.row_height + rows.row_height / 2,
                          span.end - span.x);
            }
            html_raw(page, "</g>");
        }
        html_line(page, "</g></svg></div>");
    }
}

constexpr const char* mark_class[roll_mark_kind_count] = {"rs", "re", "sm", "kc", "cm", "tp", "pg"};

void write_marks(HtmlPage& page, const RollLane& lane, const LaneLayout& layout, const Drawing& drawing) {
    if (lane.marks.empty()) return;
    html_raw(page, "<g class=\"mk\">");
    for (const RollMark& mark : lane.marks) {
        html_raw(page, "<path class=\"");
        html_raw(page, mark_class[static_cast<int>(mark.kind)]);
        html_raw(page, "\" d=\"");
        html_path_move(page, drawing.x(lane, mark.measure, mark.tick), 2, 'v', (layout.band - 2) * 100);
        html_raw(page, "\"><title>");
        html_cp932_text(page, mark_text(mark));
        html_raw(page, "</title></path>");
    }
    html_line(page, "</g>");
    if (layout.labels.empty()) return;
    // Their labels beside them, cut short where the next one stands.
    html_raw(page, "<g class=\"ml\">");
    for (const PlacedLabel& label : layout.labels) {
        const std::string& text = layout.texts[label.mark];
        std::string_view shown(text.data(), label.bytes);
        html_raw(page, "<text x=\"");
        html_pixels(page, label.x);
        html_raw(page, "\" y=\"");
        html_number(page, 4 + (label.row + 1) * label_row_height - 2);
        html_raw(page, "\" textLength=\"");
        html_pixels(page, label_width(shown) + (label.cut ? narrow_char : 0));
        html_raw(page, "\">");
        html_cp932_text(page, shown);
        if (label.cut) html_raw(page, "&hellip;");
        html_raw(page, "</text>");
    }
    html_line(page, "</g>");
}

// A y of a strip for `value` on its full scale.
std::uint64_t strip_y(unsigned top, int controller, int value) {
    std::uint64_t span = strip_span * 100;
    std::uint64_t above = controller == roll_bend ? static_cast<std::uint64_t>(value + 8192) * span / 16383
                                                  : static_cast<std::uint64_t>(value) * span / 127;
    return (top + 1) * 100 + span - above;
}

void put_pair(HtmlPage& page, char command, std::uint64_t value) {
    page.text.push_back(command);
    html_pixels(page, value);
}

void write_strips(HtmlPage& page, const RollLane& lane, const LaneLayout& layout, const Drawing& drawing,
                  std::uint64_t lane_end) {
    for (std::size_t i = 0; i < lane.strips.size(); ++i) {
        const RollStrip& strip = lane.strips[i];
        unsigned top = layout.strips + static_cast<unsigned>(i) * strip_height;
        html_raw(page, "<g class=\"strip\" data-controller=\"");
        if (strip.controller == roll_bend)
            html_raw(page, "bend");
        else
            html_number(page, strip.controller);
        html_raw(page, "\" data-points=\"");
        html_number(page, static_cast<long long>(strip.points.size()));
        html_raw(page, "\"><path class=\"sb\" d=\"");
        html_path_move(page, 0, top + 1 + strip_span / 2, 'H', drawing.width);
        html_raw(page, "\"/><path class=\"sl\" d=\"");
        for (std::size_t p = 0; p < strip.points.size(); ++p) {
            const RollPoint& point = strip.points[p];
            std::uint64_t x = drawing.x(lane, point.measure, point.tick);
            std::uint64_t y = strip_y(top, strip.controller, point.value);
            if (p == 0) {
                put_pair(page, 'M', x);
                put_pair(page, ' ', y);
            } else {
                put_pair(page, 'H', x);
                put_pair(page, 'V', y);
            }
        }
        put_pair(page, 'H', std::max(lane_end, drawing.x(lane, strip.points.back().measure, strip.points.back().tick)));
        html_line(page, "\"/></g>");
    }
}

// Where the lane's measures are shorter than the ruler's, the rest shaded.
void write_rests(HtmlPage& page, const RollLane& lane, const LaneLayout& layout, const Drawing& drawing) {
    bool any = false;
    for (std::size_t m = 0; m < lane.measures.size(); ++m) {
        std::size_t column = static_cast<std::size_t>(lane.first_measure - drawing.ruler.first) + m;
        std::uint32_t short_by = drawing.ruler.width[column] - lane.measures[m].width;
        if (short_by == 0) continue;
        if (!any) {
            html_raw(page, "<path class=\"rest\" stroke-width=\"");
            html_number(page, layout.height);
            html_raw(page, "\" d=\"");
            any = true;
        }
        std::uint64_t from = tick_hundredths(drawing.ruler.start[column] + lane.measures[m].width, drawing.base);
        std::uint64_t to = tick_hundredths(drawing.ruler.start[column + 1], drawing.base);
        html_path_move(page, from, layout.height / 2, 'h', to - from);
    }
    if (any) html_line(page, "\"/>");
}

void put_roll_width(HtmlPage& page, const Drawing& drawing) {
    html_number(page, static_cast<long long>((drawing.width + 99) / 100));
}

void write_lane(HtmlPage& page, const SongPage& song, const RollLane& lane, const LaneLayout& layout,
                const Drawing& drawing) {
    html_raw(page, "<section class=\"lane");
    if (lane.rhythm) html_raw(page, " rhythm");
    if (lane.mode == 1) html_raw(page, " mute");
    html_raw(page, "\" data-track=\"");
    html_number(page, lane.track_number);
    html_raw(page, "\" data-notes=\"");
    html_number(page, lane.sounding_notes);
    html_raw(page, "\" data-bars=\"");
    html_number(page, static_cast<long long>(lane.bars.size()));
    // Its height known before it is laid out: a lane out of view is not.
    html_raw(page, "\" style=\"--h:");
    html_number(page, layout.height);
    html_line(page, "px\">");
    write_lane_label(page, song, lane, layout);
    // The roll of the lane: one picture of all but its bars (shorter
    // measures, octave lines, strips and marks), and over it the bars in pieces.
    html_line(page, "<div class=\"notes\">");
    html_raw(page, "<svg class=\"over w\" width=\"");
    put_roll_width(page, drawing);
    html_raw(page, "\" height=\"");
    html_number(page, layout.height);
    html_line(page, "\">");
    html_line(page, "<g class=\"t\">");
    write_rests(page, lane, layout, drawing);
    // A faint line below each C, where the octave begins.
    const LaneRows& rows = layout.rows;
    if (!lane.rhythm && rows.count != 0) {
        html_raw(page, "<path class=\"oc\" d=\"");
        for (unsigned row = 0; row < rows.count; ++row) {
            if (rows.keys[row] % 12 != 0) continue;
            html_path_move(page, 0, layout.band + (row + 1) * rows.row_height, 'H', drawing.width);
        }
        html_line(page, "\"/>");
    }
    std::uint64_t lane_end = lane.measures.empty() ? 0 : tick_hundredths(
        drawing.ruler.start[static_cast<std::size_t>(lane.first_measure - drawing.ruler.first) + lane.measures.size()],
        drawing.base);
    write_strips(page, lane, layout, drawing, lane_end);
    write_marks(page, lane, layout, drawing);
    html_line(page, "</g>");
    html_line(page, "</svg>");
    write_bars(page, lane, layout, drawing);
    html_line(page, "</div>");
    html_line(page, "</section>");
}

// The numbers of the measures at their starts, above the lanes; a number
// with no room before the next is left out (its line still stands).
void write_measure_numbers(HtmlPage& page, const Drawing& drawing) {
    html_raw(page, "<div class=\"ruler\"><div class=\"corner\">MEAS</div><svg class=\"w\" width=\"");
    put_roll_width(page, drawing);
    html_raw(page, "\" height=\"14\"><g class=\"t\">");
    std::uint64_t free_from = 0;
    for (std::size_t m = 0; m < drawing.ruler.width.size(); ++m) {
        std::uint64_t x = tick_hundredths(drawing.ruler.start[m], drawing.base);
        if (m != 0 && x < free_from) continue;
        std::string number = std::to_string(drawing.ruler.first + static_cast<int>(m));
        html_raw(page, "<text x=\"");
        html_pixels(page, x);
        html_raw(page, "\" y=\"11\">");
        html_raw(page, number);
        html_raw(page, "</text>");
        free_from = x + number.size() * number_char + label_gap;
    }
    html_line(page, "</g></svg></div>");
}

// A line at each measure's start across every lane, drawn once.
void write_measure_lines(HtmlPage& page, const Drawing& drawing, unsigned height) {
    html_raw(page, "<svg class=\"grid w\" width=\"");
    put_roll_width(page, drawing);
    html_raw(page, "\" height=\"");
    html_number(page, height);
    html_raw(page, "\"><g class=\"t\"><path class=\"ms\" d=\"");
    for (std::size_t m = 0; m < drawing.ruler.start.size(); ++m)
        html_path_move(page, tick_hundredths(drawing.ruler.start[m], drawing.base), 0, 'v', height * 100ull);
    html_line(page, "\"/></g></svg>");
}

void write_zoom_and_legend(HtmlPage& page) {
    html_line(page, "<input type=\"radio\" name=\"zoom\" id=\"z1\" checked><label for=\"z1\">24</label>"
                    "<input type=\"radio\" name=\"zoom\" id=\"z2\"><label for=\"z2\">48</label>"
                    "<input type=\"radio\" name=\"zoom\" id=\"z4\"><label for=\"z4\">96</label>"
                    "<span class=\"unit\">pixels a quarter note</span>");
    html_line(page, "<p class=\"legend\"><span class=\"rs\">repeat</span><span class=\"sm\">same measure</span>"
                    "<span class=\"kc\">key</span><span class=\"cm\">comment</span><span class=\"tp\">tempo</span>"
                    "<span class=\"pg\">program</span><span class=\"rest\">rest of a shorter measure</span></p>");
}

void write_roll(HtmlPage& page, const SongPage& song) {
    if (song.lanes.empty()) return;
    Ruler ruler = song_ruler(song);
    Drawing drawing{ruler, drawn_time_base(song.header), 0};
    std::uint64_t end = tick_hundredths(ruler.start.back(), drawing.base);
    std::vector<LaneLayout> layouts;
    unsigned height = 0;
    for (const RollLane& lane : song.lanes) {
        layouts.push_back(lane_layout(lane, drawing));
        height += layouts.back().height + 1;
        // Bars whose gates run past the last measure widen the roll.
        for (const BarSpan& span : layouts.back().spans) end = std::max(end, span.sound_end);
        // A label at the end runs on past the last measure.
        for (const PlacedLabel& label : layouts.back().labels)
            end = std::max(end, label.x + label_width(std::string_view(layouts.back().texts[label.mark]).substr(0, label.bytes)) +
                                    (label.cut ? narrow_char : 0));
    }
    drawing.width = end + roll_margin;
    html_line(page, "<div class=\"view\">");
    write_zoom_and_legend(page);
    html_raw(page, "<div class=\"roll\" style=\"--w:");
    put_roll_width(page, drawing);
    html_line(page, "px\">");
    html_line(page, "<div class=\"inner\">");
    write_measure_numbers(page, drawing);
    html_line(page, "<div class=\"lanes\">");
    for (std::size_t i = 0; i < song.lanes.size(); ++i) write_lane(page, song, song.lanes[i], layouts[i], drawing);
    write_measure_lines(page, drawing, height);
    html_line(page, "</div>");
    html_line(page, "</div>");
    html_line(page, "</div>");
    html_line(page, "</div>");
}

}  // namespace

void add_lane(SongPage& song, RollLane&& lane) {
    song.most_measures = std::max(song.most_measures, lane.measure_count);
    song.sounding_notes += lane.sounding_notes;
    if (lane.sounding_notes != 0) ++song.note_lanes;
    if (lane_drawn(lane)) song.lanes.push_back(std::move(lane));
}

std::uint64_t tick_hundredths(std::uint64_t ticks, std::uint16_t time_base) {
    std::uint16_t base = time_base == 0 ? 48 : time_base;
    return (ticks * 2400 + base / 2) / base;
}

void write_song_page(HtmlPage& page, const SongPage& song) {
    char title[title_width + 2];
    std::string shown_title = trimmed(field_text(song.header.raw + song_title_offset, title));
    // A song without a title goes by its file's name.
    const std::string& heading = shown_title.empty() ? song.shown_name : shown_title;
    write_page_head(page, heading);
    html_line(page, "<p class=\"up\"><a href=\"index.html\">All songs</a></p>");
    html_raw(page, "<h1>");
    html_cp932_text(page, heading);
    html_line(page, "</h1>");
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
            html_line_end(page);
        }
        html_line(page, "</pre>");
    }
    if (!song.message.empty()) {
        html_raw(page, "<p class=\"message\">");
        html_cp932_text(page, song.message);
        html_line(page, "</p>");
    }
    write_roll(page, song);
    write_page_end(page);
}

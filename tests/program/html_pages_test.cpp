// --html DIR through the program: each song's page draws its tracks as the
// hand works them out (24 pixels a quarter note; measure n of every lane at
// the same x, as wide as its widest lane's; a lane's band of 15 pixels for
// one row of mark labels, 11 more a row, above rows of 6, or 10 on a rhythm
// track, a bar's row at its key from the lane's highest key down, and a
// strip of 22 a controller below), the catalogue counts what is drawn, texts
// are escaped, and a second run into the folder replaces only its own pages:
// nothing it finds in the folder is followed, waited on or written through,
// a run ended before its pages are put in place leaves the earlier ones
// whole, and two runs never write into one folder at once.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "fixture/folder_tree.h"
#include "song_builder/rcp_builder.h"

namespace {

std::string text_of(const std::string& path) {
    Bytes bytes = read_file(path);
    return {bytes.begin(), bytes.end()};
}

bool exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// A song of one track built by `fill`, time base 48 unless it sets another.
Bytes one_track(const std::function<void(SongBuilder&, TrackBuilder&)>& fill) {
    SongBuilder song;
    song.track_count(1).time_base(48).tempo(120).beat(4, 4);
    TrackBuilder& track = song.add_track();
    fill(song, track);
    return song.bytes();
}

struct PageCase {
    const char* what;
    Bytes song;
    std::vector<std::string> args;      // before the folder and the song
    std::vector<std::string> expected;  // pieces the page holds, worked out by hand
    std::vector<std::string> absent;    // pieces it must not hold
};

// Notes at ticks 0, 48 and 72 of keys 62, 60 and 64, one in each shade but
// one; a rest that is not drawn (nor counted as a step, as it takes no
// time). The range is 60-64, so key 64 is row 0, its middle at 15 + 3.
void three_notes(SongBuilder& song, TrackBuilder& track) {
    song.title("T");
    track.note(62, 48, 24, 100).note(61, 0, 10, 0).note(60, 24, 12, 40).note(64, 48, 30, 10).measure_end().end();
}

const std::vector<std::string> three_notes_drawn = {
    "data-notes=\"3\" data-bars=\"3\"",
    "<g class=\"v3\"><path d=\"M0 30h12\"><title>D 4 62 v100 g24 1:1</title></path></g>",
    "<g class=\"v1\"><path d=\"M24 42h6\"><title>C 4 60 v40 g12 1:2</title></path></g>",
    "<g class=\"v0\"><path d=\"M36 18h15\"><title>E 4 64 v10 g30 1:3</title></path></g>",
    // The measure of 120 ticks starts at 0 and ends at 60; the lane is 72
    // high (its least), the lines across it and its border 73.
    "<path class=\"ms\" d=\"M0 0v73M60 0v73\"/>",
    "<text x=\"0\" y=\"11\">1</text>",
    // The roll is 24 pixels wider than its last measure's end: one piece of
    // bars (their shades in order) under the picture of the rest.
    "data-bars=\"3\" style=\"--h:72px\">",
    "<svg class=\"over w\" width=\"84\" height=\"72\">",
    "<div class=\"c\" style=\"--w:84px\"><svg class=\"bars w\" height=\"72\"><g class=\"t\"><g class=\"v0\">",
    "<p class=\"range\">C 4 &ndash; E 4</p>",
    // The key ruler: Eb and C# shaded, the C named at its row's foot, and
    // the faint line there.
    "<path class=\"wk\" d=\"M66 15h24v30h-24z\"/><path class=\"bk\" d=\"M66 24h16M66 36h16\"/><text x=\"63\" y=\"45\">C 4</text>",
    "<path class=\"oc\" d=\"M0 45H84\"/>",
};

// Two notes of keys 60 and 62, the second two ticks on, its gate one tick.
Bytes two_ticks_apart(std::uint16_t base) {
    return one_track([base](SongBuilder& song, TrackBuilder& track) {
        song.time_base(base);
        track.note(60, 2, 2, 100).note(62, 1, 1, 100).end();
    });
}

std::vector<PageCase> page_cases() {
    std::vector<PageCase> cases;
    cases.push_back({"bars by tick, gate, key and velocity", one_track(three_notes), {}, three_notes_drawn, {"class=\"v2\""}});
    cases.push_back({"a time base of 0 is drawn as 48",
                     one_track([](SongBuilder& song, TrackBuilder& track) {
                         three_notes(song, track);
                         song.time_base(0);
                     }),
                     {}, three_notes_drawn, {}});
    // 480 ticks a quarter note: one tick is 0.05 pixels.
    cases.push_back({"fractions of a pixel",
                     one_track([](SongBuilder& song, TrackBuilder& track) {
                         song.time_base(480);
                         track.note(60, 1, 1, 64).note(61, 10, 7, 64).end();
                     }),
                     {},
                     {"<g class=\"v2\"><path d=\"M0 24h0.05\"><title>C 4 60 v64 g1 1:1</title></path>"
                      "<path d=\"M0.05 18h0.35\"><title>C#4 61 v64 g7 1:2</title></path></g>"},
                     {}});
    // 2,400 / 72 = 33.33 hundredths a tick, 2 ticks 66.67; / 144: 16.67 and
    // 33.33; / 192: 12.5 and 25, halves rounded up.
    cases.push_back({"a time base that does not divide 2,400 rounds, 72", two_ticks_apart(72), {},
                     {"<path d=\"M0 30h0.67\">", "<path d=\"M0.67 18h0.33\">"}, {}});
    cases.push_back({"a time base that does not divide 2,400 rounds, 144", two_ticks_apart(144), {},
                     {"<path d=\"M0 30h0.33\">", "<path d=\"M0.33 18h0.17\">"}, {}});
    cases.push_back({"a time base that does not divide 2,400 rounds, 192", two_ticks_apart(192), {},
                     {"<path d=\"M0 30h0.25\">", "<path d=\"M0.25 18h0.13\">"}, {}});
    cases.push_back({"a tie is one bar from the first strike to the end of the last gate",
                     one_track([](SongBuilder&, TrackBuilder& track) {
                         track.note(60, 24, 48, 100).note(60, 24, 20, 90).measure_end().end();
                     }),
                     {},
                     {"data-notes=\"2\" data-bars=\"1\"",
                      "<g class=\"v3\"><path d=\"M0 18h22\"><title>C 4 60 v100 g48 1:1-1:2</title></path></g>"},
                     {}});
    cases.push_back({"a note that ends before the next strike is no tie",
                     one_track([](SongBuilder&, TrackBuilder& track) {
                         track.note(60, 48, 48, 100).note(60, 24, 10, 100).end();
                     }),
                     {},
                     {"data-notes=\"2\" data-bars=\"2\"",
                      "<path d=\"M0 18h24\"><title>C 4 60 v100 g48 1:1</title></path>"
                      "<path d=\"M24 18h5\"><title>C 4 60 v100 g10 1:2</title></path>"},
                     {}});
    // Rows of 10 for keys 42, 38 and 36, top down, below the band; the first
    // entry of a note names it.
    cases.push_back({"rhythm rows named by the rhythm table",
                     one_track([](SongBuilder& song, TrackBuilder& track) {
                         song.rhythm(0, "Kick", 36, 1).rhythm(1, "Snare", 38, 1).rhythm(2, "Kick 2", 36, 1);
                         track.rhythm_flag = 1;
                         track.note(36, 12, 1, 100).note(38, 12, 1, 100).note(42, 12, 1, 100).end();
                     }),
                     {},
                     {"class=\"lane rhythm\"", "<path d=\"M0 40h3\">", "<path d=\"M6 30h3\">", "<path d=\"M12 20h3\">",
                      "<text x=\"88\" y=\"24\">F#2</text>", "<text x=\"88\" y=\"34\">Snare</text>",
                      "<text x=\"88\" y=\"44\">Kick</text>"},
                     {"Kick 2", "class=\"bk\""}});
    // The measure's step total counts the repeat twice: 48 + 2 x 48 ticks.
    cases.push_back({"repeats marked where they stand, not played out",
                     one_track([](SongBuilder&, TrackBuilder& track) {
                         track.note(60, 48, 40, 100).event(0xF9, 0, 0, 0).note(62, 48, 40, 100);
                         track.event(0xF8, 2, 0, 0).measure_end().end();
                     }),
                     {},
                     {"<path class=\"rs\" d=\"M24 2v13\"><title>Repeat</title></path>",
                      "<path class=\"re\" d=\"M48 2v13\"><title>Repeat end x2</title></path>",
                      "<path class=\"ms\" d=\"M0 0v73M72 0v73\"/>"},
                     {}});
    // "Intro" (30 pixels of 10-pixel monospace) takes row 0 to x 34, so the
    // key's name at 26 goes to row 1 and "= 1" at 50 back to row 0.
    cases.push_back({"a key change, a comment and a same-measure record marked",
                     one_track([](SongBuilder&, TrackBuilder& track) {
                         track.comment_event("Intro").note(60, 48, 40, 100).event(0xF5, 11, 0, 0);
                         track.note(60, 48, 40, 100).event(0xFC, 0, 0, 0).end();
                     }),
                     {},
                     {"<path class=\"cm\" d=\"M0 2v24\"><title>Intro</title></path>",
                      "<path class=\"kc\" d=\"M24 2v24\"><title>Eb Major</title></path>",
                      "<path class=\"sm\" d=\"M48 2v24\"><title>= 1</title></path>",
                      "<text x=\"2\" y=\"13\" textLength=\"30\">Intro</text>",
                      "<text x=\"26\" y=\"24\" textLength=\"48\">Eb Major</text>",
                      "<text x=\"50\" y=\"13\" textLength=\"18\">= 1</text>"},
                     {}});
    // Five comments at one step: four rows hold four labels; the fifth has
    // no room, its text in its mark's tooltip alone.
    cases.push_back({"five marks at one step in four rows",
                     one_track([](SongBuilder&, TrackBuilder& track) {
                         for (const char* text : {"One", "Two", "Three", "Four", "Five"}) track.comment_event(text);
                         track.note(60, 48, 40, 100).end();
                     }),
                     {},
                     {"<text x=\"2\" y=\"13\" textLength=\"18\">One</text>",
                      "<text x=\"2\" y=\"24\" textLength=\"18\">Two</text>",
                      "<text x=\"2\" y=\"35\" textLength=\"30\">Three</text>",
                      "<text x=\"2\" y=\"46\" textLength=\"24\">Four</text>", "<title>Five</title>",
                      // Four rows of labels: a band of 48, the row of key 60 below it.
                      "<path d=\"M0 51h20\">"},
                     {">Five</text>"}});
    // Four labels at the start take the four rows, to 100 and to 34; the
    // label at 26 takes the row that ends first, row 1, cutting its label
    // short 2 pixels before it: 22 pixels from 2 hold two characters and
    // the ellipsis.
    cases.push_back({"a label with no room left is cut with an ellipsis",
                     one_track([](SongBuilder&, TrackBuilder& track) {
                         for (const char* text : {"Verse one begins", "Aaaaa", "Bbbbb", "Ccccc"}) track.comment_event(text);
                         track.note(60, 48, 40, 100).comment_event("Next").note(60, 48, 40, 100).end();
                     }),
                     {},
                     {"<text x=\"2\" y=\"13\" textLength=\"96\">Verse one begins</text>",
                      "<text x=\"2\" y=\"24\" textLength=\"18\">Aa&hellip;</text>",
                      "<text x=\"2\" y=\"35\" textLength=\"30\">Bbbbb</text>",
                      "<text x=\"26\" y=\"24\" textLength=\"24\">Next</text>", "<title>Aaaaa</title>"},
                     {}});
    cases.push_back({"a range over two octaves: each C named and lined",
                     one_track([](SongBuilder&, TrackBuilder& track) { track.note(59, 48, 24, 100).note(72, 48, 24, 100).end(); }),
                     {},
                     {"<path class=\"bk\" d=\"M66 30h16M66 42h16M66 54h16M66 72h16M66 84h16\"/>",
                      "<text x=\"63\" y=\"21\">C 5</text><text x=\"63\" y=\"93\">C 4</text>",
                      "<path class=\"oc\" d=\"M0 21H72M0 93H72\"/>", "<p class=\"range\">B 3 &ndash; C 5</p>"},
                     {}});
    // The end record's step byte is no step: the lane ends at tick 48.
    cases.push_back({"an end record with a step byte takes no width",
                     one_track([](SongBuilder&, TrackBuilder& track) { track.note(60, 48, 24, 100).event(0xFE, 24, 0, 0); }),
                     {}, {"<path class=\"ms\" d=\"M0 0v73M24 0v73\"/>", "<svg class=\"over w\" width=\"48\"",
                      "<div class=\"c\" style=\"--w:48px\">"},
                     {}});
    // Volume 0, 64 and 127 every 12 ticks, then the bend at its lowest, 0
    // and its highest, a tempo and a program: their labels take two rows, a
    // band of 26, so the volume's strip runs from y 29 to 49 (64 at
    // 49 - 64 x 20 / 127), the bend's from 51 to 71, each to the end of the
    // lane's measure at 36; the roll runs on to the program's label's end
    // (38 + 54) and its margin of 24.
    cases.push_back({"a volume ramp and a bend ramp as strips, in a lane without notes",
                     one_track([](SongBuilder&, TrackBuilder& track) {
                         track.event(0xEB, 6, 7, 0).event(0xEB, 6, 7, 64).event(0xEB, 6, 7, 127);
                         track.event(0xEE, 6, 0, 0).event(0xEE, 6, 0, 64).event(0xEE, 6, 127, 127);
                         track.event(0xE7, 36, 100, 64).event(0xEC, 0, 5, 0).measure_end().end();
                     }),
                     {},
                     {"data-notes=\"0\" data-bars=\"0\"",
                      "<g class=\"strip\" data-controller=\"7\" data-points=\"3\"><path class=\"sb\" d=\"M0 39H116\"/>"
                      "<path class=\"sl\" d=\"M0 49H3V38.93H6V29H36\"/></g>",
                      "<g class=\"strip\" data-controller=\"bend\" data-points=\"3\"><path class=\"sb\" d=\"M0 61H116\"/>"
                      "<path class=\"sl\" d=\"M9 71H12V61H15V51H36\"/></g>",
                      "<text x=\"88\" y=\"42\">VOLUME</text>", "<text x=\"88\" y=\"64\">PITCH</text>",
                      "<path class=\"tp\" d=\"M18 2v24\"><title>TEMPO 100</title></path>",
                      "<path class=\"pg\" d=\"M36 2v24\"><title>PROGRAM 5</title></path>",
                      "<text x=\"20\" y=\"13\" textLength=\"54\">TEMPO 100</text>",
                      "<text x=\"38\" y=\"24\" textLength=\"54\">PROGRAM 5</text>"},
                     {"class=\"wk\""}});
    // Track 1's first measure is 48 ticks, track 2's 96: measure 2 starts at
    // 48 pixels in both lanes, and track 1 shows the rest of its first shaded.
    cases.push_back({"the lanes share their measures",
                     [] {
                         SongBuilder song;
                         song.track_count(2).time_base(48);
                         song.add_track().note(60, 48, 24, 100).measure_end().note(62, 48, 24, 100).measure_end().end();
                         song.add_track().note(60, 96, 24, 100).measure_end().note(64, 48, 24, 100).measure_end().end();
                         return song.bytes();
                     }(),
                     {},
                     {"<path d=\"M48 18h12\"><title>D 4 62 v100 g24 2:1</title></path>",
                      "<path d=\"M48 18h12\"><title>E 4 64 v100 g24 2:1</title></path>",
                      "<path class=\"rest\" stroke-width=\"72\" d=\"M24 36h24\"/>",
                      "<text x=\"0\" y=\"11\">1</text><text x=\"48\" y=\"11\">2</text>",
                      "<path class=\"ms\" d=\"M0 0v146M48 0v146M72 0v146\"/>"},
                     {}});
    // Track 1's second measure is one same-measure record: no ticks, its
    // measure shaded and marked, its third measure where track 2's begins.
    cases.push_back({"a same-measure record's measure",
                     [] {
                         SongBuilder song;
                         song.track_count(2).time_base(48);
                         song.add_track().note(60, 48, 24, 100).measure_end().event(0xFC, 0, 0, 0);
                         song.tracks[0].note(60, 48, 24, 100).measure_end().end();
                         TrackBuilder& second = song.add_track();
                         for (int m = 0; m < 3; ++m) second.note(62, 48, 24, 100).measure_end();
                         second.end();
                         return song.bytes();
                     }(),
                     {},
                     {"<path class=\"sm\" d=\"M24 2v13\"><title>= 1</title></path>",
                      "<text x=\"26\" y=\"13\" textLength=\"18\">= 1</text>",
                      "<path class=\"rest\" stroke-width=\"72\" d=\"M24 36h24\"/>",
                      "<path d=\"M48 18h12\"><title>C 4 60 v100 g24 3:1</title></path>"},
                     {}});
    // The tempo's 24 ticks put the second note at tick 48 (x 24, its third
    // step), the measure's end at 72 (x 36).
    cases.push_back({"a command's step time moves what follows",
                     one_track([](SongBuilder&, TrackBuilder& track) {
                         track.note(60, 24, 12, 100).event(0xE7, 24, 120, 64).note(62, 24, 12, 100).measure_end().end();
                     }),
                     {},
                     {"<path d=\"M0 30h6\"><title>C 4 60 v100 g12 1:1</title></path>",
                      "<path d=\"M24 18h6\"><title>D 4 62 v100 g12 1:3</title></path>",
                      "<path class=\"ms\" d=\"M0 0v73M36 0v73\"/>"},
                     {}});
    cases.push_back({"texts from the song are shown as text",
                     one_track([](SongBuilder& song, TrackBuilder& track) {
                         song.title("<script>alert(1)</script>");
                         track.comment = "&\"<>";
                         track.comment_event("<b>x</b>");
                         track.note(60, 48, 40, 100).end();
                     }),
                     {},
                     {"<h1>&lt;script&gt;alert(1)&lt;/script&gt;</h1>", "<p class=\"comment\">&amp;&quot;&lt;&gt;</p>",
                      "<title>&lt;b&gt;x&lt;/b&gt;</title>"},
                     {"<script", "alert(1)</script>", "<b>"}});
    // Measures of 192 ticks, 96 pixels, 30 of them: the roll is 2,904 wide. A
    // piece of bars ends at the first measure's start from 2,048 pixels on
    // that no bar crosses: measure 22's note (2,016 + 127.5, of another key,
    // so that it ties to nothing) crosses 2,112, so the first piece ends at
    // measure 24's start, 2,208. Key 62 is row 0, key 60 row 2.
    cases.push_back({"bars in pieces cut where no bar crosses",
                     one_track([](SongBuilder&, TrackBuilder& track) {
                         for (int measure = 1; measure <= 30; ++measure)
                             track.note(measure == 22 ? 62 : 60, 192, measure == 22 ? 255 : 24, 100).measure_end();
                         track.end();
                     }),
                     {},
                     {"<div class=\"c\" style=\"--w:2208px\"><svg class=\"bars w\" height=\"72\"><g class=\"t\">"
                      "<g class=\"v3\"><path d=\"M0 30h12\"><title>C 4 60 v100 g24 1:1</title></path>",
                      "<path d=\"M2016 18h127.5\"><title>D 4 62 v100 g255 22:1</title></path>"
                      "<path d=\"M2112 30h12\"><title>C 4 60 v100 g24 23:1</title></path></g></g></svg></div>\n"
                      "<div class=\"c\" style=\"--w:696px\"><svg class=\"bars w\" height=\"72\"><g class=\"t\">"
                      "<g class=\"v3\"><path d=\"M0 30h12\"><title>C 4 60 v100 g24 24:1</title></path>",
                      "<path d=\"M576 30h12\"><title>C 4 60 v100 g24 30:1</title></path></g></g></svg></div>\n</div>"},
                     {}});
    // Track 2 alone; from measure 2 the ruler begins at that measure.
    auto two_tracks = [] {
        SongBuilder song;
        song.track_count(2).time_base(48);
        song.add_track().note(50, 48, 24, 100).measure_end().end();
        song.add_track().note(60, 48, 24, 100).measure_end().note(62, 48, 24, 20).measure_end().end();
        return song.bytes();
    };
    cases.push_back({"/T selects a track", two_tracks(), {"/T2"}, {"data-track=\"2\" data-notes=\"2\""},
                     {"data-track=\"1\""}});
    cases.push_back({"/M draws from the first listed measure", two_tracks(), {"/M2"},
                     {"data-track=\"2\" data-notes=\"1\" data-bars=\"1\"",
                      "<g class=\"v0\"><path d=\"M0 18h12\"><title>D 4 62 v20 g24 2:1</title></path></g>",
                      "<path class=\"ms\" d=\"M0 0v73M24 0v73\"/>", "<text x=\"0\" y=\"11\">2</text>"},
                     {"data-track=\"1\""}});
    // The key shift as the listing shows it: a sign on every number.
    const std::pair<std::uint8_t, const char*> shifts[] = {{0x7F, "KEY -1"}, {0x00, "KEY +0"}, {0x01, "KEY +1"}, {0x80, "KEY OFF"}};
    for (const auto& [shift, shown] : shifts) {
        cases.push_back({shown,
                         one_track([shift = shift](SongBuilder&, TrackBuilder& track) {
                             track.key_shift = shift;
                             track.note(60, 48, 40, 100).end();
                         }),
                         {}, {std::string("&middot; ") + shown + "</p>"}, {}});
    }
    // The memo's lines up to the last that holds a text, blank ones between kept.
    const std::vector<std::pair<std::vector<std::pair<std::size_t, const char*>>, std::string>> memos = {
        {{}, ""},
        {{{0, "Only"}}, "<pre class=\"memo\">Only\n</pre>"},
        {{{0, "First"}, {3, "Fourth"}, {11, "Last"}},
         "<pre class=\"memo\">First\n\n\nFourth\n\n\n\n\n\n\n\nLast\n</pre>"},
    };
    for (const auto& [lines, shown] : memos) {
        cases.push_back({"a memo of lines",
                         one_track([lines = lines](SongBuilder& song, TrackBuilder& track) {
                             for (const auto& [line, text] : lines) song.memo(line, text);
                             track.note(60, 48, 40, 100).end();
                         }),
                         {}, shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{shown},
                         shown.empty() ? std::vector<std::string>{"class=\"memo\""} : std::vector<std::string>{}});
    }
    return cases;
}

TEST(HtmlPages, SongPagesDrawWhatTheHandWorksOut) {
    for (const PageCase& c : page_cases()) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        write_file(dir + "/SONG.RCP", c.song);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--html", "out", "SONG.RCP"});
        RunResult run = run_vorn(args, dir);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        const std::string page = text_of(dir + "/out/0001.html");
        for (const std::string& piece : c.expected) EXPECT_NE(page.find(piece), std::string::npos) << piece;
        for (const std::string& piece : c.absent) EXPECT_EQ(page.find(piece), std::string::npos) << piece;
    }
}

// Every text from a song or a name reaches a page's source escaped: & < > " '
// as references, DEL and every control byte as "?". The cleaning blanks a
// text's first control byte and keeps the rest, so each text begins with
// 0x01 to keep the others.
TEST(HtmlPages, TextsFromTheSongAreEscapedInThePagesSource) {
    const std::string special = "&<>\"'";
    const std::string escaped = "&amp;&lt;&gt;&quot;&#39;";
    std::string controls = "\x7F";
    for (char c = 0x01; c < 0x20; ++c) controls += c;
    auto questions = [](std::size_t count) { return std::string(count, '?'); };
    SongBuilder song;
    song.track_count(1).time_base(48);
    song.title("\x01" + special + controls);
    song.memo(0, "\x01" + special + controls.substr(0, 22));
    song.memo(1, "\x01" + controls.substr(22) + special);
    TrackBuilder& track = song.add_track();
    track.comment = "\x01" + controls + "&<>";
    // A comment's text is 22 bytes at most.
    track.comment_event("\x01" + special + controls.substr(0, 16));
    track.note(60, 48, 40, 100);
    track.comment_event("\x01" + controls.substr(16) + "'\"&");
    track.note(62, 48, 40, 100).measure_end().end();
    const std::string dir = make_temp_dir();
    const std::string name = special + controls + ".RCP";
    write_file(dir + "/" + name, song.bytes());
    RunResult run = run_vorn({"--html", "out", name}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = text_of(dir + "/out/0001.html");
    const std::string index = text_of(dir + "/out/index.html");
    const std::string shown_name = escaped + questions(32) + ".RCP";
    const std::string title = escaped + questions(32);
    struct Shown {
        const std::string& source;
        std::string piece;  // as the source holds it
    };
    const Shown shown[] = {
        {page, title},
        {page, escaped + questions(22)},
        {page, questions(10) + escaped},
        {page, questions(32) + "&amp;&lt;&gt;"},
        {page, escaped + questions(16)},
        {page, questions(16) + "&#39;&quot;&amp;"},
        {page, shown_name},
        {index, title},
        {index, shown_name},
    };
    for (const Shown& s : shown)
        EXPECT_NE(s.source.find(s.piece), std::string::npos) << (&s.source == &page ? "page: " : "index: ") << s.piece;
    for (const std::string* source : {&page, &index}) {
        SCOPED_TRACE(source == &page ? "page" : "index");
        // The program's own markup ends its lines with LF and holds no other control.
        for (std::size_t i = 0; i < source->size(); ++i) {
            const unsigned char c = static_cast<unsigned char>((*source)[i]);
            ASSERT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7F)) << "byte " << int(c) << " at " << i;
        }
        for (const std::string& raw : {special, std::string("<>"), std::string("'\""), std::string("&<")})
            EXPECT_EQ(source->find(raw), std::string::npos) << raw;
    }
}

TEST(HtmlPages, TheCatalogueHasARowPerFileMet) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/A.RCP", one_track(three_notes));
    // A song whose second block claims more bytes than the file holds.
    SongBuilder damaged;
    damaged.track_count(2).time_base(48);
    damaged.add_track().note(60, 48, 24, 100).end();
    damaged.add_track().note(62, 48, 24, 100).end();
    damaged.tracks[1].size_override = 44 + static_cast<int>(damaged.tracks[1].body.size()) + 24;
    write_file(dir + "/B.RCP", damaged.bytes());
    write_file(dir + "/C.RCP", Bytes(2000, 0x20));
    write_file(dir + "/&\"<>.RCP", one_track(three_notes));
    mkdir((dir + "/sub").c_str(), 0777);
    write_file(dir + "/sub/D.RCP", one_track(three_notes));
    RunResult run = run_vorn({"--html", "out", "A.RCP", "B.RCP", "C.RCP", "&\"<>.RCP", "sub/D.RCP"}, dir);
    RunResult listing = run_vorn({"A.RCP", "B.RCP", "C.RCP", "&\"<>.RCP", "sub/D.RCP"}, dir);
    // The messages and the status are the listing's.
    EXPECT_EQ(run.err, listing.err);
    EXPECT_EQ(run.status, listing.status);
    EXPECT_EQ(run.out, "");
    const std::string index = text_of(dir + "/out/index.html");
    EXPECT_NE(index.find("<tr><td><a href=\"0001.html\">A.RCP</a></td><td>T</td><td class=\"n\">120</td><td>4/4</td>"
                         "<td>C  Major</td><td class=\"n\">48</td><td class=\"n\">1</td><td class=\"n\">1</td>"
                         "<td class=\"n\">3</td></tr>"),
              std::string::npos)
        << index;
    // [B.RCP]を読み込めません。 beside the figures of what was read; C.RCP is no song.
    const std::string cannot_read_b = "[B.RCP]\xe3\x82\x92\xe8\xaa\xad\xe3\x81\xbf\xe8\xbe\xbc\xe3\x82\x81\xe3\x81\xbe"
                                      "\xe3\x81\x9b\xe3\x82\x93\xe3\x80\x82";
    EXPECT_NE(index.find("<a href=\"0002.html\">B.RCP</a>"), std::string::npos);
    // The message's row names its file too.
    EXPECT_NE(index.find("<tr><td>B.RCP</td><td colspan=\"8\" class=\"message\">" + cannot_read_b + "</td>"),
              std::string::npos);
    EXPECT_NE(text_of(dir + "/out/0002.html").find("<p class=\"message\">" + cannot_read_b + "</p>"), std::string::npos);
    EXPECT_NE(text_of(dir + "/out/0002.html").find("data-track=\"1\""), std::string::npos);
    EXPECT_NE(index.find("<tr><td>C.RCP</td><td colspan=\"8\" class=\"message\">[C.RCP]"), std::string::npos);
    EXPECT_NE(index.find("<a href=\"0003.html\">&amp;&quot;&lt;&gt;.RCP</a>"), std::string::npos);
    // A file is named by its path as the run found it.
    EXPECT_NE(index.find("<a href=\"0004.html\">sub/D.RCP</a>"), std::string::npos);
    EXPECT_FALSE(exists(dir + "/out/0005.html"));
    // Four pages; B.RCP and C.RCP with a message; 3 + 1 + 3 + 3 sounding
    // notes (B.RCP's second track is not read).
    EXPECT_NE(index.find("<p class=\"counts\">4 songs, 2 files with a message, 10 sounding notes</p>"),
              std::string::npos);
    // Every page ends with the program's name and version, and no date.
    std::string version = run_vorn({"--version"}, dir).out;
    version.pop_back();
    for (const char* page : {"index.html", "0001.html", "0004.html"})
        EXPECT_NE(text_of(dir + "/out/" + page).find("<footer>" + version + "</footer>\n</body>"), std::string::npos)
            << page;
}

// A message's text is the same in every output: one line of the catalogue
// (and of the page of the song it is about), JSON's "text", and on the
// error output a line of its own after an empty one, with no line end of
// its own anywhere but there.
TEST(HtmlPages, AMessageIsOneLineOfThePagesAsOfTheOtherOutputs) {
    // A song whose only block claims more bytes than the file holds.
    SongBuilder damaged;
    damaged.track_count(1).time_base(48);
    damaged.add_track().note(60, 48, 24, 100).end();
    damaged.tracks[0].size_override = 44 + static_cast<int>(damaged.tracks[0].body.size()) + 24;
    // を読み込めません。 and はＲＣＭ２用のファイルではありません。 in UTF-8.
    const std::string cannot_read_words = "\xe3\x82\x92\xe8\xaa\xad\xe3\x81\xbf\xe8\xbe\xbc\xe3\x82\x81\xe3\x81\xbe"
                                          "\xe3\x81\x9b\xe3\x82\x93\xe3\x80\x82";
    const std::string foreign_words = "\xe3\x81\xaf\xef\xbc\xb2\xef\xbc\xa3\xef\xbc\xad\xef\xbc\x92\xe7\x94\xa8"
                                      "\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\xa7"
                                      "\xe3\x81\xaf\xe3\x81\x82\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93"
                                      "\xe3\x80\x82";
    struct Case {
        const char* what;
        Bytes file;
        std::string text;    // UTF-8, as the pages and JSON show it
        std::string errors;  // as the error output has it
        bool page;           // the song has a page of what was read
    };
    const Case cases[] = {
        {"a damaged song", damaged.bytes(), "[A.RCP]" + cannot_read_words, cannot_read("A.RCP"), true},
        {"a file too short for a song", Bytes(10, 0x41), "[A.RCP]" + cannot_read_words, cannot_read("A.RCP"), false},
        {"a file that is no song", Bytes(2000, 0x20), "[A.RCP]" + foreign_words, foreign("A.RCP"), false},
    };
    auto lines_of = [](const std::string& text) {
        std::set<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.insert(text.substr(start, end - start));
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        write_file(dir + "/A.RCP", c.file);
        RunResult run = run_vorn({"--html", "out", "A.RCP"}, dir);
        // A file was found: the run ends well all the same.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.errors);
        const std::set<std::string> index = lines_of(text_of(dir + "/out/index.html"));
        EXPECT_EQ(index.count("<tr><td>A.RCP</td><td colspan=\"8\" class=\"message\">" + c.text + "</td></tr>"), 1u);
        EXPECT_EQ(exists(dir + "/out/0001.html"), c.page);
        if (c.page) {
            const std::set<std::string> page = lines_of(text_of(dir + "/out/0001.html"));
            EXPECT_EQ(page.count("<p class=\"message\">" + c.text + "</p>"), 1u);
        }
        RunResult json = run_vorn({"--json", "A.RCP"}, dir);
        EXPECT_NE(json.out.find(",\"text\":\"" + c.text + "\"}\n"), std::string::npos) << json.out;
    }
}

TEST(HtmlPages, ASecondRunReplacesOnlyItsOwnPages) {
    const std::string dir = make_temp_dir();
    auto titled = [](const char* title) {
        return one_track([title](SongBuilder& song, TrackBuilder& track) {
            song.title(title);
            track.note(60, 48, 24, 100).end();
        });
    };
    write_file(dir + "/A.RCP", titled("First"));
    write_file(dir + "/B.RCP", titled("Second"));
    write_file(dir + "/C.RCP", titled("Third"));
    ASSERT_EQ(run_vorn({"--html", "out", "A.RCP", "B.RCP", "C.RCP"}, dir).status, 0);
    write_file(dir + "/out/notes.html", Bytes{'m', 'i', 'n', 'e'});
    write_file(dir + "/out/0009.html", Bytes{'m', 'i', 'n', 'e'});

    write_file(dir + "/A.RCP", titled("Changed"));
    RunResult again = run_vorn({"--html=out", "A.RCP"}, dir);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(text_of(dir + "/out/0001.html").find("<h1>Changed</h1>"), std::string::npos);
    EXPECT_FALSE(exists(dir + "/out/0002.html"));
    EXPECT_FALSE(exists(dir + "/out/0003.html"));
    EXPECT_EQ(text_of(dir + "/out/notes.html"), "mine");
    EXPECT_EQ(text_of(dir + "/out/0009.html"), "mine");
    EXPECT_EQ(text_of(dir + "/out/index.html").find("B.RCP"), std::string::npos);

    // A file of a page's name that this program did not write ends the run
    // there: the name that finds nothing after it is not looked for.
    write_file(dir + "/out/0002.html", Bytes{'m', 'i', 'n', 'e'});
    const std::string index = text_of(dir + "/out/index.html");
    const std::string first = text_of(dir + "/out/0001.html");
    RunResult foreign = run_vorn({"--html", "out", "A.RCP", "B.RCP", "C.RCP", "NONE.RCP"}, dir);
    EXPECT_EQ(foreign.status, 1);
    EXPECT_EQ(foreign.err, "vorn: 'out/0002.html' is no page of vorn; it is left as it is\n");
    EXPECT_EQ(text_of(dir + "/out/0002.html"), "mine");
    EXPECT_FALSE(exists(dir + "/out/0003.html"));
    EXPECT_EQ(text_of(dir + "/out/index.html"), index);
    EXPECT_EQ(text_of(dir + "/out/0001.html"), first);
}

TEST(HtmlPages, WrongFoldersAndOptionsEndTheRun) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/A.RCP", one_track(three_notes));
    write_file(dir + "/plain", Bytes{'x'});
    mkdir((dir + "/theirs").c_str(), 0777);
    write_file(dir + "/theirs/index.html", Bytes{'x'});
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--html", "plain", "A.RCP"}, 1, "vorn: 'plain' is not a folder\n"},
        {{"--html", "plain/sub", "A.RCP"}, 1, "vorn: cannot make the folder 'plain/sub'\n"},
        {{"--html", "theirs", "A.RCP"}, 1, "vorn: 'theirs/index.html' is no page of vorn; it is left as it is\n"},
        {{"A.RCP", "--html"}, 2, "vorn: option '--html' needs a folder (vorn --help lists the options)\n"},
        {{"--html=", "A.RCP"}, 2, "vorn: option '--html' needs a folder (vorn --help lists the options)\n"},
        {{"--html", "", "A.RCP"}, 2, "vorn: option '--html' needs a folder (vorn --help lists the options)\n"},
        // The next argument that begins with "--" is no folder: the value is missing.
        {{"--html", "--json", "A.RCP"}, 2, "vorn: option '--html' needs a folder (vorn --help lists the options)\n"},
        {{"--html", "--jobs", "2", "A.RCP"}, 2,
         "vorn: option '--html' needs a folder (vorn --help lists the options)\n"},
        {{"--html", "--help"}, 2, "vorn: option '--html' needs a folder (vorn --help lists the options)\n"},
        {{"--html", "--", "A.RCP"}, 2, "vorn: option '--html' needs a folder (vorn --help lists the options)\n"},
        {{"--json", "--html", "out", "A.RCP"}, 2,
         "vorn: --json and --html exclude each other (vorn --help lists the options)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        RunResult run = run_vorn(c.args, dir);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(text_of(dir + "/theirs/index.html"), "x");
    for (const char* made : {"/out", "/--json", "/--jobs", "/--help", "/--", "/2"}) EXPECT_FALSE(exists(dir + made)) << made;
    // After "=" the value is the folder, whatever it begins with.
    RunResult dashed = run_vorn({"--html=--x", "A.RCP"}, dir);
    EXPECT_EQ(dashed.status, 0);
    EXPECT_EQ(dashed.err, "");
    EXPECT_TRUE(exists(dir + "/--x/index.html"));
    EXPECT_TRUE(exists(dir + "/--x/0001.html"));
}

}  // namespace

namespace {

// The largest song there can be: 36 blocks of the largest size, every
// record a note of another key and velocity or a measure end, and a
// comment now and then. Its page stays within 80 bytes a record, its texts,
// a frame of 64 KiB and 4 KiB a lane.
TEST(HtmlPages, ThePageOfTheLargestSongIsBoundedByItsRecords) {
    SongBuilder song;
    song.track_count(36).time_base(48).title("Largest");
    std::size_t records = 0;
    std::size_t texts = std::string("Largest").size();
    for (int t = 0; t < 36; ++t) {
        TrackBuilder& track = song.add_track();
        track.comment = "Track " + std::to_string(t + 1);
        texts += track.comment.size();
        track.comment_event("Part");
        texts += 4;
        // 44 + body: the largest block holds 16372 records after the comment's two.
        for (int k = 0; k < 16369; ++k) {
            if (k % 5 == 4)
                track.measure_end();
            else
                track.note(static_cast<std::uint8_t>((k * 7) % 128), 255, 255, static_cast<std::uint8_t>(1 + k % 127));
        }
        track.end();
        records += track.body.size() / 4;
    }
    const std::string dir = make_temp_dir();
    write_file(dir + "/BIG.RCP", song.bytes());
    RunResult run = run_vorn({"--html", "out", "BIG.RCP"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = text_of(dir + "/out/0001.html");
    EXPECT_NE(page.find("data-notes=\"13096\""), std::string::npos);
    EXPECT_LE(page.size(), 80 * records + texts + 65536 + 36 * 4096) << "records " << records;
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// A song of one note whose title names it.
Bytes titled_song(const std::string& title) {
    return one_track([title](SongBuilder& song, TrackBuilder& track) {
        song.title(title);
        track.note(60, 48, 24, 100).end();
    });
}

std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

bool is_temporary(const std::string& name) { return name.starts_with(".vorn-") && name.ends_with(".tmp"); }

int temporaries_in(const std::string& dir) {
    int count = 0;
    for (const std::string& name : names_in(dir)) count += is_temporary(name) ? 1 : 0;
    return count;
}

// The program's end, or -1 with the program killed when it has not ended
// within `seconds`: a run that waits on what it finds never ends.
ProgramEnd end_within(StartedProgram program, int seconds) {
    const auto pid = static_cast<pid_t>(program.process);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int wait_status = 0;
    while (waitpid(pid, &wait_status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up) {
            kill(pid, SIGKILL);
            waitpid(pid, &wait_status, 0);
            return ProgramEnd{};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ProgramEnd end;
    if (WIFEXITED(wait_status)) end.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) end.signal = WTERMSIG(wait_status);
    return end;
}

RunResult run_within(const std::vector<std::string>& args, const std::string& cwd, int seconds) {
    int out_fd = anonymous_file();
    int err_fd = anonymous_file();
    ProgramEnd end = end_within(start_vorn(args, cwd, out_fd, err_fd, ChildSetup{}), seconds);
    lseek(out_fd, 0, SEEK_SET);
    lseek(err_fd, 0, SEEK_SET);
    RunResult result{read_all(out_fd), read_all(err_fd), end.status};
    close(out_fd);
    close(err_fd);
    return result;
}

// Waits until `ready` holds, for a few seconds at most.
bool comes_to_hold(const std::function<bool()>& ready) {
    for (int tries = 0; tries < 2000; ++tries) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Each thing that may sit in the folder, made at `path` of the test's folder `dir`.
struct Planted {
    const char* what;
    void (*plant)(const std::string& dir, const std::string& path);
};

const std::vector<Planted> planted_things = {
    {"a link out of the folder",
     [](const std::string& dir, const std::string& path) {
         ASSERT_EQ(symlink((dir + "/outside/target.html").c_str(), path.c_str()), 0);
     }},
    {"a link to a marked page",
     [](const std::string& dir, const std::string& path) {
         ASSERT_EQ(symlink((dir + "/earlier/0001.html").c_str(), path.c_str()), 0);
     }},
    {"a dangling link",
     [](const std::string& dir, const std::string& path) {
         ASSERT_EQ(symlink((dir + "/outside/none.html").c_str(), path.c_str()), 0);
     }},
    {"a hard link to the song",
     [](const std::string& dir, const std::string& path) {
         ASSERT_EQ(link((dir + "/SONG.RCP").c_str(), path.c_str()), 0);
     }},
    {"a fifo", [](const std::string&, const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
    {"a folder", [](const std::string&, const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0777), 0); }},
    {"a file of the user's", [](const std::string&, const std::string& path) { write_file(path, Bytes{'m', 'i', 'n', 'e'}); }},
};

TEST(HtmlPages, WhatSitsInTheFolderIsNeverFollowedWaitedOnOrWritten) {
    for (const Planted& thing : planted_things) {
        for (const std::string place : {"0001.html", "index.html", "0001.html.tmp", "index.html.tmp"}) {
            SCOPED_TRACE(std::string(thing.what) + " at " + place);
            const std::string dir = make_temp_dir();
            write_file(dir + "/SONG.RCP", titled_song("Song"));
            mkdir((dir + "/outside").c_str(), 0777);
            write_file(dir + "/outside/target.html", Bytes{'o', 'u', 't'});
            ASSERT_EQ(run_vorn({"--html", "earlier", "SONG.RCP"}, dir).status, 0);
            mkdir((dir + "/out").c_str(), 0777);
            thing.plant(dir, dir + "/out/" + place);
            const bool final_name = !place.ends_with(".tmp");
            // A page's name refused: nothing at all changes. An old
            // temporary name: only the run's own two pages are new.
            const std::set<std::string> pages = {"out/0001.html", "out/index.html"};
            const auto before = tree_of(dir, final_name ? std::set<std::string>{} : pages);

            RunResult run = run_within({"--html", "out", "SONG.RCP"}, dir, 20);
            ASSERT_NE(run.status, -1) << "the run did not end";
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(tree_of(dir, final_name ? std::set<std::string>{} : pages), before);
            if (final_name) {
                EXPECT_EQ(run.status, 1);
                EXPECT_EQ(run.err, "vorn: 'out/" + place + "' is no page of vorn; it is left as it is\n");
                EXPECT_EQ(names_in(dir + "/out"), std::set<std::string>{place});
            } else {
                EXPECT_EQ(run.status, 0);
                EXPECT_EQ(run.err, "");
                EXPECT_EQ(names_in(dir + "/out"), (std::set<std::string>{place, "0001.html", "index.html"}));
                EXPECT_EQ(text_of(dir + "/out/0001.html"), text_of(dir + "/earlier/0001.html"));
                EXPECT_EQ(text_of(dir + "/out/index.html"), text_of(dir + "/earlier/index.html"));
            }
        }
    }
}

// The pages of the catalogue `index` in the folder `dir`: each row's page
// must be that of its own song, whose title is its name before ".RCP".
void expect_rows_open_their_songs(const std::string& dir, int rows) {
    const std::string index = text_of(dir + "/index.html");
    const std::regex link("<a href=\"([0-9]+\\.html)\">([^<.]+)\\.RCP</a>");
    int seen = 0;
    for (std::sregex_iterator row(index.begin(), index.end(), link), end; row != end; ++row, ++seen) {
        SCOPED_TRACE((*row)[1].str());
        const std::string page = text_of(dir + "/" + (*row)[1].str());
        EXPECT_NE(page.find("<title>Title of " + (*row)[2].str() + "</title>"), std::string::npos);
    }
    EXPECT_EQ(seen, rows);
}

TEST(HtmlPages, ARunEndedBeforeItsPagesAreInPlaceLeavesTheEarlierOnesWhole) {
    const std::string dir = make_temp_dir();
    std::vector<std::string> earlier = {"--html", "out"};
    for (const char* name : {"O1", "O2", "O3", "O4", "O5", "O6"}) {
        write_file(dir + "/" + name + ".RCP", titled_song(std::string("Title of ") + name));
        earlier.push_back(std::string(name) + ".RCP");
    }
    for (const char* name : {"N1", "N2", "N3"}) write_file(dir + "/" + name + ".RCP", titled_song(std::string("Title of ") + name));
    ASSERT_EQ(run_vorn(earlier, dir).status, 0);
    const std::string earlier_index = text_of(dir + "/out/index.html");

    // Three pages written, and the run waits for the song on its standard
    // input, which never comes: it is killed there.
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    ChildSetup setup;
    setup.input_fd = input[0];
    int out_fd = anonymous_file();
    int err_fd = anonymous_file();
    StartedProgram killed = start_vorn({"--html", "out", "N1.RCP", "N2.RCP", "N3.RCP", "-"}, dir, out_fd, err_fd, setup);
    close(input[0]);
    EXPECT_TRUE(comes_to_hold([&] { return temporaries_in(dir + "/out") == 3; }));
    kill(static_cast<pid_t>(killed.process), SIGKILL);
    EXPECT_EQ(wait_vorn(killed).signal, SIGKILL);
    close(input[1]);
    close(out_fd);
    close(err_fd);
    EXPECT_EQ(text_of(dir + "/out/index.html"), earlier_index);
    expect_rows_open_their_songs(dir + "/out", 6);

    // The next run removes what the killed one left and an earlier run's
    // pages past its own last, a gap or none before them; the user's files
    // stay, one of a temporary name too.
    ASSERT_EQ(unlink((dir + "/out/0004.html").c_str()), 0);
    fs::copy_file(dir + "/out/0001.html", dir + "/out/0012.html");
    write_file(dir + "/out/0009.html", Bytes{'m', 'i', 'n', 'e'});
    write_file(dir + "/out/notes.txt", Bytes{'m', 'i', 'n', 'e'});
    write_file(dir + "/out/.vorn-00000000000000aa.tmp", Bytes{});
    write_file(dir + "/out/.vorn-00000000000000bb.tmp", Bytes{'m', 'i', 'n', 'e'});
    RunResult next = run_vorn({"--html", "out", "N1.RCP", "N2.RCP"}, dir);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(names_in(dir + "/out"), (std::set<std::string>{"index.html", "0001.html", "0002.html", "0009.html",
                                                             "notes.txt", ".vorn-00000000000000bb.tmp"}));
    EXPECT_EQ(text_of(dir + "/out/0009.html"), "mine");
    EXPECT_EQ(text_of(dir + "/out/.vorn-00000000000000bb.tmp"), "mine");
    expect_rows_open_their_songs(dir + "/out", 2);
}

TEST(HtmlPages, ASecondRunIntoTheFolderRefuses) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/A.RCP", titled_song("Title of A"));
    write_file(dir + "/B.RCP", titled_song("Title of B"));
    // The first run holds the folder while it waits for its standard input.
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    ChildSetup setup;
    setup.input_fd = input[0];
    int out_fd = anonymous_file();
    int err_fd = anonymous_file();
    StartedProgram first = start_vorn({"--html", "out", "A.RCP", "-"}, dir, out_fd, err_fd, setup);
    close(input[0]);
    ASSERT_TRUE(comes_to_hold([&] { return fs::exists(dir + "/out") && temporaries_in(dir + "/out") == 1; }));
    const auto held = tree_of(dir);

    RunResult second = run_within({"--html", "out", "B.RCP"}, dir, 20);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "vorn: another run of vorn is writing into 'out'\n");
    EXPECT_EQ(tree_of(dir), held);

    const Bytes song = titled_song("Title of B");
    ASSERT_EQ(write(input[1], song.data(), song.size()), static_cast<ssize_t>(song.size()));
    close(input[1]);
    EXPECT_EQ(end_within(first, 20).status, 0);
    close(out_fd);
    close(err_fd);
    EXPECT_EQ(names_in(dir + "/out"), (std::set<std::string>{"index.html", "0001.html", "0002.html"}));
    EXPECT_NE(text_of(dir + "/out/0002.html").find("<title>Title of B</title>"), std::string::npos);
    // Its lock went with it.
    EXPECT_EQ(run_within({"--html", "out", "B.RCP"}, dir, 20).status, 0);
}

}  // namespace

// --html DIR through the program: each song's page draws its tracks as the
// hand works them out (24 pixels a quarter note; a lane's band of 24 pixels
// above rows of 6, or 10 on a rhythm track; a bar's row at its key from the
// lane's highest key down), the catalogue counts what is drawn, texts are
// escaped, and a second run into the folder replaces only its own pages:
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
// one; a rest that is not drawn. The range is 60-64, so key 64 is row 0.
void three_notes(SongBuilder& song, TrackBuilder& track) {
    song.title("T");
    track.note(62, 48, 24, 100).note(61, 0, 10, 0).note(60, 24, 12, 40).note(64, 48, 30, 10).measure_end().end();
}

const std::vector<std::string> three_notes_drawn = {
    "data-notes=\"3\" data-bars=\"3\"",
    "<path class=\"v3\" d=\"M0 39h12\"/>",
    "<path class=\"v1\" d=\"M24 51h6\"/>",
    "<path class=\"v0\" d=\"M36 27h15\"/>",
    // The measure ends at tick 120; the lane is 24 + 5 rows of 6 + 4 high.
    "<path class=\"ms\" d=\"M60 0v58\"/>",
    "<text x=\"60\">1</text>",
    "<svg class=\"notes\" width=\"84\" height=\"58\">",
    "<p class=\"range\">C 4 &ndash; E 4</p>",
};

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
                     {}, {"<path class=\"v2\" d=\"M0 33h0.05M0.05 27h0.35\"/>"}, {}});
    cases.push_back({"a tie is one bar from the first strike to the end of the last gate",
                     one_track([](SongBuilder&, TrackBuilder& track) {
                         track.note(60, 24, 48, 100).note(60, 24, 20, 90).measure_end().end();
                     }),
                     {}, {"data-notes=\"2\" data-bars=\"1\"", "<path class=\"v3\" d=\"M0 27h22\"/>"}, {}});
    cases.push_back({"a note that ends before the next strike is no tie",
                     one_track([](SongBuilder&, TrackBuilder& track) {
                         track.note(60, 48, 48, 100).note(60, 24, 10, 100).end();
                     }),
                     {}, {"data-notes=\"2\" data-bars=\"2\"", "<path class=\"v3\" d=\"M0 27h24M24 27h5\"/>"}, {}});
    // Rows of 10 for keys 42, 38 and 36, top down, below a band of 64; the
    // first entry of a note names it.
    cases.push_back({"rhythm rows named by the rhythm table",
                     one_track([](SongBuilder& song, TrackBuilder& track) {
                         song.rhythm(0, "Kick", 36, 1).rhythm(1, "Snare", 38, 1).rhythm(2, "Kick 2", 36, 1);
                         track.rhythm_flag = 1;
                         track.note(36, 12, 1, 100).note(38, 12, 1, 100).note(42, 12, 1, 100).end();
                     }),
                     {},
                     {"class=\"lane rhythm\"", "<path class=\"v3\" d=\"M0 89h3M6 79h3M12 69h3\"/>",
                      "<text x=\"156\" y=\"73\">F#2</text>", "<text x=\"156\" y=\"83\">Snare</text>",
                      "<text x=\"156\" y=\"93\">Kick</text>"},
                     {"Kick 2"}});
    cases.push_back({"repeats marked where they stand, not played out",
                     one_track([](SongBuilder&, TrackBuilder& track) {
                         track.note(60, 48, 40, 100).event(0xF9, 0, 0, 0).note(62, 48, 40, 100);
                         track.event(0xF8, 2, 0, 0).measure_end().end();
                     }),
                     // Keys 60 to 62: three rows.
                     {}, {"<path class=\"rs\" d=\"M24 12v10\"/>", "<path class=\"re\" d=\"M48 12v10\"/>",
                          "<path class=\"ms\" d=\"M48 0v46\"/>"}, {}});
    cases.push_back({"a key change, a comment and a same-measure record marked",
                     one_track([](SongBuilder&, TrackBuilder& track) {
                         track.comment_event("Intro").note(60, 48, 40, 100).event(0xF5, 11, 0, 0);
                         track.note(60, 48, 40, 100).event(0xFC, 0, 0, 0).end();
                     }),
                     {},
                     {"<path class=\"kc\" d=\"M24 12v10\"/>", "<path class=\"cm\" d=\"M0 12v10\"/>",
                      "<path class=\"sm\" d=\"M48 12v10\"/>", "<text x=\"0\">Intro</text>", "<text x=\"24\">Eb Major</text>"},
                     {}});
    // The tempo's 24 ticks put the second note at tick 48, the measure's end at 72.
    cases.push_back({"a command's step time moves what follows",
                     one_track([](SongBuilder&, TrackBuilder& track) {
                         track.note(60, 24, 12, 100).event(0xE7, 24, 120, 64).note(62, 24, 12, 100).measure_end().end();
                     }),
                     {}, {"<path class=\"v3\" d=\"M0 39h6M24 27h6\"/>", "<path class=\"ms\" d=\"M36 0v46\"/>"}, {}});
    cases.push_back({"texts from the song are shown as text",
                     one_track([](SongBuilder& song, TrackBuilder& track) {
                         song.title("<script>alert(1)</script>");
                         track.comment = "&\"<>";
                         track.note(60, 48, 40, 100).end();
                     }),
                     {},
                     {"<h1>&lt;script&gt;alert(1)&lt;/script&gt;</h1>", "<p class=\"comment\">&amp;&quot;&lt;&gt;</p>"},
                     {"<script", "alert(1)</script>"}});
    // Track 2 alone; from measure 2 the lane begins at that measure's first tick.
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
                     {"data-track=\"2\" data-notes=\"1\" data-bars=\"1\"", "<path class=\"v0\" d=\"M0 27h12\"/>",
                      "<path class=\"ms\" d=\"M24 0v34\"/>", "<text x=\"24\">2</text>"},
                     {"data-track=\"1\""}});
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
    RunResult run = run_vorn({"--html", "out", "A.RCP", "B.RCP", "C.RCP", "&\"<>.RCP"}, dir);
    RunResult listing = run_vorn({"A.RCP", "B.RCP", "C.RCP", "&\"<>.RCP"}, dir);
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
    EXPECT_NE(index.find("<td colspan=\"8\" class=\"message\">" + cannot_read_b + "</td>"), std::string::npos);
    EXPECT_NE(text_of(dir + "/out/0002.html").find("<p class=\"message\">" + cannot_read_b + "</p>"), std::string::npos);
    EXPECT_NE(text_of(dir + "/out/0002.html").find("data-track=\"1\""), std::string::npos);
    EXPECT_NE(index.find("<tr><td>C.RCP</td><td colspan=\"8\" class=\"message\">[C.RCP]"), std::string::npos);
    EXPECT_NE(index.find("<a href=\"0003.html\">&amp;&quot;&lt;&gt;.RCP</a>"), std::string::npos);
    EXPECT_FALSE(exists(dir + "/out/0004.html"));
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
// comment now and then. Its page stays within 40 bytes a record, its texts
// and a frame of 64 KiB.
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
    EXPECT_LE(page.size(), 40 * records + texts + 65536) << "records " << records;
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

// What the tree under `dir` holds, seen without following a link: each
// name's kind with its bytes or its link's target; the names of `left_out`
// (paths below dir) are not looked at.
std::map<std::string, std::string> tree_of(const std::string& dir, const std::set<std::string>& left_out = {}) {
    std::map<std::string, std::string> tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        if (left_out.count(name) != 0) continue;
        fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status))
            tree[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status))
            tree[name] = "file " + text_of(entry.path().string());
        else if (fs::is_directory(status))
            tree[name] = "folder";
        else
            tree[name] = "other";
    }
    return tree;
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

// The walk through a track body: the measure range, the compact header, the
// state that skipped measures still change, the number columns, the end line,
// bodies that stop without an end record, and one track with every kind of
// event line listed whole.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/parse_options.h"
#include "fixture/capture.h"
#include "fixture/walk_harness.h"
#include "render/line_layout.h"
#include "song/measure_table.h"
#include "song/records.h"
#include "song_builder/rcp_builder.h"
#include "walk/walk_track.h"

namespace {

// Track 1 on channel M 1 with the comment "Bass", listed under `options`.
WalkSetup bass_setup(const Options& options = {}) { return WalkSetup{0, 0, "Bass", options}; }

// Walks one body and gives its listing as separate lines for comparison with a hand-built list. A
// non-null `state_after` is handed to the walk, so a test can also check the channel and key that
// it ended with. Without a setup, the body runs as track 1 with no options set.
std::vector<std::string> list_body(const Bytes& body, const WalkSetup& setup = bass_setup(),
                                   WalkState* state_after = nullptr) {
    Captured captured = walk_body(body, setup, state_after);
    // This is an EXPECT because gtest's fatal ASSERT macros cannot stand in a function that
    // returns a value. Error text marks the test as failed, and the listing is still returned and
    // compared.
    EXPECT_EQ(captured.errors, "");
    return listing_lines(captured.listing);
}

// The options of a run given /M with `range` after the letter.
Options range_options(const char* range) {
    Options options;
    options.listing.measure_range = true;
    // The bounds of a fresh Options go in as the starting values and both results are stored back,
    // so a text without numbers can still give a usable range.
    MeasureRange parsed = parse_measure_range(range, {options.listing.measure_from, options.listing.measure_to});
    options.listing.measure_from = parsed.from;
    options.listing.measure_to = parsed.to;
    return options;
}

// Joins the records end to end and adds nothing, not even an end record. Tests rely on that to
// build bodies that simply stop.
Bytes body_of(const std::vector<Record>& records) {
    Bytes body;
    for (const Record& r : records) body.insert(body.end(), r.begin(), r.end());
    return body;
}

// A measure-end line without /D; measure 0 leaves the measure column blank.
std::string measure_end_line(int measure, unsigned total) {
    char text[64];
    std::snprintf(text, sizeof text, "      :------%5u -------", total);
    // Only the four characters of the measure column are kept from columns(); the step column
    // comes from the blanks at the start of `text`, since a measure end shows no step number. The
    // line is 4 + 26 + 1 = 31 characters for totals of up to five digits.
    return columns(measure, 0).substr(0, 4) + text + " ";
}

// The dump part of a Tr.Excl line: two blanks, the cells, then blanks up to 49 characters. "F7"
// fills 4 of them and gets 45 blanks. A longer row would come back unpadded.
std::string dump_row(const std::string& cells) {
    std::string row = "  " + cells;
    if (row.size() < 49) row.append(49 - row.size(), ' ');
    return row;
}

// Ten blanks for the measure and step columns and 20 characters of text make 30. The blank added
// in `end_line` brings it to the 31 of an event line, so that hex() can be appended at the same
// column.
const std::string end_text = std::string(10, ' ') + ";***  Truck End  ***";
const std::string end_line = end_text + " ";

// The compact header of track 1 with the given channel text and comment "Bass".
std::vector<std::string> compact_header(const std::string& channel) {
    return {"",
            "",
            "======== TR.  1 === CH." + channel + " === ",
            "MEMO:Bass" + std::string(22, ' '),
            "MEAS STEP  NOTE K#  ST  GT VEL ",
            std::string(30, '-') + " "};
}

void append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
}

// Measures of two notes of 48 steps each, every one closed by 0xFD.
Bytes measures_body(int count, bool close_last = true) {
    TrackBuilder track;
    for (int m = 1; m <= count; ++m) {
        track.note(60, 48, 40, 100).note(62, 48, 40, 100);
        // With `close_last` false the end record follows the last note directly, so the walk meets
        // it while still in the last measure. The range tests depend on that difference.
        if (m < count || close_last) track.measure_end();
    }
    track.end();
    return track.body;
}

// The lines that one measure of measures_body() gives. The measure number stands on the first line
// only; the 0 passed for the second note leaves that column blank.
std::vector<std::string> measure_lines(int measure, bool closed = true) {
    std::vector<std::string> lines = {event_line(measure, 1, "C 4  60  48  40 100"),
                                      event_line(0, 2, "D 4  62  48  40 100")};
    // Two notes of 48 steps give the total of 96. Changing the steps in measures_body() means
    // changing this number and the note lines too.
    if (closed) lines.push_back(measure_end_line(0, 96));
    return lines;
}

// ---------------------------------------------------------------- measure range

TEST(WalkRange, FiveToEightOfTen) {
    const Options options = range_options("5-8");
    std::vector<std::string> expected = compact_header("M 1");
    // Four measures of three lines each follow the header. The 0xFD that closes measure 8 still
    // belongs to measure 8, so its line is listed before the walk stops.
    for (int m = 5; m <= 8; ++m) append(expected, measure_lines(m));
    // The first record of measure 9 ends the walk: no end line.
    EXPECT_EQ(list_body(measures_body(10), bass_setup(options)), expected);
}

TEST(WalkRange, StartAfterTheLastMeasureGivesOnlyTheEndLine) {
    // The third 0xFD moves the walk on to measure 4, which "4" and "4-" include. The end record
    // found there gives its line but does not bring out the compact header, which appears in these
    // tests only with a listed event.
    for (const char* range : {"20-25", "4", "4-"}) {
        SCOPED_TRACE(range);
        const Options options = range_options(range);
        std::vector<std::string> expected = {end_line};
        EXPECT_EQ(list_body(measures_body(3), bass_setup(options)), expected);
    }
}

TEST(WalkRange, LastMeasureClosedOrNot) {
    {
        SCOPED_TRACE("closed by 0xFD: the boundary passes the range, no end line");
        const Options options = range_options("2-3");
        std::vector<std::string> expected = compact_header("M 1");
        append(expected, measure_lines(2));
        append(expected, measure_lines(3));
        // The 0xFD of measure 3 moves the walk to measure 4, past the upper bound of 3, so the end
        // record behind it is not reached.
        EXPECT_EQ(list_body(measures_body(3, true), bass_setup(options)), expected);
    }
    {
        SCOPED_TRACE("not closed: the end line is written");
        const Options options = range_options("2-3");
        std::vector<std::string> expected = compact_header("M 1");
        append(expected, measure_lines(2));
        append(expected, measure_lines(3, false));
        expected.push_back(end_line);
        // Here the end record is met while the walk is still in measure 3, inside the range, so it
        // is listed like the end of a full listing.
        EXPECT_EQ(list_body(measures_body(3, false), bass_setup(options)), expected);
    }
}

TEST(WalkRange, WithoutNumbersNothingIsSkipped) {
    // An empty text still counts as /M: the compact header is written, but both measures and the
    // end line are listed.
    const Options options = range_options("");
    std::vector<std::string> expected = compact_header("M 1");
    append(expected, measure_lines(1));
    append(expected, measure_lines(2, false));
    expected.push_back(end_line);
    EXPECT_EQ(list_body(measures_body(2, false), bass_setup(options)), expected);
}

TEST(WalkRange, ChannelRecordInASkippedMeasureSetsTheHeaderChannel) {
    struct Case {
        std::uint8_t byte2;
        bool smpu;
        const char* channel;
        std::uint16_t current_channel;
    };
    // The record counts channels from 1 and the state from 0: byte 17 gives 16, shown as "R 1", or
    // as "B 1" in the other notation. Byte 0 gives 255, not 65535, although the field compared
    // here is 16 bits wide, and is shown as "OFF".
    const Case cases[] = {
        {0, false, "OFF", 255},
        {17, false, "R 1", 16},
        {17, true, "B 1", 16},
        {2, false, "M 2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        Options options = range_options("2");
        options.listing.smpu_notation = c.smpu;
        TrackBuilder track;
        // The channel record sits between the two notes of measure 1, which the range "2" skips.
        // Its effect can be seen only in the header and in the state after the walk.
        track.note(60, 48, 40, 100).event(0xE6, 0, c.byte2, 0).note(62, 48, 40, 100).measure_end();
        track.note(60, 48, 40, 100).note(62, 48, 40, 100).measure_end().end();
        std::vector<std::string> expected = compact_header(c.channel);
        append(expected, measure_lines(2));
        // The 5 differs from each expected channel, so a skipped record that was not applied could
        // not pass by leaving the starting value in place.
        WalkSetup setup{5, 0, "Bass", options};
        WalkState state_after;
        EXPECT_EQ(list_body(track.body, setup, &state_after), expected);
        EXPECT_EQ(state_after.current_channel, c.current_channel);
    }
}

TEST(WalkRange, KeyRecordsAreNotAppliedWhileSkipped) {
    TrackBuilder track;
    // Note 61 is the probe for the key: it is spelled C# under key 0 and Db under key 11. The same
    // body runs twice, with the key record outside and then inside the range. Unlike a channel
    // record, a skipped key record leaves the state unchanged.
    track.event(0xF5, 11, 0, 0).note(61, 48, 40, 100).measure_end();
    track.note(61, 48, 40, 100).measure_end().end();
    {
        SCOPED_TRACE("key record skipped");
        const Options options = range_options("2");
        std::vector<std::string> expected = compact_header("M 1");
        expected.push_back(event_line(2, 1, "C#4  61  48  40 100"));
        expected.push_back(measure_end_line(0, 48));
        WalkState state_after;
        EXPECT_EQ(list_body(track.body, bass_setup(options), &state_after), expected);
        EXPECT_EQ(state_after.current_key, 0);
    }
    {
        SCOPED_TRACE("key record in range");
        const Options options = range_options("1-2");
        std::vector<std::string> expected = compact_header("M 1");
        expected.push_back(event_line(1, 1, "Music Key Eb Major "));
        // The step column is blank because the key record takes no steps: the note still begins at
        // step number 1, which the line above already shows.
        expected.push_back(event_line(0, 0, "Db4  61  48  40 100"));
        expected.push_back(measure_end_line(0, 48));
        expected.push_back(event_line(2, 1, "Db4  61  48  40 100"));
        expected.push_back(measure_end_line(0, 48));
        WalkState state_after;
        EXPECT_EQ(list_body(track.body, bass_setup(options), &state_after), expected);
        EXPECT_EQ(state_after.current_key, 11);
    }
}

TEST(WalkRange, SkippedCommentAndExclusiveChainsAreNotListed) {
    // Skipped records move on by one record; their continuation records are
    // then met and skipped one by one.
    const Options options = range_options("2");
    TrackBuilder track;
    // The payload's own 0xF7 falls into the last byte of a continuation record, not into the code
    // byte, so skipping by whole records does not mistake it for a record of its own.
    track.comment_event("Skipped words").exclusive(12, 1, 2, {0x41, 0x10, 0x42, 0xF7});
    track.note(60, 36, 30, 100).measure_end();
    track.note(60, 48, 40, 100).note(62, 48, 40, 100).measure_end().end();
    std::vector<std::string> expected = compact_header("M 1");
    append(expected, measure_lines(2));
    EXPECT_EQ(list_body(track.body, bass_setup(options)), expected);
}

TEST(WalkRange, TieMarkLooksBeyondTheRange) {
    const Options options = range_options("1");
    TrackBuilder track;
    // The gate of 60 is longer than the step of 24, so the walk looks for the next note 60. It
    // finds it behind the 0xFD in measure 2 and writes the "*", although that measure is outside
    // the range and the note itself is not listed.
    track.note(60, 24, 60, 100).measure_end().note(60, 0, 10, 80).end();
    std::vector<std::string> expected = compact_header("M 1");
    expected.push_back(event_line(1, 1, "C 4  60  24  60*100"));
    expected.push_back(measure_end_line(0, 24));
    EXPECT_EQ(list_body(track.body, bass_setup(options)), expected);
}

// ---------------------------------------------------------------- columns

TEST(WalkColumns, StepColumnsAfterZeroStepRecordsAndComments) {
    TrackBuilder track;
    track.note(60, 0, 10, 100)
        .note(62, 12, 10, 100)
        .comment_event("Hi")
        .note(64, 12, 10, 100)
        .event(0xE5, 0, 5, 0)
        .exclusive(0, 1, 2, {})
        .note(65, 6, 6, 100)
        .exclusive(6, 1, 2, {})
        .note(67, 0, 10, 100)
        .measure_end()
        .note(69, 48, 40, 100)
        .end();
    // The step number goes up after a record that takes steps and is shown on the first line that
    // has the new number. D 4 follows a note of 0 steps, so its column is blank; the comment after
    // it shows 2. The comment and the 0-step records leave the number as it is. The total is 12 +
    // 12 + 6 + 6 = 36.
    std::vector<std::string> expected = {
        event_line(1, 1, "C 4  60      10 100"),
        event_line(0, 0, "D 4  62  12  10 100"),
        columns(0, 2) + ";Hi" + std::string(18, ' '),
        event_line(0, 0, "E 4  64  12  10 100"),
        event_line(0, 3, "KeyScan       5    "),
        columns(0, 0) + ":Tr.Excl       1   2" + dump_row("F7"),
        event_line(0, 0, "F 4  65   6   6 100"),
        columns(0, 4) + ":Tr.Excl   6   1   2" + dump_row("F7"),
        event_line(0, 5, "G 4  67      10 100"),
        measure_end_line(0, 36),
        event_line(2, 1, "A 4  69  48  40 100"),
        end_line,
    };
    EXPECT_EQ(list_body(track.body), expected);
}

TEST(WalkColumns, EndLineOffsetUnderHexColumn) {
    struct Case {
        const char* what;
        std::vector<Record> records;
        std::vector<std::string> lines;
    };
    // The body begins at 0x2C of its block and each record takes 4 bytes. The offset is shown on
    // the first line of the listing and on the first line after a measure boundary, which may be
    // the end line: after a note and a 0xFD it lies at 0x2C + 8 = 0x34.
    const Case cases[] = {
        {"after a measure boundary the end line shows its offset",
         {{60, 48, 40, 100}, {0xFD, 0, 0, 0}, {0xFE, 0, 0, 0}},
         {event_line(1, 1, "C 4  60  48  40 100") + hex({60, 48, 40, 100}) + offset(0x2C) + " ",
          measure_end_line(0, 48) + hex({0xFD, 0, 0, 0}) + " ",
          end_line + hex({0xFE, 0, 0, 0}) + offset(0x34) + " "}},
        {"after an event line it does not",
         {{60, 48, 40, 100}, {0xFF, 1, 2, 3}},
         {event_line(1, 1, "C 4  60  48  40 100") + hex({60, 48, 40, 100}) + offset(0x2C) + " ",
          end_line + hex({0xFF, 1, 2, 3}) + " "}},
        {"an end record first", {{0xFE, 0, 0, 0}}, {end_line + hex({0xFE, 0, 0, 0}) + offset(0x2C) + " "}},
        {"empty measures and a same-measure record",
         {{0xFD, 0, 0, 0}, {0xFC, 0xFF, 0xFF, 0}, {0xFE, 0, 0, 0}},
         {measure_end_line(1, 0) + hex({0xFD, 0, 0, 0}) + offset(0x2C) + " ",
          event_line(2, 1, "========1024 =======") + hex({0xFC, 0xFF, 0xFF, 0}) + offset(0x30) + " ",
          end_line + hex({0xFE, 0, 0, 0}) + offset(0x34) + " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Options options;
        options.listing.hex_column = true;
        EXPECT_EQ(list_body(body_of(c.records), bass_setup(options)), c.lines);
    }
}

TEST(WalkColumns, SameMeasureRecordStartsTheNextMeasure) {
    // 0xFC closes measure 1 as 0xFD would, but its line shows the number of the measure it refers
    // to, here 0x2F + 1 = 48, and it does show the step number. The note behind it opens measure
    // 2.
    std::vector<std::string> expected = {
        event_line(1, 1, "C 4  60  48  40 100"),
        event_line(0, 2, "======== 48 ======="),
        event_line(2, 1, "C 4  60  48  40 100"),
        end_line,
    };
    EXPECT_EQ(list_body(body_of({{60, 48, 40, 100}, {0xFC, 0x2F, 0xFC, 0xFF}, {60, 48, 40, 100},
                                 {0xFE, 0, 0, 0}})),
              expected);
}

// A measure's close, decoded: a measure end with the step total of the
// measure it closes, a same-measure record with its 10-bit number plus one.
TEST(WalkColumns, MeasureCloseFields) {
    struct Case {
        EventRecord record;
        std::int16_t measure;
        EventKind kind;
        unsigned value;
    };
    // A measure end takes its value from the table, and its other three bytes have no effect. A
    // same-measure record takes the low 8 bits from the second byte and 2 more from the low bits
    // of the third, plus one: 0x00, 0x01 gives 256 + 1 = 257, and 0x2F, 0xFC gives 47 + 1 = 48
    // because the upper six bits of 0xFC are ignored.
    const Case cases[] = {
        {{0xFD, 0, 0, 0}, 1, EventKind::measure_end, 192},
        {{0xFD, 9, 9, 9}, 3, EventKind::measure_end, 0},
        {{0xFD, 0, 0, 0}, 4, EventKind::measure_end, 65535},
        // Outside the table.
        {{0xFD, 0, 0, 0}, 6, EventKind::measure_end, 0},
        {{0xFC, 0x2F, 0xFC, 0xFF}, 1, EventKind::same_measure, 48},
        {{0xFC, 0xFF, 0xFF, 0xFF}, 1, EventKind::same_measure, 1024},
        {{0xFC, 0x00, 0x01, 0x00}, 2, EventKind::same_measure, 257},
        {{0xFC, 0x00, 0x00, 0x00}, 2, EventKind::same_measure, 1},
    };
    MeasureTable table;
    ASSERT_TRUE(allocate_measure_table(table, 5));
    // Measure n is entry n - 1, so measure 1 reads 192 and measure 4 reads 65535. The 7 belongs to
    // measure 5 and no case expects it: measure 6 must give 0, and falling back to the last entry
    // would show up as 7.
    const std::uint16_t totals[] = {192, 48, 0, 65535, 7};
    for (std::uint16_t i = 0; i < 5; ++i) table.entries[i] = totals[i];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>{c.record.code, c.record.step, c.record.byte2}));
        Columns columns;
        columns.measure_number = c.measure;
        DecodedEvent event = decode_measure_close(&c.record, columns, table);
        EXPECT_EQ(event.kind, c.kind);
        // The event points at the caller's record and holds no copy in this field, so the record
        // has to outlive the event.
        EXPECT_EQ(event.record, &c.record);
        EXPECT_EQ(event.records, 1u);
        // `value` is compared with the field that fits the kind: the step total for a measure end,
        // the shown measure number for a same-measure record.
        EXPECT_EQ(event.kind == EventKind::measure_end ? event.total : event.shown_measure, c.value);
    }
}

// ---------------------------------------------------------------- bodies without an end record

TEST(WalkBodyEnd, EndLineWithoutByteColumn) {
    const Bytes notes = body_of({{60, 48, 40, 100}, {62, 48, 40, 100}});
    // The two extra bytes begin with 0xFE, the code of an end record. If they were taken for one,
    // the end line would get bytes under /D, and the comparison would fail.
    Bytes partial = notes;
    partial.push_back(0xFE);  // half a record: never read
    partial.push_back(0x00);
    const Bytes* bodies[] = {&notes, &partial};
    for (const Bytes* body : bodies) {
        for (bool hex_column : {false, true}) {
            SCOPED_TRACE(std::string(body == &notes ? "whole records" : "partial record") +
                         (hex_column ? ", /D" : ""));
            Options options;
            options.listing.hex_column = hex_column;
            std::vector<std::string> expected = {event_line(1, 1, "C 4  60  48  40 100"),
                                                 event_line(0, 2, "D 4  62  48  40 100")};
            if (hex_column) {
                expected[0] += hex({60, 48, 40, 100}) + offset(0x2C) + " ";
                expected[1] += hex({62, 48, 40, 100}) + " ";
            }
            // The end line has no bytes even under /D, because no record stands behind it. Both
            // bodies give the same lines.
            expected.push_back(end_text + " ");
            EXPECT_EQ(list_body(*body, bass_setup(options)), expected);
        }
    }
}

TEST(WalkBodyEnd, UpperBoundStillEndsWithoutEndLine) {
    // Two reasons to stop meet here: the 0xFD moves the walk past measure 1, and the body has no
    // more records. The range decides, so no end line is written.
    const Options options = range_options("1");
    std::vector<std::string> expected = compact_header("M 1");
    expected.push_back(event_line(1, 1, "C 4  60  48  40 100"));
    expected.push_back(measure_end_line(0, 48));
    EXPECT_EQ(list_body(body_of({{60, 48, 40, 100}, {0xFD, 0, 0, 0}}), bass_setup(options)),
              expected);
}

TEST(WalkBodyEnd, CommentChainRunsToTheBodyEnd) {
    // The text of a comment lies in the last two bytes of each record, so the three records join
    // to "Hiabcd". Collecting the chain has to stop at the end of the body, as no other record
    // follows to end it.
    const Bytes body = body_of({{0xF6, 0, 'H', 'i'}, {0xF7, 0, 'a', 'b'}, {0xF7, 0, 'c', 'd'}});
    {
        std::vector<std::string> expected = {"   1    1 ;Hiabcd" + std::string(14, ' '), end_line};
        EXPECT_EQ(list_body(body), expected);
    }
    {
        SCOPED_TRACE("/D");
        Options options;
        options.listing.hex_column = true;
        // Under /D the whole text stays on the first line, and each continuation record gets a
        // line of its own for its bytes, blank in the event columns. The offset stands on the
        // first line only.
        std::vector<std::string> expected = {
            "   1    1 ;Hiabcd" + std::string(14, ' ') + hex({0xF6, 0, 'H', 'i'}) + offset(0x2C) + " ",
            std::string(30, ' ') + " " + hex({0xF7, 0, 'a', 'b'}) + " ",
            std::string(30, ' ') + " " + hex({0xF7, 0, 'c', 'd'}) + " ",
            end_text + " ",
        };
        EXPECT_EQ(list_body(body, bass_setup(options)), expected);
    }
}

TEST(WalkBodyEnd, ExclusiveChainRunsToTheBodyEnd) {
    std::vector<std::string> expected = {
        "   1    1 :Tr.Excl       1   2" + dump_row("41 42 43 44 F7"), end_line};
    EXPECT_EQ(list_body(body_of({{0x98, 0, 1, 2}, {0xF7, 0, 0x41, 0x42}, {0xF7, 0, 0x43, 0x44}})),
              expected);
}

TEST(WalkBodyEnd, SkippedChainRunsToTheBodyEnd) {
    const Options options = range_options("2-3");
    // All three records lie in measure 1, before the range, so neither the comment nor the header
    // appears. Running out of records in a skipped measure still gives the end line.
    std::vector<std::string> expected = {end_line};
    EXPECT_EQ(list_body(body_of({{0xF6, 0, 'H', 'i'}, {0xF7, 0, 'a', 'b'}, {0xF7, 0, 'c', 'd'}}),
                        bass_setup(options)),
              expected);
}

// One track with every kind of event line, listed whole with and without the
// hexadecimal column. The expected listing was worked out by hand, record by
// record; the comments beside the records give the state that each line shows.

// Song key 0, track channel 0 (M 1). Record i lies at offset 0x2C + 4i of the block.
Bytes rich_body() {
    // Both expected listings are bound to this order: one more record moves each later offset by
    // 4, and the hex listing shows 002C, 006C and 009C. It can also change step numbers and totals
    // further down.
    TrackBuilder t;
    // Measure 1.
    t.event(0xF5, 11, 0, 0);            // 0x2C  key Eb major; byte 1 is no step
    t.event(0xE6, 0, 2, 0);             // 0x30  channel M 2
    t.event(0xEC, 0, 25, 7);            // 0x34  PROGRAM, one value
    t.event(0xEB, 0, 7, 100);           // 0x38  VOLUME
    t.event(0xEB, 0, 10, 64);           // 0x3C  PANPOT
    t.event(0xE7, 0, 120, 64);          // 0x40  TEMPO
    // The gate of 48 exceeds the step of 24 and the next note has the same number, so this note
    // gets the "*".
    t.note(63, 24, 48, 100);            // 0x44  tied to the next note
    t.note(63, 24, 20, 90);             // 0x48  step >= gate: no look-ahead
    t.comment_event("Verse");           // 0x4C  and two continuation records
    t.event(0xE5, 12, 64, 0);           // 0x58  key scan
    // The two value bytes hold 7 bits each, the low part first: 0x00 + 0x20 * 128 = 4096, and
    // taking away the middle value 8192 gives -4096.
    t.event(0xEE, 12, 0x00, 0x20);      // 0x5C  pitch bend -4096
    t.event(0xEA, 0, 40, 0);            // 0x60  AFTER C., one value
    // The gate of 24 is longer than the step of 12. The look-ahead passes the measure end and the
    // repeat start and finds note 61 again at 0x70, so the "*" is set.
    t.note(61, 12, 24, 90);             // 0x64  tied across the measure end
    t.measure_end();                    // 0x68  total 24 + 24 + 12 + 12 + 12 = 84
    // Measure 2.
    t.event(0xF9, 0, 0, 0);             // 0x6C  repeat start
    t.note(61, 12, 10, 80);             // 0x70
    t.note(60, 0, 0, 0);                // 0x74  no name
    // The 2 is shown on the line but takes no steps: the exclusive record that follows still has a
    // blank step column.
    t.event(0xF8, 2, 0, 0);             // 0x78  repeat end
    t.exclusive(6, 10, 20, {0x41, 0x10, 0x83, 0xF7});  // 0x7C, 0x80, 0x84
    t.event(0x80, 0, 1, 2);             // 0x88  unnamed
    t.event(0xFA, 0, 0, 0);             // 0x8C  unnamed
    t.event(0x90, 0, 3, 4);             // 0x90  UsrExc0
    t.event(0xEB, 0, 2, 5);             // 0x94  controller without a name
    t.event(0xFC, 0x2F, 0, 0);          // 0x98  same-measure record, shows 48
    // Measure 3.
    t.note(67, 48, 96, 110);            // 0x9C  nothing of its number follows
    t.event(0xE6, 0, 17, 0);            // 0xA0  channel R 1
    t.end();                            // 0xA4
    return t.body;
}

std::vector<std::string> list_rich_body(bool hex_column, WalkState* state_after = nullptr) {
    const Bytes body = rich_body();
    WalkSetup setup;
    setup.comment = "Rich";
    setup.options.listing.hex_column = hex_column;
    Captured captured = walk_body(body, setup, state_after);
    EXPECT_EQ(captured.errors, "");
    // split_crlf() is used here so that the very end of the listing is compared too: the expected
    // lists close with an empty string, the part behind the last CR LF.
    return split_crlf(captured.listing);
}

// Fills the dump part of the one Tr.Excl line: two blanks and "41 10 cs F7" take 13 characters,
// and 36 more make 49, the width that dump_row() pads to.
const std::string pad36(36, ' ');
const std::string indent30(30, ' ');

TEST(WholeTrack, Listing) {
    // The lines are written out in full, not built with event_line() or columns(), so a mistake in
    // those helpers cannot hide here. In measure 1 the first eight records share step number 1,
    // because the seven before the second Eb4 include just one that takes steps, the first Eb4.
    const std::vector<std::string> expected = {
        "   1    1 :Music Key Eb Major  ",
        "          :MIDI CH.    M 2     ",
        "          :PROGRAM      25     ",
        "          :VOLUME        7 100 ",
        "          :PANPOT       10  64 ",
        "          :TEMPO       120  64 ",
        "          :Eb4  63  24  48*100 ",
        "        2 :Eb4  63  24  20  90 ",
        "        3 ;Verse               ",
        "          :KeyScan  12  64     ",
        "        4 :PITCH    12   -4096 ",
        "        5 :AFTER C.     40     ",
        "          :Db4  61  12  24* 90 ",
        "          :------   84 ------- ",
        "   2    1 :      [             ",
        "          :Db4  61  12  10  80 ",
        "        2 :     60       0   0 ",
        "          :      ]   2         ",
        "          :Tr.Excl   6  10  20  41 10 cs F7" + pad36,
        "        3 :??  80H       1   2 ",
        "          :??  FAH       0   0 ",
        "          :UsrExc0       3   4 ",
        "          :CONTROL       2   5 ",
        "          :======== 48 ======= ",
        "   3    1 :G 4  67  48  96 110 ",
        "        2 :MIDI CH.    R 1     ",
        "          ;***  Truck End  *** ",
        "",
    };
    WalkState state_after;
    EXPECT_EQ(list_rich_body(false, &state_after), expected);
    // The last channel record wins: 17 at 0xA0 replaces the 2 set at 0x30, and 17 - 1 = 16. The
    // key has stayed at 11 since the first record.
    EXPECT_EQ(state_after.current_channel, 16);
    EXPECT_EQ(state_after.current_key, 11);
}

TEST(WholeTrack, ListingWithHexColumn) {
    // The same events with their raw bytes behind them. Comment and exclusive take one line for
    // each record, and the Tr.Excl line loses its decoded dump because the payload now appears as
    // raw continuation records. "Verse" has five characters, so its last record is filled up with
    // a blank, 0x20.
    const std::vector<std::string> expected = {
        "   1    1 :Music Key Eb Major    F5 0B 00 00    002C ",
        "          :MIDI CH.    M 2       E6 00 02 00 ",
        "          :PROGRAM      25       EC 00 19 07 ",
        "          :VOLUME        7 100   EB 00 07 64 ",
        "          :PANPOT       10  64   EB 00 0A 40 ",
        "          :TEMPO       120  64   E7 00 78 40 ",
        "          :Eb4  63  24  48*100   3F 18 30 64 ",
        "        2 :Eb4  63  24  20  90   3F 18 14 5A ",
        "        3 ;Verse                 F6 00 56 65 ",
        indent30 + "   F7 00 72 73 ",
        indent30 + "   F7 00 65 20 ",
        "          :KeyScan  12  64       E5 0C 40 00 ",
        "        4 :PITCH    12   -4096   EE 0C 00 20 ",
        "        5 :AFTER C.     40       EA 00 28 00 ",
        "          :Db4  61  12  24* 90   3D 0C 18 5A ",
        "          :------   84 -------   FD 00 00 00 ",
        "   2    1 :      [               F9 00 00 00    006C ",
        "          :Db4  61  12  10  80   3D 0C 0A 50 ",
        "        2 :     60       0   0   3C 00 00 00 ",
        "          :      ]   2           F8 02 00 00 ",
        "          :Tr.Excl   6  10  20   98 06 0A 14 ",
        indent30 + "   F7 00 41 10 ",
        indent30 + "   F7 00 83 F7 ",
        "        3 :??  80H       1   2   80 00 01 02 ",
        "          :??  FAH       0   0   FA 00 00 00 ",
        "          :UsrExc0       3   4   90 00 03 04 ",
        "          :CONTROL       2   5   EB 00 02 05 ",
        "          :======== 48 =======   FC 2F 00 00 ",
        "   3    1 :G 4  67  48  96 110   43 30 60 6E    009C ",
        "        2 :MIDI CH.    R 1       E6 00 11 00 ",
        "          ;***  Truck End  ***   FE 00 00 00 ",
        "",
    };
    EXPECT_EQ(list_rich_body(true), expected);
}

}  // namespace

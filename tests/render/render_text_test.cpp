// The text of every kind of event line, seen through the listing of small
// track bodies: each body is walked as track 1 and its lines compared whole,
// with the measure and step columns and the line end that they get.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "fixture/walk_harness.h"
#include "render/line_layout.h"
#include "song/measure_table.h"
#include "song/records.h"
#include "song_builder/rcp_builder.h"
#include "walk/walk_track.h"

namespace {

// Turns each record into one event of a track body. Without the end record the body simply stops
// after its last event, which lets a test see how a look-ahead behaves there.
Bytes body_of(const std::vector<Record>& records, bool end_record = true) {
    TrackBuilder track;
    for (const Record& r : records) track.event(r[0], r[1], r[2], r[3]);
    if (end_record) track.end();
    return track.body;
}

// Walks the body and returns the listing split into lines without their CR LF, so a space before
// the line end stays visible in the comparisons. If state_after is given, it receives the state
// that the walk ended in.
std::vector<std::string> list_body(const Bytes& body, const WalkSetup& setup = {},
                                   WalkState* state_after = nullptr) {
    Captured captured = walk_body(body, setup, state_after);
    // Checked here, so each test that lists a body also requires that the walk reported nothing.
    EXPECT_EQ(captured.errors, "");
    return listing_lines(captured.listing);
}

// Shorthand for tests that change only the options; the song key and channel stay at the defaults
// of WalkSetup. The end record is always added.
std::vector<std::string> list_records(const std::vector<Record>& records, const Options& options = {},
                                      WalkState* state_after = nullptr) {
    WalkSetup setup;
    setup.options = options;
    return list_body(body_of(records), setup, state_after);
}

// A comment line without /D: the text padded to 20, no space before the line end.
std::string comment_line(int measure, int step, const std::string& text) {
    std::string padded = text;
    // A text of 20 characters or more stays as it is; the longest comments show 22.
    if (padded.size() < 20) padded.append(20 - padded.size(), ' ');
    return columns(measure, step) + ";" + padded;
}

// A /D line of a continuation record: 30 spaces, then the line end without offset.
std::string continuation_line(const Record& r) { return std::string(30, ' ') + " " + hex(r) + " "; }

// The line of the end record, which closes nearly every expected listing. Its number columns are
// blank, and unlike the lines from comment_line it has a space before the line end.
const std::string end_line = std::string(10, ' ') + ";***  Truck End  *** ";

struct RecordCase {
    Record record;
    const char* text;  // the 19-character line text
};

// Each record alone in a body: its line in measure 1 at step 1, then the end line.
void expect_single_lines(const RecordCase* cases, std::size_t count) {
    // Each case is walked in a body of its own, so a key or channel set by one record cannot
    // affect the next case.
    for (std::size_t i = 0; i < count; ++i) {
        const RecordCase& c = cases[i];
        SCOPED_TRACE(c.text);
        std::vector<std::string> expected = {event_line(1, 1, c.text), end_line};
        // The end line must follow directly, which also shows that the record gave one line and no
        // more.
        EXPECT_EQ(list_records({c.record}), expected);
    }
}

// ---------------------------------------------------------------- notes

struct NoteCase {
    Record record;
    // Handed to the walk as the song key, so it applies without a key record in the body.
    std::uint8_t key;
    const char* text;
};

// The line holds the name in four characters, the number in three, then step, gate and velocity in
// four each. The name appears only if gate and velocity are both non-zero. Its octave goes with
// the letter and not with the pitch: note 60 is C 4 but B#3, and note 71 spelled from the C above
// is Cb5. The lowest note as B#-2 just fills the name field.
TEST(NoteLine, NameNumberStepGateAndVelocity) {
    const NoteCase cases[] = {
        {{60, 48, 40, 100}, 0, "C 4  60  48  40 100"},
        {{61, 0, 20, 90}, 11, "Db4  61      20  90"},   // step 0: blank step time
        {{60, 0, 0, 0}, 0, "     60       0   0"},     // gate and velocity 0: no name
        {{60, 10, 0, 100}, 0, "     60  10   0 100"},   // gate 0 alone blanks the name
        {{60, 0, 30, 0}, 0, "     60      30   0"},     // velocity 0 alone too
        {{60, 12, 30, 100}, 4, "B#3  60  12  30 100"},
        {{71, 12, 30, 100}, 13, "Cb5  71  12  30 100"},
        {{64, 12, 30, 100}, 14, "Fb4  64  12  30 100"},
        {{65, 12, 30, 100}, 3, "E#4  65  12  30 100"},
        {{70, 12, 30, 100}, 1, "A#4  70  12  30 100"},
        {{70, 12, 30, 100}, 16, "Bb4  70  12  30 100"},  // a minor key spells as its major
        {{61, 12, 30, 100}, 200, "C#4  61  12  30 100"}, // key 200 spells as key 8
        {{0, 1, 2, 3}, 4, "B#-2  0   1   2   3"},
        {{127, 255, 255, 127}, 0, "G 9 127 255 255 127"},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.text);
        WalkSetup setup;
        setup.song_key = c.key;
        std::vector<std::string> expected = {event_line(1, 1, c.text), end_line};
        EXPECT_EQ(list_body(body_of({c.record}), setup), expected);
    }
}

struct TieCase {
    const char* what;
    std::vector<Record> records;  // the note under test first
    bool end_record;
    const char* first_text;
};

// A * after the gate means that the same note is struck again before the gate runs out. Elapsed
// time starts with the note's own step, and later records add theirs until it reaches the gate or
// a matching note with non-zero gate and velocity turns up. With step 10 and gate 30, a step of 19
// in between gives 29 and a mark, while 20 gives 30 and none.
TEST(NoteLine, TieMarkFromTheLookAhead) {
    // The steps of notes, exclusives and controllers count. Byte 1 of repeat, key, comment,
    // continuation and 0xFA records does not. A measure end is passed over, but a 0xFC record ends
    // the search. In the case with steps 200 and 100 the sum 300 is past the gate of 255; cut to a
    // byte it would be 44 and would wrongly give a mark.
    const TieCase cases[] = {
        {"struck again within the gate", {{60, 24, 48, 100}, {60, 24, 24, 90}}, true,
         "C 4  60  24  48*100"},
        {"a zero-velocity twin brings elapsed to the gate",
         {{60, 24, 48, 100}, {60, 24, 24, 0}, {60, 0, 10, 80}}, true, "C 4  60  24  48 100"},
        {"a zero-velocity twin only adds its step",
         {{60, 10, 30, 100}, {60, 5, 30, 0}, {60, 0, 10, 80}}, true, "C 4  60  10  30*100"},
        {"a zero-gate twin does not tie", {{60, 10, 30, 100}, {60, 5, 0, 80}}, true,
         "C 4  60  10  30 100"},
        {"across a measure end", {{60, 24, 60, 100}, {0xFD, 0, 0, 0}, {60, 0, 10, 80}}, true,
         "C 4  60  24  60*100"},
        {"not across a same-measure record",
         {{60, 24, 60, 100}, {0xFC, 0, 0, 0}, {60, 0, 10, 80}}, true, "C 4  60  24  60 100"},
        {"another note reaches the gate", {{60, 24, 30, 100}, {62, 12, 20, 90}, {60, 0, 10, 80}},
         true, "C 4  60  24  30 100"},
        {"stops when elapsed equals the gate",
         {{60, 10, 30, 100}, {64, 20, 10, 90}, {60, 0, 10, 80}}, true, "C 4  60  10  30 100"},
        {"one step before the gate", {{60, 10, 30, 100}, {64, 19, 10, 90}, {60, 0, 10, 80}}, true,
         "C 4  60  10  30*100"},
        {"another note with step 0 neither ties nor stops",
         {{60, 10, 30, 100}, {61, 0, 10, 80}, {60, 0, 10, 80}}, true, "C 4  60  10  30*100"},
        {"step reaches the gate: no look-ahead", {{60, 48, 48, 100}, {60, 0, 10, 80}}, true,
         "C 4  60  48  48 100"},
        {"velocity 0: no look-ahead", {{60, 10, 30, 0}, {60, 0, 10, 80}}, true,
         "     60  10  30   0"},
        {"repeat-end count is no step", {{60, 10, 30, 100}, {0xF8, 40, 0, 0}, {60, 0, 10, 80}},
         true, "C 4  60  10  30*100"},
        {"repeat start is stepped over", {{60, 10, 30, 100}, {0xF9, 40, 0, 0}, {60, 0, 10, 80}},
         true, "C 4  60  10  30*100"},
        {"key number is no step", {{60, 10, 30, 100}, {0xF5, 25, 0, 0}, {60, 0, 10, 80}}, true,
         "C 4  60  10  30*100"},
        {"unnamed 0xFA step is not counted",
         {{60, 10, 30, 100}, {0xFA, 40, 0, 0}, {60, 0, 10, 80}}, true, "C 4  60  10  30*100"},
        {"comment chain counts nothing",
         {{60, 10, 30, 100}, {0xF6, 40, 'a', 'b'}, {0xF7, 40, 'c', 'd'}, {60, 0, 10, 80}}, true,
         "C 4  60  10  30*100"},
        {"exclusive step counts, its continuation does not",
         {{60, 10, 30, 100}, {0x98, 10, 0, 0}, {0xF7, 200, 0x41, 0xF7}, {60, 0, 10, 80}}, true,
         "C 4  60  10  30*100"},
        {"exclusive step reaches the gate",
         {{60, 10, 30, 100}, {0x98, 20, 0, 0}, {0xF7, 0, 0x41, 0xF7}, {60, 0, 10, 80}}, true,
         "C 4  60  10  30 100"},
        {"controller step counts", {{60, 10, 30, 100}, {0xEB, 25, 7, 100}, {60, 0, 10, 80}}, true,
         "C 4  60  10  30 100"},
        {"elapsed is not cut to a byte",
         {{60, 200, 255, 100}, {62, 100, 10, 90}, {60, 0, 10, 80}}, true, "C 4  60 200 255 100"},
        {"last note before the end record", {{60, 10, 30, 100}}, true, "C 4  60  10  30 100"},
        {"last note of a body without end record", {{60, 10, 30, 100}}, false,
         "C 4  60  10  30 100"},
    };
    for (const TieCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = list_body(body_of(c.records, c.end_record));
        // Stops the case here if nothing was listed, because the next line reads the first
        // element.
        ASSERT_FALSE(lines.empty());
        // Only the note under test is compared. The records after it are there to feed the
        // look-ahead.
        EXPECT_EQ(lines[0], event_line(1, 1, c.first_text));
    }
}

// The same note 61 is listed twice and changes its name from Db4 to C#4 with the key record before
// it. A key record counts as step 0, so the line after it has a blank step column; the first
// note's step of 10 brings up step 2.
TEST(NoteLine, SpelledInTheKeySetByAKeyRecord) {
    std::vector<std::string> expected = {
        event_line(1, 1, "Music Key Eb Major "),
        event_line(0, 0, "Db4  61  10  10  90"),
        event_line(0, 2, "Music Key D  Major "),
        event_line(0, 0, "C#4  61  10  10  90"),
        end_line,
    };
    WalkState state_after;
    EXPECT_EQ(list_records({{0xF5, 11, 0, 0}, {61, 10, 10, 90}, {0xF5, 2, 0, 0}, {61, 10, 10, 90}}, {},
                           &state_after),
              expected);
    // The last key record wins, and the walk's state holds its number.
    EXPECT_EQ(state_after.current_key, 2);
}

// With no key record in the body, the song's key decides the spelling from the first note on.
TEST(NoteLine, SongKeyIsTheStartingKey) {
    WalkSetup setup;
    setup.song_key = 11;
    std::vector<std::string> expected = {event_line(1, 1, "Db4  61  10  20  90"), end_line};
    EXPECT_EQ(list_body(body_of({{61, 10, 20, 90}}), setup), expected);
}

// ---------------------------------------------------------------- control lines

TEST(ControlLine, KeyScan) {
    const RecordCase cases[] = {
        {{0xE5, 0, 5, 99}, "KeyScan       5    "},
        {{0xE5, 12, 64, 0}, "KeyScan  12  64    "},
    };
    expect_single_lines(cases, std::size(cases));
}

struct ChannelCase {
    Record record;
    bool smpu;
    const char* text;
    // Byte 2 less one. A 0 becomes 255 and means off; no other byte gives 255, as the largest one
    // gives 254.
    std::uint16_t channel_after;
};

// Numbers up to 16 print as M and higher ones as R with 16 taken off, so 17 is R 1 and 100 is R84.
// The smpu_notation switch prints the plain number instead. It changes the text only: 17 sets
// channel 16 either way, and 0 is OFF in both.
TEST(ControlLine, ChannelAndCurrentChannel) {
    const ChannelCase cases[] = {
        {{0xE6, 0, 0, 0}, false, "MIDI CH.    OFF    ", 255},
        {{0xE6, 0, 1, 0}, false, "MIDI CH.    M 1    ", 0},
        {{0xE6, 0, 16, 0}, false, "MIDI CH.    M16    ", 15},
        {{0xE6, 0, 17, 0}, false, "MIDI CH.    R 1    ", 16},
        {{0xE6, 0, 32, 0}, false, "MIDI CH.    R16    ", 31},
        {{0xE6, 0, 100, 0}, false, "MIDI CH.    R84    ", 99},
        {{0xE6, 24, 10, 7}, false, "MIDI CH. 24 M10    ", 9},
        {{0xE6, 0, 17, 0}, true, "MIDI CH.     17    ", 16},
        {{0xE6, 0, 3, 0}, true, "MIDI CH.      3    ", 2},
        {{0xE6, 0, 255, 0}, true, "MIDI CH.    255    ", 254},
        {{0xE6, 0, 0, 0}, true, "MIDI CH.    OFF    ", 255},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.text);
        WalkSetup setup;
        // A starting channel that no case ends with, so a record that failed to set the channel
        // would be noticed.
        setup.channel = 5;
        setup.options.listing.smpu_notation = c.smpu;
        std::vector<std::string> expected = {event_line(1, 1, c.text), end_line};
        WalkState state_after;
        EXPECT_EQ(list_body(body_of({c.record}), setup, &state_after), expected);
        EXPECT_EQ(state_after.current_channel, c.channel_after);
    }
}

// Byte 2 is the controller number and selects the name; several numbers may share one, as 0 and 32
// do. Numbers without a name, and those from 128 up, fall back to CONTROL and still print both
// values as stored.
TEST(ControlLine, Controller) {
    const RecordCase cases[] = {
        {{0xEB, 0, 7, 100}, "VOLUME        7 100"},
        {{0xEB, 0, 2, 100}, "CONTROL       2 100"},  // no name in the table
        {{0xEB, 48, 64, 127}, "PEDAL    48  64 127"},
        {{0xEB, 0, 0, 1}, "PG.BANK       0   1"},
        {{0xEB, 0, 32, 1}, "PG.BANK      32   1"},
        {{0xEB, 0, 100, 0}, "RPN (L)     100   0"},
        {{0xEB, 0, 127, 0}, "CONTROL     127   0"},
        {{0xEB, 0, 128, 10}, "CONTROL     128  10"},  // beyond the table
        {{0xEB, 3, 255, 255}, "CONTROL   3 255 255"},
    };
    expect_single_lines(cases, std::size(cases));
}

// The value is byte 2 plus 128 times byte 3, less 8192, so 0x00 0x40 is the centre at 0. The minus
// sign stands apart from a number padded to four characters: 127 + 63 * 128 - 8192 = -1 prints as
// "-   1". Bytes above 0x7F are not masked, so 0xFF 0xFF gives 32895 - 8192 = 24703 and a line one
// character longer.
TEST(ControlLine, PitchBend) {
    const RecordCase cases[] = {
        {{0xEE, 0, 0x00, 0x40}, "PITCH             0"},
        {{0xEE, 0, 0x00, 0x00}, "PITCH         -8192"},
        {{0xEE, 0, 0x7F, 0x7F}, "PITCH          8191"},
        {{0xEE, 0, 0x7F, 0x3F}, "PITCH         -   1"},
        {{0xEE, 6, 0x00, 0x20}, "PITCH     6   -4096"},
        {{0xEE, 0, 0xFF, 0xFF}, "PITCH          24703"},
    };
    expect_single_lines(cases, std::size(cases));
}

struct KeyCase {
    std::uint8_t key;
    const char* key_text;
    const char* note_text;  // note 61 in the new key
};

TEST(ControlLine, KeyChangeSetsTheKeyForLaterNotes) {
    const KeyCase cases[] = {
        {0, "Music Key C  Major ", "C#4  61      20  90"},
        {9, "Music Key F  Major ", "C#4  61      20  90"},
        {18, "Music Key B  Minor ", "C#4  61      20  90"},
        {31, "Music Key Ab Minor ", "Db4  61      20  90"},
        {40, "Music Key ?? Minor ", "C#4  61      20  90"},  // spelled by key 8
        {43, "Music Key ?? Minor ", "Db4  61      20  90"},  // spelled by key 11
        {255, "Music Key ?? Minor ", "Db4  61      20  90"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key_text);
        std::vector<std::string> expected = {event_line(1, 1, c.key_text),
                                             event_line(0, 0, c.note_text), end_line};
        WalkState state_after;
        // The note has step 0 and follows a key record, so both of its columns are blank.
        EXPECT_EQ(list_records({{0xF5, c.key, 0, 0}, {61, 0, 20, 90}}, {}, &state_after), expected);
        // The state keeps the full number from the record, such as 255, and not the reduced one
        // used for spelling.
        EXPECT_EQ(state_after.current_key, c.key);
    }
}

// The repeat end shows byte 1 as its count, and there a 0 is printed, not blanked as a step would
// be. Its other bytes are ignored.
TEST(ControlLine, RepeatBrackets) {
    const RecordCase cases[] = {
        {{0xF8, 4, 0, 0}, "      ]   4        "},
        {{0xF8, 0, 9, 9}, "      ]   0        "},
        {{0xF9, 0, 0, 0}, "      [            "},
    };
    expect_single_lines(cases, std::size(cases));
}

// Byte 1 of these records is a count or a key and not a step, so each of them advances the columns
// by 0. The repeat end still shows step 2, earned by the note before it. The number then stays at
// 2 but blank through the next three lines, until the second note's step brings up 3.
TEST(ControlLine, KeyAndRepeatLinesBlankTheNextColumnsAndKeepTheStep) {
    std::vector<std::string> expected = {
        event_line(1, 1, "D 4  62  10  10 100"),
        event_line(0, 2, "      ]   4        "),
        event_line(0, 0, "      [            "),
        event_line(0, 0, "Music Key C  Major "),
        event_line(0, 0, "D 4  62  10  10 100"),
        event_line(0, 3, "D 4  62  10  10 100"),
        end_line,
    };
    EXPECT_EQ(list_records({{62, 10, 10, 100},
                            {0xF8, 4, 0, 0},
                            {0xF9, 7, 0, 0},
                            {0xF5, 0, 0, 0},
                            {62, 10, 10, 100},
                            {62, 10, 10, 100}}),
              expected);
}

// Byte 1 is the step in each of these lines, blank when 0. The first two kinds have a single value
// and leave blanks where byte 3 would stand; the others print bytes 2 and 3, including zeros.
TEST(ControlLine, NamedLines) {
    const RecordCase cases[] = {
        {{0xEC, 0, 5, 77}, "PROGRAM       5    "},  // one value: byte 3 not shown
        {{0xEA, 12, 40, 99}, "AFTER C. 12  40    "},
        {{0xE7, 0, 120, 64}, "TEMPO       120  64"},
        {{0x90, 0, 1, 2}, "UsrExc0       1   2"},
        {{0x97, 1, 0, 255}, "UsrExc7   1   0 255"},
        {{0xDC, 5, 10, 20}, "MKS-7     5  10  20"},
        {{0xED, 0, 60, 90}, "AFTER K.     60  90"},
        {{0xE2, 0, 3, 4}, "BankPrg       3   4"},
        {{0xCF, 0, 3, 4}, "TX802 P       3   4"},
        {{0xC0, 0, 3, 4}, "DX.PARA       3   4"},
    };
    expect_single_lines(cases, std::size(cases));
}

// The status byte itself is printed in hex with an H, followed by step and values as on a named
// line. A 0xF7 record lands here when no comment or exclusive before it takes it in.
TEST(ControlLine, UnnamedLines) {
    const RecordCase cases[] = {
        {{0x80, 0, 1, 2}, "??  80H       1   2"},
        {{0xF7, 3, 0, 0}, "??  F7H   3   0   0"},  // a lone continuation record
        {{0xFA, 0, 0, 0}, "??  FAH       0   0"},
        {{0xFB, 7, 255, 0}, "??  FBH   7 255   0"},
        {{0x8F, 0, 1, 2}, "??  8FH       1   2"},
        {{0x99, 0, 1, 2}, "??  99H       1   2"},
        {{0xC4, 0, 1, 2}, "??  C4H       1   2"},
        {{0xE8, 0, 1, 2}, "??  E8H       1   2"},
        {{0xEF, 0, 1, 2}, "??  EFH       1   2"},
        {{0xF4, 0, 1, 2}, "??  F4H       1   2"},
    };
    expect_single_lines(cases, std::size(cases));
}

TEST(ControlLine, CommandStepsAdvanceTheStepNumber) {
    // 0xFA and 0xFB add nothing to the measure total but advance the step number;
    // a 0xF7 record after a note is listed on its own.
    std::vector<std::string> expected = {
        event_line(1, 1, "??  FAH   5   0   0"),
        event_line(0, 2, "C 4  60  10  10 100"),
        event_line(0, 3, "??  F7H   3   1   2"),
        event_line(0, 4, "??  FBH   2   0   0"),
        event_line(0, 5, "TEMPO       120  64"),
        event_line(0, 0, "C 4  60  10  40 100"),
        end_line,
    };
    // Each non-zero step gives the next line a number, so the tempo line is at 5. Its own step is
    // 0, which blanks the column of the last note.
    EXPECT_EQ(list_records({{0xFA, 5, 0, 0},
                            {60, 10, 10, 100},
                            {0xF7, 3, 1, 2},
                            {0xFB, 2, 0, 0},
                            {0xE7, 0, 120, 64},
                            {60, 10, 40, 100}}),
              expected);
}

// ---------------------------------------------------------------- comments

std::vector<Record> intro_records() {
    // Ten records with two characters each fill exactly the 20 characters of an unshortened
    // comment, most of them spaces.
    std::vector<Record> records = {{0xF6, 0, 'I', 'n'}, {0xF7, 0, 't', 'r'}, {0xF7, 0, 'o', ' '}};
    for (int i = 0; i < 7; ++i) records.push_back({0xF7, 0, ' ', ' '});
    return records;
}

// The comment gives one line for ten records. Had any continuation been left over, it would appear
// before the note as an unnamed F7H line.
TEST(CommentLine, IntroConsumesItsNineContinuationRecords) {
    std::vector<Record> records = intro_records();
    records.push_back({60, 10, 40, 100});
    std::vector<std::string> expected = {
        "   1    1 ;Intro" + std::string(15, ' '),
        event_line(0, 0, "C 4  60  10  40 100"),  // 40 bytes on: the note after the chain
        end_line,
    };
    EXPECT_EQ(list_records(records), expected);
}

// With the byte column each record of the chain gets a line: the first carries the text and its
// own bytes, the others only their bytes. The offset stands on the first line alone, as the
// measure number does. The end line keeps its space before the bytes, which the comment line
// lacks.
TEST(CommentLine, IntroUnderHexColumn) {
    Options options;
    options.listing.hex_column = true;
    std::vector<Record> records = intro_records();
    std::vector<std::string> expected = {"   1    1 ;Intro" + std::string(15, ' ') +
                                         "  F6 00 49 6E" + "    002C" + " "};
    // Starts at 1, since record 0 is already shown on the line with the text.
    for (std::size_t i = 1; i < records.size(); ++i)
        expected.push_back(continuation_line(records[i]));
    expected.push_back(std::string(10, ' ') + ";***  Truck End  ***" + " " + "  FE 00 00 00" + " ");
    EXPECT_EQ(list_records(records, options), expected);
}

// A zero byte ends the text but not the chain: "BC" in the second case is dropped, yet its record
// is still consumed. The percent case would come out garbled if the text were ever used as a
// format string.
TEST(CommentLine, ShortTexts) {
    struct Case {
        const char* what;
        std::vector<Record> records;
        const char* text;
    };
    const Case cases[] = {
        {"no continuation records", {{0xF6, 0, 'H', 'i'}}, "Hi"},
        {"a zero byte ends the text", {{0xF6, 0, 'A', 0}, {0xF7, 0, 'B', 'C'}}, "A"},
        {"a percent sign is an ordinary character",
         {{0xF6, 0, '%', 's'}, {0xF7, 0, '%', 'd'}, {0xF7, 0, '%', '%'}, {0xF7, 0, '%', 'n'}},
         "%s%d%%%n"},
        {"trailing spaces are cut", {{0xF6, 0, 'O', 'k'}, {0xF7, 0, ' ', ' '}}, "Ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Record> records = c.records;
        // The note after the chain proves where the walk went on. Its columns are blank, because a
        // comment adds no step.
        records.push_back({60, 10, 40, 100});
        std::vector<std::string> expected = {comment_line(1, 1, c.text),
                                             event_line(0, 0, "C 4  60  10  40 100"), end_line};
        EXPECT_EQ(list_records(records), expected);
    }
}

std::vector<Record> long_comment_records() {
    // 32 text bytes: the comment record and 15 continuation records.
    const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    // Only the first pair gets the 0xF6 status, and each later pair becomes a 0xF7 continuation.
    // The text has an even length, so each record has two characters.
    std::vector<Record> records;
    for (std::size_t i = 0; i < text.size(); i += 2)
        records.push_back({static_cast<std::uint8_t>(i == 0 ? 0xF6 : 0xF7), 0,
                           static_cast<std::uint8_t>(text[i]),
                           static_cast<std::uint8_t>(text[i + 1])});
    return records;
}

// The text stops after 22 of the 32 bytes, at V, and is not padded because it is already longer
// than 20. The walk skips the hidden rest too, so the note comes next.
TEST(CommentLine, LongChainShowsTwentyTwoBytesAndConsumesAll) {
    std::vector<Record> records = long_comment_records();
    // Guards the fixed record numbers: the note added below becomes record 16.
    ASSERT_EQ(records.size(), 16u);
    records.push_back({60, 10, 40, 100});
    std::vector<std::string> expected = {
        "   1    1 ;ABCDEFGHIJKLMNOPQRSTUV",
        event_line(0, 0, "C 4  60  10  40 100"),
        end_line,
    };
    EXPECT_EQ(list_records(records), expected);
}

// The limit of 22 bytes applies to the text only. The byte column lists all 16 records of the
// chain, and so shows the characters that the text leaves out.
TEST(CommentLine, LongChainUnderHexColumnListsEveryRecord) {
    Options options;
    options.listing.hex_column = true;
    std::vector<Record> records = long_comment_records();
    records.push_back({60, 10, 40, 100});
    std::vector<std::string> expected = {"   1    1 ;ABCDEFGHIJKLMNOPQRSTUV" + hex(records[0]) +
                                         offset(0x2C) + " "};
    for (std::size_t i = 1; i < 16; ++i) expected.push_back(continuation_line(records[i]));
    // Record 16 is the note. It gets its bytes but no offset, since its measure column is blank.
    expected.push_back(event_line(0, 0, "C 4  60  10  40 100") + hex(records[16]) + " ");
    expected.push_back(std::string(10, ' ') + ";***  Truck End  ***" + " " + hex({0xFE, 0, 0, 0}) +
                       " ");
    EXPECT_EQ(list_records(records, options), expected);
}

// ---------------------------------------------------------------- exclusives

// A dump row: two spaces and the cells, padded with spaces to 49 characters.
std::string dump_row(const std::string& cells) {
    // Sixteen cells of two characters with 15 spaces between them make 47, and the two leading
    // spaces make 49, so a full row gets no padding.
    std::string row = "  " + cells;
    if (row.size() < 49) row.append(49 - row.size(), ' ');
    return row;
}

// The 11 characters of the columns and the 19 of the exclusive's text, so that later rows stand
// under the first one.
const std::string dump_indent(30, ' ');

// The data bytes of the continuation records follow the exclusive's text on its line. 0x80 shows
// as the name gt and 0xF7 closes the dump. Neither byte 0 nor byte 1 of a continuation record
// appears.
TEST(ExclusiveLine, MessageDumpedOnTheSameLine) {
    std::vector<std::string> expected = {
        "   1    1 :Tr.Excl     100  64" + dump_row("41 10 42 12 gt F7"),
        event_line(0, 0, "C 4  60  10  40 100"),  // 16 bytes on
        end_line,
    };
    EXPECT_EQ(list_records({{0x98, 0, 100, 64},
                            {0xF7, 0, 0x41, 0x10},
                            {0xF7, 0, 0x42, 0x12},
                            {0xF7, 0, 0x80, 0xF7},
                            {60, 10, 40, 100}}),
              expected);
}

// With the byte column on, the dump gives way to one line per record, where 0x80 stands as plain
// hex and not by name. The measure end makes the exclusive the first line of measure 2, so it is
// the line that carries an offset: 4 + 44 = 48, or 0030.
TEST(ExclusiveLine, HexColumnListsTheRecordsInsteadOfTheDump) {
    Options options;
    options.listing.hex_column = true;
    // The measure end first puts the exclusive at offset 0x30 with the measure shown.
    std::vector<std::string> expected = {
        "   1      :------    0 -------" + std::string(" ") + "  FD 00 00 00" + "    002C" + " ",
        "   2    1 :Tr.Excl     100  64" + std::string(" ") + "  98 00 64 40" + "    0030" + " ",
        dump_indent + "   F7 00 41 10 ",
        dump_indent + "   F7 00 42 12 ",
        dump_indent + "   F7 00 80 F7 ",
        std::string(10, ' ') + ";***  Truck End  ***" + " " + "  FE 00 00 00" + " ",
    };
    EXPECT_EQ(list_records({{0xFD, 0, 0, 0},
                            {0x98, 0, 100, 64},
                            {0xF7, 0, 0x41, 0x10},
                            {0xF7, 0, 0x42, 0x12},
                            {0xF7, 0, 0x80, 0xF7}},
                           options),
              expected);
}

// A dump always closes with an F7 cell, even when the records hold none. After exactly sixteen
// data bytes that cell needs a second row of its own. Only 0x80 to 0x84 have names; 0x85 prints as
// hex.
TEST(ExclusiveLine, Dumps) {
    struct Case {
        const char* what;
        std::vector<Record> records;
        std::vector<std::string> dump;  // the first line's row, then the later rows
    };
    const Case cases[] = {
        {"no continuation records", {{0x98, 0, 100, 64}}, {dump_row("F7")}},
        {"exactly sixteen bytes",
         {{0x98, 0, 100, 64},
          {0xF7, 0, 0x00, 0x01},
          {0xF7, 0, 0x02, 0x03},
          {0xF7, 0, 0x04, 0x05},
          {0xF7, 0, 0x06, 0x07},
          {0xF7, 0, 0x08, 0x09},
          {0xF7, 0, 0x0A, 0x0B},
          {0xF7, 0, 0x0C, 0x0D},
          {0xF7, 0, 0x0E, 0x0F}},
         {dump_row("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"), dump_row("F7")}},
        {"twenty bytes",
         {{0x98, 0, 100, 64},
          {0xF7, 0, 0x00, 0x01},
          {0xF7, 0, 0x02, 0x03},
          {0xF7, 0, 0x04, 0x05},
          {0xF7, 0, 0x06, 0x07},
          {0xF7, 0, 0x08, 0x09},
          {0xF7, 0, 0x0A, 0x0B},
          {0xF7, 0, 0x0C, 0x0D},
          {0xF7, 0, 0x0E, 0x0F},
          {0xF7, 0, 0x10, 0x11},
          {0xF7, 0, 0x12, 0x13}},
         {dump_row("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"), dump_row("10 11 12 13 F7")}},
        {"marker bytes by name",
         {{0x98, 0, 100, 64},
          {0xF7, 0, 0x80, 0x81},
          {0xF7, 0, 0x82, 0x83},
          {0xF7, 0, 0x84, 0x85},
          {0xF7, 0, 0x00, 0x7F},
          {0xF7, 0, 0xFF, 0xF7}},
         {dump_row("gt ve ch cs ss 85 00 7F FF F7")}},
        {"0xF7 in byte 2 ends the gathering; later records are consumed",
         {{0x98, 0, 100, 64},
          {0xF7, 0, 0x41, 0x42},
          {0xF7, 0, 0xF7, 0x43},
          {0xF7, 0, 0x44, 0x45}},
         {dump_row("41 42 F7")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Record> records = c.records;
        records.push_back({60, 10, 40, 100});
        // The first row continues the exclusive's own line, so each case needs at least one row.
        // The others follow behind the indent.
        std::vector<std::string> expected = {"   1    1 :Tr.Excl     100  64" + c.dump[0]};
        for (std::size_t i = 1; i < c.dump.size(); ++i) expected.push_back(dump_indent + c.dump[i]);
        // Blank columns, as the exclusives here have step 0. That the note comes directly after
        // the dump shows that the whole chain was consumed, even where 0xF7 ended the data early.
        expected.push_back(event_line(0, 0, "C 4  60  10  40 100"));
        expected.push_back(end_line);
        EXPECT_EQ(list_records(records), expected);
    }
}

// An exclusive's step advances the columns like a note's, so the line after it shows step 2. The
// value 0 is printed, whereas a step of 0 would be blank.
TEST(ExclusiveLine, StepAndValuesAndTheStepAfterIt) {
    std::vector<std::string> expected = {
        "   1    1 :Tr.Excl  12   0 255" + dump_row("F7"),
        event_line(0, 2, "C 4  60  10  40 100"),
        end_line,
    };
    EXPECT_EQ(list_records({{0x98, 12, 0, 255}, {60, 10, 40, 100}}), expected);
}

std::vector<Record> long_exclusive_records() {
    // 200 continuation records, 400 data bytes, none of them 0xF7 or a marker.
    std::vector<Record> records = {{0x98, 0, 1, 2}};
    // Data byte n has the value n % 100, at most 0x63, so each cell of the dump can be worked out
    // from its position alone.
    for (int i = 0; i < 200; ++i)
        records.push_back({0xF7, 0, static_cast<std::uint8_t>((2 * i) % 100),
                           static_cast<std::uint8_t>((2 * i + 1) % 100)});
    return records;
}

// Of the 400 data bytes 319 are shown and the last 81 are dropped without a mark, but their
// records are still skipped and the note is listed next.
TEST(ExclusiveLine, LongChainDumpsAtMost319BytesAndConsumesAll) {
    std::vector<Record> records = long_exclusive_records();
    records.push_back({60, 10, 40, 100});
    // Twenty rows: 319 data bytes, then the F7 cell of the fill.
    std::vector<std::string> rows;
    for (int row = 0; row < 20; ++row) {
        std::string cells;
        for (int cell = 0; cell < 16; ++cell) {
            // Position of the cell in the whole dump. Row 19, cell 15 is 19 * 16 + 15 = 319, the
            // first one past the data and so the closing F7.
            int index = row * 16 + cell;
            char text[8];
            if (index < 319)
                std::snprintf(text, sizeof text, "%2.2X", index % 100);
            else
                std::snprintf(text, sizeof text, "F7");
            if (cell != 0) cells += " ";
            cells += text;
        }
        rows.push_back(dump_row(cells));
    }
    std::vector<std::string> expected = {"   1    1 :Tr.Excl       1   2" + rows[0]};
    // Row 0 is already on the line with the exclusive's text.
    for (int row = 1; row < 20; ++row) expected.push_back(dump_indent + rows[row]);
    expected.push_back(event_line(0, 0, "C 4  60  10  40 100"));
    expected.push_back(end_line);
    EXPECT_EQ(list_records(records), expected);
}

// The limit of 319 bytes belongs to the dump. The byte column has no such limit and gives each of
// the 200 continuation records its line.
TEST(ExclusiveLine, LongChainUnderHexColumnListsEveryRecord) {
    Options options;
    options.listing.hex_column = true;
    std::vector<Record> records = long_exclusive_records();
    records.push_back({60, 10, 40, 100});
    std::vector<std::string> expected = {"   1    1 :Tr.Excl       1   2 " + hex(records[0]) +
                                         offset(0x2C) + " "};
    for (std::size_t i = 1; i <= 200; ++i) expected.push_back(continuation_line(records[i]));
    // One exclusive and 200 continuations take the numbers 0 to 200, so the note is record 201.
    expected.push_back(event_line(0, 0, "C 4  60  10  40 100") + hex(records[201]) + " ");
    expected.push_back(std::string(10, ' ') + ";***  Truck End  ***" + " " + hex({0xFE, 0, 0, 0}) +
                       " ");
    EXPECT_EQ(list_records(records, options), expected);
}

}  // namespace

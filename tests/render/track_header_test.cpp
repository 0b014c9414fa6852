// The full header block of a track and the compact header written under /M.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver/options.h"
#include "fixture/capture.h"
#include "fixture/written_lines.h"
#include "render/track_header.h"
#include "song/clean_text.h"
#include "song/records.h"
#include "song_builder/rcp_builder.h"
#include "text/format_text.h"
#include "text/text_line.h"

namespace {

// "　ファイル内の登録トラック番号" (track number stored in the file), with its leading ideographic space.
const std::string stored_number_note =
    "\x81\x40\x83\x74\x83\x40\x83\x43\x83\x8b\x93\xe0\x82\xcc\x93\x6f\x98\x5e\x83\x67\x83\x89"
    "\x83\x62\x83\x4e\x94\xd4\x8d\x86";

// The five leading spaces put the first plus in line with the bar of "MEMO |", and the 36 dashes
// match the 36 comment columns, so the second plus lines up with the closing bar. A change of box
// width has to reach both this string and memo_line.
const std::string box_rule = "     +" + std::string(36, '-') + "+";
// Heading and rule are both 31 characters, the trailing space included. That space is part of the
// expected bytes, so trimming it breaks the comparisons.
const std::string column_heading = "MEAS STEP  NOTE K#  ST  GT VEL ";
const std::string column_rule = std::string(30, '-') + " ";

// Builds the track block and keeps its leading bytes, as many as header.raw holds. The copy length
// comes from the header alone, so the block must be at least that long.
TrackHeader header_of(const TrackBuilder& track) {
    Bytes block = track.bytes();
    TrackHeader header;
    std::memcpy(header.raw, block.data(), sizeof header.raw);
    return header;
}

// Runs write_track_header inside capture_output and returns the listing and the error text
// together. The options reach the writer through the run, not through the parameter of this
// function. The callback refers to locals by reference, so it is valid only while this call lasts.
Captured full_header(const TrackHeader& header, const Options& options, int track_number) {
    return capture_output(options, [&](Run& run) {
        write_track_header(run.listing, run.options.listing, header, track_number);
    });
}

// The compact header with `channel` in force.
Captured compact_header(const TrackHeader& header, const Options& options, int track_number,
                        unsigned channel) {
    // Position and channel are both arguments here, which lets a test store one channel in the
    // header and pass another as the one in force.
    return capture_output(options, [&](Run& run) {
        write_compact_track_header(run.listing, run.options.listing, header, track_number, channel);
    });
}

// Fails the test if any error text was written, but still returns the lines: the ASSERT macros
// need a void function, so EXPECT is used. The split keeps the empty piece after the last CR LF,
// so a block of 16 lines comes back as 17 elements.
std::vector<std::string> full_header_lines(const TrackBuilder& track, const Options& options,
                                           int track_number) {
    Captured out = full_header(header_of(track), options, track_number);
    EXPECT_EQ(out.errors, "");
    return split_crlf(out.listing);
}

// Counts as full_header_lines does: two empty lines, title, memo, heading and rule make six lines,
// and the piece after the last line end makes the seventh element that the callers check for.
std::vector<std::string> compact_header_lines(const TrackBuilder& track, const Options& options,
                                              int track_number, unsigned channel) {
    Captured out = compact_header(header_of(track), options, track_number, channel);
    EXPECT_EQ(out.errors, "");
    return split_crlf(out.listing);
}

// Pads by bytes, not by characters: a name of three double-byte characters takes six bytes and
// gets 30 spaces. The text must be at most 36 bytes, because the subtraction is unsigned and would
// wrap to a huge count.
std::string memo_line(const std::string& shown) {
    return "MEMO |" + shown + std::string(36 - shown.size(), ' ') + "|";
}

TEST(TrackHeaderTest, FullBlockLineByLine) {
    TrackBuilder track;
    track.comment = "Piano";
    // The expected step count follows from this size: (528 - 48) / 4 = 120.
    track.size_override = 528;
    TrackHeader header = header_of(track);
    Captured out = full_header(header, Options{}, 1);
    // Only the title number, the memo and the step count are set by this test. The other field
    // lines rest on the defaults of TrackBuilder, so a changed default there changes this list.
    const std::vector<std::string> expected = {
        "",
        "",
        "=======  Truck No.  1  ======= ",
        "",
        "RYTHM OFF",
        "CH.   M 1",
        "KEY  +0",
        "ST   +0",
        "MODE  PLAY",
        "STEP  120",
        "     +------------------------------------+",
        "MEMO |Piano                               |",
        "     +------------------------------------+",
        "",
        "MEAS STEP  NOTE K#  ST  GT VEL ",
        "------------------------------ ",
        "",  // after the last line end
    };
    EXPECT_EQ(split_crlf(out.listing), expected);
    // Splitting removes the line ends, so the raw bytes are checked too: two empty lines open the
    // block, and its last line is closed with CR LF.
    EXPECT_EQ(out.listing.substr(0, 4), "\r\n\r\n");
    EXPECT_EQ(out.listing.substr(out.listing.size() - 2), "\r\n");
    EXPECT_EQ(out.errors, "");
}

// One row of the FieldLines table. The setup function runs after the shared values are in place
// and can replace them. The case names call smpu_notation /S and hex_column /D. The track number
// serves as the position passed to the writer and, unless setup overwrites it, as the stored
// number.
struct FieldCase {
    const char* name;
    std::function<void(TrackBuilder&)> setup;
    bool smpu_notation;
    bool hex_column;
    int track_number;
    std::size_t line;  // index into the block's lines: 2 is the "Truck No." line
    std::string expected;
};

// The indexes are zero-based and count the two empty lines that open the block. The gaps are lines
// without a field: 3 is the empty line below the title and 10 is the upper rule of the box. A line
// added to the block shifts the indexes after it.
constexpr std::size_t truck_line = 2, rhythm_line = 4, channel_line = 5, key_line = 6,
                      step_shift_line = 7, mode_line = 8, step_line = 9, memo_text_line = 11;

std::vector<FieldCase> field_cases() {
    // Each helper turns one value into a setup function. The inner lambda has to copy the value,
    // because the helper's parameter is gone by the time FieldLines calls the function.
    auto key = [](std::uint8_t value) { return [value](TrackBuilder& t) { t.key_shift = value; }; };
    auto shift = [](std::uint8_t value) { return [value](TrackBuilder& t) { t.step_shift = value; }; };
    auto mode = [](std::uint8_t value) { return [value](TrackBuilder& t) { t.mode = value; }; };
    auto channel = [](std::uint8_t value) { return [value](TrackBuilder& t) { t.channel = value; }; };
    auto rhythm = [](std::uint8_t value) { return [value](TrackBuilder& t) { t.rhythm_flag = value; }; };
    auto stored = [](std::uint8_t value) { return [value](TrackBuilder& t) { t.track_number = value; }; };
    auto comment = [](std::string text) { return [text](TrackBuilder& t) { t.comment = text; }; };
    const std::string truck_1 = "=======  Truck No.  1  ======= ";
    // The stored-number note is expected only when hex_column is on and the stored number differs
    // from the position: 5 at position 1 brings it, 7 at position 7 does not, and neither does 5
    // with hex_column off. Rhythm is a test for non-zero, so 0x80 counts as on. Modes 4 and 0xFF
    // have no name and show question marks.
    return {
        {"rhythm off", rhythm(0), false, false, 1, rhythm_line, "RYTHM OFF"},
        {"rhythm on", rhythm(1), false, false, 1, rhythm_line, "RYTHM ON"},
        {"rhythm 0x80", rhythm(0x80), false, false, 1, rhythm_line, "RYTHM ON"},

        {"key shift 0x80", key(0x80), false, false, 1, key_line, "KEY   OFF"},
        {"key shift 0x00", key(0x00), false, false, 1, key_line, "KEY  +0"},
        {"key shift 0x0C", key(0x0C), false, false, 1, key_line, "KEY  +12"},
        {"key shift 0x74", key(0x74), false, false, 1, key_line, "KEY  -12"},
        {"key shift 0x3F", key(0x3F), false, false, 1, key_line, "KEY  +63"},
        {"key shift 0x40", key(0x40), false, false, 1, key_line, "KEY  -64"},
        {"key shift 0x8C", key(0x8C), false, false, 1, key_line, "KEY  +12"},
        {"key shift 0xC0", key(0xC0), false, false, 1, key_line, "KEY  -64"},
        {"key shift 0xFF", key(0xFF), false, false, 1, key_line, "KEY  -1"},

        {"step shift 0xFE", shift(0xFE), false, false, 1, step_shift_line, "ST   -2"},
        {"step shift 0x05", shift(0x05), false, false, 1, step_shift_line, "ST   +5"},
        {"step shift 0x7F", shift(0x7F), false, false, 1, step_shift_line, "ST   +127"},
        {"step shift 0x80", shift(0x80), false, false, 1, step_shift_line, "ST   -128"},

        {"mode 0", mode(0), false, false, 1, mode_line, "MODE  PLAY"},
        {"mode 1", mode(1), false, false, 1, mode_line, "MODE  MUTE"},
        {"mode 2", mode(2), false, false, 1, mode_line, "MODE  MIX"},
        {"mode 3", mode(3), false, false, 1, mode_line, "MODE  REC"},
        {"mode 4", mode(4), false, false, 1, mode_line, "MODE  ????"},
        {"mode 0xFF", mode(0xFF), false, false, 1, mode_line, "MODE  ????"},

        {"channel 0x10", channel(0x10), false, false, 1, channel_line, "CH.   R 1"},
        {"channel 0x10 /S", channel(0x10), true, false, 1, channel_line, "CH.   B 1"},
        {"channel 0x00", channel(0x00), false, false, 1, channel_line, "CH.   M 1"},
        {"channel 0x00 /S", channel(0x00), true, false, 1, channel_line, "CH.   A 1"},
        {"channel 0x09 /S", channel(0x09), true, false, 1, channel_line, "CH.   A10"},
        {"channel 0x0F", channel(0x0F), false, false, 1, channel_line, "CH.   M16"},
        {"channel 0x1F", channel(0x1F), false, false, 1, channel_line, "CH.   R16"},
        {"channel 0x20", channel(0x20), false, false, 1, channel_line, "CH.   R17"},
        {"channel 0x20 /S", channel(0x20), true, false, 1, channel_line, "CH.   B17"},
        {"channel 0xFE", channel(0xFE), false, false, 1, channel_line, "CH.   R239"},
        {"channel 0xFF", channel(0xFF), false, false, 1, channel_line, "CH.   OFF"},
        {"channel 0xFF /S", channel(0xFF), true, false, 1, channel_line, "CH.   OFF"},

        {"/D, stored number differs", stored(5), false, true, 1, truck_line,
         truck_1 + stored_number_note + "   5"},
        {"/D, stored number 0", stored(0), false, true, 1, truck_line,
         truck_1 + stored_number_note + "   0"},
        {"/D, stored number 255", stored(255), false, true, 1, truck_line,
         truck_1 + stored_number_note + " 255"},
        {"/D, three-digit block position", stored(4), false, true, 100, truck_line,
         "=======  Truck No.100  ======= " + stored_number_note + "   4"},
        {"/D, stored number equal", stored(7), false, true, 7, truck_line,
         "=======  Truck No.  7  ======= "},
        {"no /D, stored number differs", stored(5), false, false, 1, truck_line, truck_1},
        {"/S alone, stored number differs", stored(5), true, false, 1, truck_line, truck_1},

        {"comment of 36 characters fills the box", comment("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
         false, false, 1, memo_text_line, "MEMO |ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789|"},
        {"empty comment", comment(""), false, false, 1, memo_text_line, memo_line("")},
        // "ピアノ": six bytes, six columns.
        {"double-byte comment", comment("\x83\x73\x83\x41\x83\x6d"), false, false, 1,
         memo_text_line, memo_line("\x83\x73\x83\x41\x83\x6d")},
        {"comment is cleaned", comment("AB\x01" "CD"), false, false, 1, memo_text_line,
         memo_line("AB CD")},
        // A lead byte in the last place loses its character; the blanks are cut.
        {"comment ending in a lead byte", comment(std::string(35, 'x') + "\x83"), false, false, 1,
         memo_text_line, memo_line(std::string(35, 'x'))},
    };
}

TEST(TrackHeaderTest, FieldLines) {
    for (const FieldCase& c : field_cases()) {
        SCOPED_TRACE(c.name);
        Options options;
        options.listing.smpu_notation = c.smpu_notation;
        options.listing.hex_column = c.hex_column;
        TrackBuilder track;
        // The stored number starts out equal to the position, so no note appears unless the case
        // changes it. The cast loses nothing, as the highest position in the table is 100.
        track.track_number = static_cast<std::uint8_t>(c.track_number);
        track.comment = "Lead";
        // This gives (56 - 48) / 4 = 2 steps. A count of zero would drop the heading and its rule,
        // leaving 15 elements instead of the 17 expected below.
        track.size_override = 56;
        // Must come after the shared values, or they would overwrite what the case sets, such as
        // its comment or stored number.
        c.setup(track);
        std::vector<std::string> lines = full_header_lines(track, options, c.track_number);
        // Keeps the index below within the vector. A failure here leaves the whole test, so the
        // remaining cases do not run.
        ASSERT_GT(lines.size(), c.line);
        EXPECT_EQ(lines[c.line], c.expected);
        // The note never adds a line.
        EXPECT_EQ(lines[truck_line + 1], "");
        EXPECT_EQ(lines.size(), 17u);
    }
}

TEST(TrackHeaderTest, CommentOfZeroBytesGivesABoxOfSpaces) {
    TrackBuilder track;
    TrackHeader header = header_of(track);
    // The comment field is the 36 bytes from offset 8. The zeros go straight into the raw header,
    // replacing whatever the builder stores for a comment that was not set.
    std::memset(header.raw + 8, 0, 36);
    Captured out = full_header(header, Options{}, 1);
    std::vector<std::string> lines = split_crlf(out.listing);
    ASSERT_GT(lines.size(), memo_text_line);
    EXPECT_EQ(lines[memo_text_line], memo_line(""));
}

TEST(TrackHeaderTest, ALineFeedAfterAControlByteInTheCommentGoesOutAsCrLf) {
    // Cleaning ends at the form feed, which becomes a space, and leaves the
    // rest of the field as it is: the LF is written as CR LF, and the box's
    // width counts the six bytes before the padding.
    TrackBuilder track;
    track.comment = "AB\x0c\nCD";
    std::vector<std::string> lines = full_header_lines(track, Options{}, 1);
    ASSERT_GT(lines.size(), memo_text_line + 1);
    EXPECT_EQ(lines[memo_text_line], "MEMO |AB ");
    EXPECT_EQ(lines[memo_text_line + 1], "CD" + std::string(30, ' ') + "|");
}

TEST(TrackHeaderTest, StepCountAndColumnHeading) {
    struct Case {
        int size;
        const char* step_line_text;
        bool heading;
    };
    // The counts equal (size - 48) / 4 rounded down, not towards zero. Size 47 shows the
    // difference: -1 / 4 is 0 in C++ integer division, but -1 is expected. At the top, 65535 - 48
    // = 65487 gives 16371 with the remainder dropped.
    const Case cases[] = {
        {44, "STEP  -1", true},  {45, "STEP  -1", true}, {47, "STEP  -1", true},
        {48, "STEP  0", false},  {51, "STEP  0", false}, {52, "STEP  1", true},
        {528, "STEP  120", true}, {0xFFFF, "STEP  16371", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        TrackBuilder track;
        track.comment = "Strings";
        track.size_override = c.size;
        std::vector<std::string> lines = full_header_lines(track, Options{}, 2);
        // Comparing everything from the step line onwards, rather than single lines, also catches
        // a stray line where the heading is left out.
        std::vector<std::string> tail(lines.begin() + static_cast<std::ptrdiff_t>(step_line),
                                      lines.end());
        std::vector<std::string> expected = {c.step_line_text, box_rule, memo_line("Strings"),
                                             box_rule, ""};
        // Only a count of exactly zero suppresses the heading; a count of -1 still gets it. The
        // empty line after the box is expected either way.
        if (c.heading) {
            expected.push_back(column_heading);
            expected.push_back(column_rule);
        }
        expected.push_back("");  // after the last line end
        EXPECT_EQ(tail, expected);
    }
}

TEST(CompactTrackHeaderTest, ExampleLineByLine) {
    TrackBuilder track;
    track.comment = "Bass";
    track.channel = 0x05;  // the compact header shows the channel in force instead
    track.track_number = 9;
    const unsigned channel_in_force = 17;
    TrackHeader header = header_of(track);
    // The title must show position 3, not the stored 9, and the channel passed in, not the
    // header's own: 17 - 15 = 2 gives "R 2", while the stored 0x05 would give "M 6".
    Captured out = compact_header(header, Options{}, 3, channel_in_force);
    EXPECT_EQ(out.listing, crlf("\n"
                                "\n"
                                "======== TR.  3 === CH.R 2 === \n"
                                "MEMO:Bass                      \n"
                                "MEAS STEP  NOTE K#  ST  GT VEL \n"
                                "------------------------------ \n"));
    EXPECT_EQ(out.errors, "");
}

TEST(CompactTrackHeaderTest, ChannelInForceAndBlockPosition) {
    struct Case {
        std::uint16_t current_channel;
        bool smpu_notation;
        int track_number;
        const char* title_line;
    };
    // The position is padded to two columns after a space, so 1 and 12 keep the title at 31
    // characters while 123 widens it by one. Channel 255 reads OFF in both notations.
    const Case cases[] = {
        {0, false, 1, "======== TR.  1 === CH.M 1 === "},
        {0, true, 1, "======== TR.  1 === CH.A 1 === "},
        {15, false, 12, "======== TR. 12 === CH.M16 === "},
        {16, false, 18, "======== TR. 18 === CH.R 1 === "},
        {17, true, 3, "======== TR.  3 === CH.B 2 === "},
        {32, false, 3, "======== TR.  3 === CH.R17 === "},
        {254, false, 3, "======== TR.  3 === CH.R239 === "},
        {255, false, 3, "======== TR.  3 === CH.OFF === "},
        {255, true, 3, "======== TR.  3 === CH.OFF === "},
        {1, false, 123, "======== TR. 123 === CH.M 2 === "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title_line);
        Options options;
        options.listing.smpu_notation = c.smpu_notation;
        TrackBuilder track;
        // Would appear as "M 8" or "A 8", which no case expects, so a writer that took the channel
        // from the header would fail every row.
        track.channel = 0x07;
        track.comment = "Bass";
        std::vector<std::string> lines =
            compact_header_lines(track, options, c.track_number, c.current_channel);
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[2], c.title_line);
    }
}

TEST(CompactTrackHeaderTest, CommentPaddedTo26OrWrittenWhole) {
    struct Case {
        std::string comment;
        std::string memo;
    };
    // The 26 columns and the five of "MEMO:" add up to the 31 of the column heading. The width is
    // a minimum, not a limit: the comments of 28 and 36 characters are expected uncut, making the
    // line longer than the heading.
    const Case cases[] = {
        {"", "MEMO:" + std::string(26, ' ')},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "MEMO:ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "MEMO:ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01", "MEMO:ABCDEFGHIJKLMNOPQRSTUVWXYZ01"},
        // "ピアノ" takes six of the 26 columns.
        {"\x83\x73\x83\x41\x83\x6d", "MEMO:\x83\x73\x83\x41\x83\x6d" + std::string(20, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        TrackBuilder track;
        track.comment = c.comment;
        std::vector<std::string> lines = compact_header_lines(track, Options{}, 1, 0);
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[3], c.memo);
        EXPECT_EQ(lines[4], column_heading);
        EXPECT_EQ(lines[5], column_rule);
    }
}

TEST(CompactTrackHeaderTest, NoStoredNumberNoteUnderHexColumn) {
    Options options;
    options.listing.hex_column = true;
    const unsigned channel_in_force = 2;
    TrackBuilder track;
    // Stored 5 against position 1 with hex_column on is the combination that brings the note in
    // the full header. The exact comparison of the title shows that the compact header leaves it
    // out.
    track.track_number = 5;
    track.comment = "Drums";
    std::vector<std::string> lines = compact_header_lines(track, options, 1, channel_in_force);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "======== TR.  1 === CH.M 3 === ");
}

TEST(ChannelTextTest, BothNotations) {
    struct Case {
        unsigned channel;
        const char* plain;
        const char* smpu;
    };
    // The values sit on both sides of each change: 15 and 16 switch the letter, 31 and 32 show the
    // second group counting on past 16, and 254 and 255 separate the last number from OFF.
    const Case cases[] = {
        {0, "M 1", "A 1"},    {9, "M10", "A10"},    {15, "M16", "A16"}, {16, "R 1", "B 1"},
        {31, "R16", "B16"},   {32, "R17", "B17"},   {254, "R239", "B239"}, {255, "OFF", "OFF"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(channel_text(c.channel, false).text, c.plain) << "channel " << c.channel;
        EXPECT_STREQ(channel_text(c.channel, true).text, c.smpu) << "channel " << c.channel;
    }
}

// The line writers against the formatter: each writes the bytes that its
// format gives, every LF as CR LF, over the range of its values.

TEST(TrackHeaderLines, ChannelTextOfEveryByte) {
    for (unsigned channel = 0; channel <= 255; ++channel) {
        for (bool smpu : {false, true}) {
            // The first 16 channels count from 1 by adding one; the rest subtract 15, so 16 gives
            // 1 and 254 gives 239. The number takes at least two columns, hence the space in "M
            // 1". OFF is tested first because 255 would otherwise come out as 240.
            std::string expected = channel == 255 ? std::string("OFF")
                                   : channel < 16 ? formatted("%c%2i", smpu ? 'A' : 'M', static_cast<int>(channel + 1))
                                                  : formatted("%c%2i", smpu ? 'B' : 'R', static_cast<int>(channel - 15));
            ASSERT_EQ(std::string(channel_text(channel, smpu).text), expected) << channel;
        }
    }
}

TEST(TrackHeaderLines, NumberLinesOverTheirValues) {
    for (int position = 0; position <= 999; ++position) {
        // The title format has no line end of its own, which leaves room for the stored-number
        // note on the same line. The compact title below does end its line.
        ASSERT_EQ(written(put_truck_line, position),
                  formatted("\n\n=======  Truck No.%3i  ======= ", position));
        // The channel text stays fixed, since only the position varies in this loop;
        // ChannelTextOfEveryByte covers the channel texts.
        ASSERT_EQ(written(put_compact_line, position, "R16"),
                  formatted("\n\n======== TR. %2i === CH.%s === \n", position, "R16"));
    }
    for (int stored = 0; stored <= 255; ++stored) {
        // 　ファイル内の登録トラック番号 (the track number stored in the file)
        ASSERT_EQ(written(put_stored_number, stored),
                  formatted("\x81\x40\x83\x74\x83\x40\x83\x43\x83\x8b\x93\xe0\x82\xcc\x93\x6f\x98\x5e\x83"
                            "\x67\x83\x89\x83\x62\x83\x4e\x94\xd4\x8d\x86%4i",
                            stored));
    }
    // 0x80 alone means OFF. For other values bit 7 is ignored and the low seven bits are read as a
    // signed number: 0x8C gives +12 just as 0x0C does. With 0x40 set, the size is 64 minus the low
    // six bits, so 0x74 holds 52 and shows -12, and 0xC0 holds 0 and shows -64.
    for (unsigned shift = 0; shift <= 255; ++shift) {
        std::string expected = shift == 0x80   ? crlf("KEY   OFF\n")
                               : shift & 0x40 ? formatted("KEY  %c%i\n", '-', static_cast<int>(64 - (shift & 0x3F)))
                                              : formatted("KEY  %c%i\n", '+', static_cast<int>(shift & 0x3F));
        ASSERT_EQ(written(put_key_shift_line, shift), expected) << shift;
    }
    // Covers the range of a signed byte, the form in which the header's step shift is shown: 0xFE
    // is -2. The plus flag also puts a sign on zero, giving "+0".
    for (int step_shift = -128; step_shift <= 127; ++step_shift)
        ASSERT_EQ(written(put_step_shift_line, step_shift), formatted("ST   %+i\n", step_shift));
    // Runs over all signed 16-bit values, well beyond the -1 to 16371 that the header tests reach
    // through the track size.
    for (int steps = -32768; steps <= 32767; ++steps)
        ASSERT_EQ(written(put_step_line, steps), formatted("STEP  %i\n", steps));
}

TEST(TrackHeaderLines, TextLinesOfCleanedFields) {
    struct Case {
        const char* label;
        const char* format;
    };
    // Each label carries its own padding, so it must match the start of the format beside it byte
    // for byte; a label changed alone makes the two sides differ.
    const Case named[] = {{"RYTHM ", "RYTHM %s\n"}, {"CH.   ", "CH.   %s\n"}, {"MODE  ", "MODE  %s\n"}};
    for (const Case& c : named) {
        for (const char* name : {"ON", "OFF", "M 1", "R239", "PLAY", "????"})
            ASSERT_EQ(written(put_named_line, c.label, name), formatted(c.format, name));
    }
    for (const std::string& comment : cleaned_texts(track_comment_width, 3000)) {
        // The minus flag pads on the right up to 36 bytes and never cuts, so the closing bar stays
        // in its column only for comments within that width. The compact line below works the same
        // way with 26, and longer comments push its line end out.
        ASSERT_EQ(written(put_comment_line, TextGuard::none, comment.c_str()),
                  formatted("MEMO |%-36s|\n", comment.c_str()))
            << comment;
        ASSERT_EQ(written(put_compact_comment_line, TextGuard::none, comment.c_str()),
                  formatted("MEMO:%-26s", comment.c_str()) + crlf("\n"))
            << comment;
    }
}

}  // namespace

// The frame of every listing line: number columns, separator, line end with
// the optional byte and offset columns, and the measure boundary lines.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/options.h"
#include "fixture/capture.h"
#include "output/output.h"
#include "render/line_layout.h"
#include "render/render_text.h"
#include "song/decode_event.h"
#include "song/event_record.h"
#include "song/measure_table.h"
#include "walk/walk_track.h"

namespace {

using Body = std::vector<std::uint8_t>;

// A run with default options and both streams in memory, and the listing of
// one track writing to it.
struct LineRun {
    // Declared ahead of the listing, because members are built in declaration order and the
    // listing takes its stream and its switches from this one.
    CapturedRun captured;
    TrackListing listing{captured.run.listing, captured.run.options.listing};
    // As built, these stand at measure 1, step 1 with both columns shown, so a test that sets
    // nothing gets "   1    1 " on its first line.
    Columns columns;
    // The listing reads these same switches, so a test can change them after the run is built,
    // even between two lines.
    ListingSwitches& switches() { return captured.run.options.listing; }
};

// A body of `record_count` zero records with `record` placed at `index`.
Body body_with(std::size_t record_count, std::size_t index, const std::array<std::uint8_t, 4>& record) {
    Body body(4 * record_count, 0);
    // Records are four bytes long, so index 1 begins at byte 4. The checked access below throws if
    // the record would not fit in the body.
    std::size_t at = 4 * index;
    for (std::uint8_t byte : record) body.at(at++) = byte;
    return body;
}

// The result points into the body's own storage, so the body must outlive it and must not be
// resized while it is in use.
const EventRecord* record_at(const Body& body, std::size_t index) {
    return body_records(body.data()) + index;
}

// The line of a measure's closing record, decoded at `columns`.
void write_measure_close_line(LineRun& line, const EventRecord* record, const MeasureTable& table = {}) {
    // Only the total on a 0xFD line needs the table. A 0xFC line takes its number from the record,
    // which is why those tests leave the table at its empty default.
    render_measure_close(line.listing, decode_measure_close(record, line.columns, table));
}

// Sets the four fields together, so that no value from an earlier line or from the defaults slips
// into a case.
void set_columns(Columns& columns, bool show_measure, bool show_step, std::int16_t measure, std::int16_t step) {
    columns.show_measure = show_measure;
    columns.show_step = show_step;
    columns.measure_number = measure;
    columns.step_number = step;
}

// A line taken from the stream with the columns and the separator written.
TextLine begin_line(LineRun& line, char separator) {
    // The line is still open when it is returned. It reaches the stream only once it is passed to
    // out_take, end_event_line or end_comment_line.
    TextLine text = out_line(line.listing.out);
    put_columns(text, line.columns, separator);
    return text;
}

// A measure table holding `entries`, entry k-1 for measure k.
MeasureTable table_of(const std::vector<std::uint16_t>& entries) {
    MeasureTable table;
    // EXPECT and not ASSERT, since the ASSERT macros return without a value and so cannot be used
    // in a function that returns one.
    EXPECT_TRUE(allocate_measure_table(table, static_cast<std::uint16_t>(entries.size())));
    for (std::size_t i = 0; i < table.count; ++i) table.entries[i] = entries[i];
    return table;
}

// The prefix is four characters of measure, five of step, a space and the separator, 11 in all. A
// hidden number leaves its field blank at that width, even when the number itself would be wider:
// the last case hides 12345 behind four blanks.
TEST(LinePrefixTest, ColumnsAndSeparator) {
    struct Case {
        bool show_measure;
        bool show_step;
        std::int16_t measure;
        std::int16_t step;
        bool comment;
        const char* expected;
    };
    const Case cases[] = {
        {true, true, 12, 1, false, "  12    1 :"},
        {false, false, 12, 1, false, "          :"},
        {true, false, 12, 7, false, "  12      :"},
        {false, true, 12, 7, false, "        7 :"},
        {true, true, 12, 1, true, "  12    1 ;"},
        {false, false, 12, 1, true, "          ;"},
        // Five digits fill the step column; a wider number widens the line.
        {true, true, 3, 12345, false, "   312345 :"},
        {true, true, 3, -32768, false, "   3-32768 :"},
        {true, true, 12345, 1, false, "12345    1 :"},
        {false, true, 12345, 32767, false, "    32767 :"},
    };
    for (const Case& c : cases) {
        LineRun line;
        set_columns(line.columns, c.show_measure, c.show_step, c.measure, c.step);
        TextLine text = begin_line(line, c.comment ? ';' : ':');
        // The line is handed over without a line end, so the expected texts stop at the separator.
        out_take(line.listing.out, text);
        Captured out = line.captured.take();
        EXPECT_EQ(out.listing, c.expected) << "measure " << c.measure << ", step " << c.step;
        EXPECT_EQ(out.errors, "");
    }
}

// An event line puts a space after its text and a comment line does not; with /D both then get two
// spaces, the four bytes, the offset if the measure column is shown, and a closing space. The
// offset is the record's position in the body plus 44: record 1 gives 4 + 44 = 48, printed as
// 0030.
TEST(LineEndTest, ByteAndOffsetColumns) {
    struct Case {
        const char* name;
        bool hex_column;
        bool comment;
        bool show_measure;
        std::size_t record_index;
        std::array<std::uint8_t, 4> record;
        const char* expected;
    };
    const Case cases[] = {
        {"plain line", false, false, true, 1, {0x90, 0x30, 0x18, 0x64}, " \r\n"},
        {"plain comment line", false, true, true, 1, {0xF6, 0x00, 0x41, 0x42}, "\r\n"},
        {"/D, first line of a measure", true, false, true, 1, {0x90, 0x30, 0x18, 0x64},
         "   90 30 18 64    0030 \r\n"},
        {"/D, later line of a measure", true, false, false, 1, {0x90, 0x30, 0x18, 0x64},
         "   90 30 18 64 \r\n"},
        {"/D comment line, first of a measure", true, true, true, 1, {0xF6, 0x00, 0x41, 0x42},
         "  F6 00 41 42    0030 \r\n"},
        {"/D comment line, later in a measure", true, true, false, 1, {0xF6, 0x00, 0x41, 0x42},
         "  F6 00 41 42 \r\n"},
        {"/D, first record of the body", true, false, true, 0, {0x3C, 0x05, 0x00, 0x0A},
         "   3C 05 00 0A    002C \r\n"},
        {"/D, every byte 0xFF", true, false, true, 2, {0xFF, 0xFF, 0xFF, 0xFF},
         "   FF FF FF FF    0034 \r\n"},
        // 0xABCC + 44 = 0xABF8, upper-case.
        {"/D, four-digit offset", true, false, true, 0xABCC / 4, {0xEB, 0x0C, 0x0A, 0x7F},
         "   EB 0C 0A 7F    ABF8 \r\n"},
        // The last record of the largest body: 65484 + 44 = 0xFFF8.
        {"/D, largest offset", true, false, true, 65484 / 4, {0xFE, 0x00, 0x00, 0x00},
         "   FE 00 00 00    FFF8 \r\n"},
        // 65508 + 44 = 65552, which is 0x0010 in 16 bits.
        {"/D, offset kept to 16 bits", true, false, true, 65508 / 4, {0xFD, 0x00, 0x00, 0x00},
         "   FD 00 00 00    0010 \r\n"},
    };
    for (const Case& c : cases) {
        LineRun line;
        SCOPED_TRACE(c.name);
        line.switches().hex_column = c.hex_column;
        // The size follows the index, so that the large offsets get a body that really reaches
        // that far, with one zero record after the tested one.
        Body body = body_with(c.record_index + 2, c.record_index, c.record);
        // Offsets are counted from this pointer. It has to be set again for each case, because
        // each has a body of its own.
        line.listing.body_start = body.data();
        set_columns(line.columns, c.show_measure, true, 1, 1);
        // No columns or text are put, so the listing holds nothing but the line end.
        TextLine text = out_line(line.listing.out);
        if (c.comment)
            end_comment_line(line.listing, text, line.columns, record_at(body, c.record_index));
        else
            end_event_line(line.listing, text, line.columns, record_at(body, c.record_index));
        Captured out = line.captured.take();
        EXPECT_EQ(out.listing, c.expected);
    }
}

// The longest text of a line with blank columns: the room less the 11
// columns and the space and CR LF of the line end.
constexpr std::size_t longest_text = line_room - 14;

// A comment line, as the comment decoder writes its own.
void write_comment_line(LineRun& line, const char* text, const EventRecord* record) {
    // Puts the text just as given. The padding to 20 characters seen in whole listings is not
    // added here.
    TextLine taken = begin_line(line, ';');
    put_text(taken, text);
    end_comment_line(line.listing, taken, line.columns, record);
}

// An event line, as the decoders write theirs.
void write_text_line(LineRun& line, const std::string& text, const EventRecord* record) {
    TextLine taken = begin_line(line, ':');
    // Passed with its length, so the size comes from the string and not from a search for a
    // terminating zero.
    put_bytes(taken, text.data(), text.size());
    end_event_line(line.listing, taken, line.columns, record);
}

// Writes the same line twice, without and with the byte column. Ending a line does not move the
// columns on, so both show measure 12, step 1.
TEST(EventLineTest, PrefixTextAndLineEnd) {
    LineRun line;
    Body body = body_with(3, 1, {0x3C, 0x30, 0x18, 0x64});
    line.listing.body_start = body.data();
    set_columns(line.columns, true, true, 12, 1);
    write_text_line(line, " C 4      48  24 100", record_at(body, 1));
    Captured out = line.captured.take();
    EXPECT_EQ(out.listing, "  12    1 : C 4      48  24 100 \r\n");

    // Taking the capture has emptied it, so the next comparison sees the second line alone.
    line.switches().hex_column = true;
    write_text_line(line, " C 4      48  24 100", record_at(body, 1));
    out = line.captured.take();
    EXPECT_EQ(out.listing, "  12    1 : C 4      48  24 100   3C 30 18 64    0030 \r\n");
}

TEST(EventLineTest, LinesOfEveryLengthAcrossTheDrainsOfTheBuffer) {
    // Enough lines of every length up to the room to fill the output buffer
    // several times, so that a line begins at many places near its end.
    LineRun line;
    Body body = body_with(1, 0, {0x90, 0x00, 0x01, 0x02});
    line.listing.body_start = body.data();
    // Blank columns are what longest_text is reckoned with; a number wider than its field would
    // take room from the text.
    set_columns(line.columns, false, false, 1, 1);
    std::string expected;
    // Counts expected bytes and not lines, so the buffer is overrun about three times whatever its
    // size is.
    for (std::size_t i = 0; expected.size() < 3 * out_buffer_size; ++i) {
        // Lengths run from 0 to longest_text and then start again, so the empty line and the
        // fullest one both occur.
        std::string text(i % (longest_text + 1), 'x');
        for (std::size_t k = 0; k < text.size(); ++k) text[k] = static_cast<char>('A' + (i + k * 7) % 26);
        write_text_line(line, text, record_at(body, 0));
        expected += "          :" + text + " \r\n";
    }
    Captured out = line.captured.take();
    // The sizes are compared first, and the texts through EXPECT_TRUE, so that a failure does not
    // print several buffers of text.
    ASSERT_EQ(out.listing.size(), expected.size());
    EXPECT_TRUE(out.listing == expected);
}

// With the stream already marked as failed, lines can still be begun, filled and ended, but none
// of their bytes arrive. It uses the longest text and also a measure line, which takes its own
// path to the stream.
TEST(EventLineTest, AFailedStreamTakesNoLine) {
    LineRun line;
    Body body = body_with(1, 0, {0x90, 0x00, 0x01, 0x02});
    line.listing.body_start = body.data();
    line.listing.out.failed = true;
    std::string text(longest_text, 'x');
    write_text_line(line, text, record_at(body, 0));
    write_measure_close_line(line, record_at(body, 0), table_of({192}));
    EXPECT_EQ(line.captured.take().listing, "");
}

// The offset goes with the measure column: the first advance_columns call clears that column, and
// the offset disappears with it.
TEST(EventLineTest, OffsetOnlyOnTheFirstLineOfAMeasure) {
    LineRun line;
    line.switches().hex_column = true;
    Body body = {0x3C, 0x30, 0x18, 0x64, 0x3E, 0x00, 0x18, 0x64, 0x40, 0x18, 0x18, 0x64};
    line.listing.body_start = body.data();
    write_text_line(line, "one", record_at(body, 0));
    // The caller passes the record's step, here byte 1 of each record. It acts on the following
    // line: 0x30 makes that line show step 2, and the 0x00 after it leaves the third line blank.
    advance_columns(line.columns, 0x30);
    write_text_line(line, "two", record_at(body, 1));
    advance_columns(line.columns, 0x00);
    write_text_line(line, "three", record_at(body, 2));
    advance_columns(line.columns, 0x18);
    Captured out = line.captured.take();
    // The line after a step of 0 leaves its step column blank.
    EXPECT_EQ(out.listing,
              "   1    1 :one   3C 30 18 64    002C \r\n"
              "        2 :two   3E 00 18 64 \r\n"
              "          :three   40 18 18 64 \r\n");
    // Three records but only two non-zero steps, so the number went from 1 to 3.
    EXPECT_EQ(line.columns.step_number, 3);
}

// The same call order as for an event line, but ended by end_comment_line: "Hi" is followed
// directly by CR LF or by the two spaces of the byte column.
TEST(CommentLineTest, NoSpaceBeforeTheNewlineOrTheByteColumn) {
    LineRun line;
    Body body = body_with(2, 1, {0xF6, 0x00, 0x48, 0x69});
    line.listing.body_start = body.data();
    set_columns(line.columns, true, true, 2, 1);
    write_comment_line(line, "Hi", record_at(body, 1));
    Captured out = line.captured.take();
    EXPECT_EQ(out.listing, "   2    1 ;Hi\r\n");

    line.switches().hex_column = true;
    write_comment_line(line, "Hi", record_at(body, 1));
    out = line.captured.take();
    EXPECT_EQ(out.listing, "   2    1 ;Hi  F6 00 48 69    0030 \r\n");
}

// A non-zero step adds one to the step number, however large it is, and shows the column; a zero
// step keeps the number and blanks it. Whether the column was shown before makes no difference.
TEST(AdvanceColumnsTest, StepCountAndColumnFlags) {
    struct Case {
        bool show_measure;
        bool show_step;
        std::int16_t step_number;
        std::uint16_t step;
        bool show_step_after;
        std::int16_t step_number_after;
    };
    const Case cases[] = {
        {true, true, 1, 48, true, 2},
        {true, true, 1, 0, false, 1},
        {false, false, 4, 0, false, 4},
        {false, false, 4, 1, true, 5},
        // Only zero against non-zero counts: 256 is not zero.
        {true, true, 7, 256, true, 8},
        {true, false, 9, 0xFFFF, true, 10},
    };
    for (const Case& c : cases) {
        Columns columns;
        set_columns(columns, c.show_measure, c.show_step, 6, c.step_number);
        advance_columns(columns, c.step);
        EXPECT_FALSE(columns.show_measure) << "step " << c.step;
        EXPECT_EQ(columns.show_step, c.show_step_after) << "step " << c.step;
        EXPECT_EQ(columns.step_number, c.step_number_after) << "step " << c.step;
        // The call leaves the measure number as it was; entering a new measure takes more than an
        // advance.
        EXPECT_EQ(columns.measure_number, 6);
    }
}

// The total is looked up by the current measure number, entry k-1 for measure k, so measure 2
// shows 192. It is right-aligned in five characters and unsigned: 65535 fills the field.
TEST(MeasureEndLineTest, TotalOfTheCurrentMeasure) {
    struct Case {
        const char* name;
        bool show_measure;
        bool show_step;
        std::int16_t measure;
        bool hex_column;
        const char* expected;
    };
    const Case cases[] = {
        {"measure column blank", false, true, 2, false, "          :------  192 ------- \r\n"},
        {"empty measure shows its number", true, true, 3, false,
         "   3      :------    0 ------- \r\n"},
        {"first measure", true, false, 1, false, "   1      :------    5 ------- \r\n"},
        {"total of five digits", false, false, 4, false, "          :------65535 ------- \r\n"},
        {"/D on the first line of a measure", true, true, 3, true,
         "   3      :------    0 -------   FD 00 00 00    0034 \r\n"},
        {"/D later in a measure", false, true, 2, true,
         "          :------  192 -------   FD 00 00 00 \r\n"},
    };
    // The fifth entry belongs to no case. A lookup one entry too far would show 77 for measure 4.
    const MeasureTable table = table_of({5, 192, 0, 65535, 77});
    for (const Case& c : cases) {
        LineRun line;
        SCOPED_TRACE(c.name);
        line.switches().hex_column = c.hex_column;
        // Record 2 starts at byte 8, and 8 + 44 = 52 gives the offset 0034.
        Body body = body_with(4, 2, {0xFD, 0x00, 0x00, 0x00});
        line.listing.body_start = body.data();
        // The step number never shows on this line.
        set_columns(line.columns, c.show_measure, c.show_step, c.measure, 9);
        write_measure_close_line(line, record_at(body, 2), table);
        Captured out = line.captured.take();
        EXPECT_EQ(out.listing, c.expected);
    }
}

// The number is byte 1 plus 256 times the low two bits of byte 2, plus one. For 0x10 and 0xFE that
// is 16 + 2 * 256 + 1 = 529. It is three characters wide, so 1024 makes the line one character
// longer.
TEST(SameMeasureLineTest, TenBitNumberPlusOne) {
    struct Case {
        std::uint8_t byte1;
        std::uint8_t byte2;
        std::uint8_t byte3;
        const char* text;
    };
    const Case cases[] = {
        {0xFF, 0xFF, 0xFF, "========1024 ======="},
        {0x00, 0x00, 0x00, "========  1 ======="},
        {0x62, 0x00, 0x00, "======== 99 ======="},
        {0x63, 0x00, 0x00, "========100 ======="},
        {0xFF, 0x00, 0x00, "========256 ======="},
        {0x00, 0x01, 0x00, "========257 ======="},
        // Only the low two bits of byte 2 count; byte 3 is not shown.
        {0x10, 0xFE, 0x55, "========529 ======="},
        {0x05, 0xFC, 0xFF, "========  6 ======="},
    };
    for (const Case& c : cases) {
        LineRun line;
        Body body = body_with(3, 1, {0xFC, c.byte1, c.byte2, c.byte3});
        line.listing.body_start = body.data();
        // Unlike the total line, this one does show the step number.
        set_columns(line.columns, true, true, 4, 1);
        write_measure_close_line(line, record_at(body, 1));
        Captured out = line.captured.take();
        EXPECT_EQ(out.listing, std::string("   4    1 :") + c.text + " \r\n")
            << "bytes " << int(c.byte1) << " " << int(c.byte2);
    }
}

// The byte column prints the record as stored, including the upper bits of byte 2 and all of byte
// 3, which the number ignores. No offset follows, since the measure column is blank.
TEST(SameMeasureLineTest, ByteColumnShowsTheWholeRecord) {
    LineRun line;
    line.switches().hex_column = true;
    Body body = body_with(3, 2, {0xFC, 0xFF, 0xFF, 0x12});
    line.listing.body_start = body.data();
    set_columns(line.columns, false, false, 4, 3);
    write_measure_close_line(line, record_at(body, 2));
    Captured out = line.captured.take();
    EXPECT_EQ(out.listing, "          :========1024 =======   FC FF FF 12 \r\n");
}

TEST(IndentTest, NoSpacesForACountBelowOne) {
    struct Case {
        int count;
        std::size_t written;
    };
    // The count is signed, and a negative one must give no spaces instead of turning into a huge
    // unsigned length.
    const Case cases[] = {{-32768, 0}, {-1, 0}, {0, 0}, {1, 1}, {5, 5}, {36, 36}};
    for (const Case& c : cases) {
        LineRun line;
        out_take(line.listing.out, begin_indented_line(line.listing, c.count));
        EXPECT_EQ(line.captured.take().listing, std::string(c.written, ' ')) << "count " << c.count;
    }
}

}  // namespace

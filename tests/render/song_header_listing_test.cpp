/*
 * Checks the text of a song's header listing at two levels. The SongHeaderListing tests build raw
 * header bytes with SongBuilder, copy them into a SongHeader, run the listing inside a captured
 * run and compare the CR LF output, whole or line by line. The HeaderLines tests call the single
 * line writers directly and compare each with what a printf-style format gives for the same
 * values, over full ranges or fixed-seed random data. The first group mostly starts from
 * sample_song() and changes a field or two, so the sample's values and its line positions are
 * shared by many expectations.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver/options.h"
#include "fixture/capture.h"
#include "fixture/written_lines.h"
#include "render/song_header_listing.h"
#include "song/clean_text.h"
#include "song/note_names.h"
#include "song/records.h"
#include "song_builder/rcp_builder.h"
#include "system/dir_search.h"
#include "text/format_text.h"
#include "text/text_line.h"

namespace {

// Packed DOS words of 1992-03-05 14:07:30.
constexpr std::uint16_t sample_date = 0x1865;  // (1992 - 1980) << 9 | 3 << 5 | 5
constexpr std::uint16_t sample_time = 0x70EF;  // 14 << 11 | 7 << 5 | 30 / 2
// Ties the hexadecimal word to its date fields at compile time, so a change to one without the
// other does not build. Here 12 << 9 is 0x1800, 3 << 5 is 0x60 and the day is 5, which add up to
// 0x1865.
static_assert(sample_date == ((1992 - 1980) << 9 | 3 << 5 | 5));
static_assert(sample_time == (14 << 11 | 7 << 5 | 30 / 2));

// Header field offsets, as the file lays them out.
constexpr std::size_t time_base_low_at = 0x1C0;
constexpr std::size_t tempo_at = 0x1C1;
constexpr std::size_t beat_numerator_at = 0x1C2;
constexpr std::size_t beat_denominator_at = 0x1C3;
constexpr std::size_t key_at = 0x1C4;
constexpr std::size_t play_bias_at = 0x1C5;
// The two file name fields are 16 bytes each and lie back to back: 0x1C6 + 0x10 is 0x1D6, and
// another 0x10 reaches the track count at 0x1E6. A name that fills its field therefore has no
// terminator before the next field begins.
constexpr std::size_t control_file_at = 0x1C6;
constexpr std::size_t gsd_file_at = 0x1D6;
constexpr std::size_t track_count_at = 0x1E6;
// The high byte of the time base lies apart from its low byte at 0x1C0, so a test that sets a
// value by bytes must write both. 480 is 0x01E0: 0xE0 goes to the low offset and 0x01 here.
constexpr std::size_t time_base_high_at = 0x1E7;
// Sixteen one-byte entries, each holding two numbers: the low four bits feed the first port row of
// the listing and the high four bits the second.
constexpr std::size_t tone_name_table_at = 0x1F6;

SongHeader header_of(const SongBuilder& song) {
    SongHeader header;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so cannot
    // stand in a function that returns one.
    EXPECT_EQ(song.header.size(), sizeof header.raw);
    std::memcpy(header.raw, song.header.data(), sizeof header.raw);
    return header;
}

FindEntry sample_entry() {
    FindEntry entry;
    entry.name = "SAMPLE.RCP";
    // Copied from name, so name has to be set first.
    entry.shown_name = entry.name;
    entry.size = 12345;
    entry.date = sample_date;
    entry.time = sample_time;
    return entry;
}

ListingSwitches no_switches() { return ListingSwitches{}; }

// The listing section of `song`, as written to the listing output.
std::string listing_of(const SongBuilder& song, const FindEntry& entry, const ListingSwitches& switches) {
    SongHeader header = header_of(song);
    // The lambda runs while the output is being captured, so the header, the entry and the
    // switches can be taken by reference: all of them outlive the call.
    Captured out = capture_output(Options{}, [&](Run& run) {
        list_song_header(run.listing, header, entry, switches);
    });
    // Each test that goes through this helper, or through lines_of(), thereby also checks that the
    // listing writes nothing to the error output.
    EXPECT_EQ(out.errors, "");
    return out.listing;
}

// The user exclusive part of the section of `header`.
Captured user_exclusive_listing(const SongHeader& header) {
    // Returns the whole capture, not just the listing, so the caller has to check the errors
    // itself.
    return capture_output(Options{}, [&](Run& run) { list_user_exclusive(run.listing, header); });
}

std::vector<std::string> lines_of(const SongBuilder& song, const FindEntry& entry,
                                  const ListingSwitches& switches) {
    return split_crlf(listing_of(song, entry, switches));
}

// The first line that begins with `prefix`, or a note that there is none.
std::string line_starting(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
    // The note takes the place of the missing line in the comparison, so the failure message names
    // the prefix that was looked for.
    return "<no line begins with '" + prefix + "'>";
}

// The index of the line that equals `text`, or lines.size().
std::size_t index_of(const std::vector<std::string>& lines, const std::string& text) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == text) return i;
    // Callers add an offset to the result and assert that it is still below lines.size(). A
    // missing line fails that assertion, so no index past the end is ever used.
    return lines.size();
}

// SAMPLE.RCP: 12345 bytes, 1992-03-05 14:07:30, the song of the example listing.
SongBuilder sample_song() {
    SongBuilder song;
    song.title("Sample Song");
    song.memo(0, "First memo line");
    song.memo(1, "Second line");
    song.time_base(480);
    song.tempo(120);
    song.beat(4, 4);
    song.key(18);
    song.byte(play_bias_at, 0);
    // A count of 0 is listed as 18, which is why sample_section() expects "TRUCK       :18".
    song.track_count(0);
    song.text(control_file_at, 16, "SETUP");
    song.text(gsd_file_at, 16, "");
    // Entry 9 is 0x10: its low half 0 is listed as 1 and its high half 1 as 2. The tenth cell thus
    // differs between the two rows, and a listing that swapped the halves would fail.
    for (std::size_t i = 0; i < 16; ++i) song.byte(tone_name_table_at + i, i == 9 ? 0x10 : 0x00);
    song.rhythm(0, "Bass Drum", 36, 1);
    song.rhythm(1, "Snare Drum", 38, 1);
    song.user_exclusive(0, "Sample", {0x7F, 0x7F, 0x04, 0x01, 0x81, 0x82, 0xF7});
    Bytes long_data;
    // 0x01 to 0x18 are 24 bytes, which fill the data field and contain no 0xF7. The listing must
    // stop at the end of the field and add the closing F7 itself.
    for (std::uint8_t byte = 0x01; byte <= 0x18; ++byte) long_data.push_back(byte);
    song.user_exclusive(1, "Long", long_data);
    for (std::size_t i = 2; i < 8; ++i) song.user_exclusive(i, "", {0xF7});
    return song;
}

// The tone name cells of the sample: all entries 0, entry 9 = 0x10.
const std::string sample_first_cells = "  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1";
const std::string sample_second_cells = "  1  1  1  1  1  1  1  1  1  2  1  1  1  1  1  1";

// The whole section of the sample, with the given two port rows.
std::string sample_section(const std::string& first_port_row, const std::string& second_port_row) {
    // Written with plain LF and converted once at the end. Only the two port rows are parameters,
    // so a test that changes a switch proves at the same time that the rest of the section stays
    // as it was.
    std::string text =
        "\n"
        "FILE NAME :SAMPLE.RCP     12345byte  1992-03-05  14:07:30\n"
        "\n"
        "TITLE:Sample Song\n"
        "\n"
        "+- MEMO ---------------------+\n"
        "|First memo line             |\n"
        "|Second line                 |\n";
    // The memo box has twelve lines whether they are used or not; the first two are above, and
    // these are the ten blank ones.
    for (int line = 2; line < 12; ++line) text += "|                            |\n";
    text +=
        "+----------------------------+\n"
        "\n"
        "TIME BASE   :480\n"
        "TEMPO       :120\n"
        "BEAT        :4/4\n"
        "KEY         :B  Minor\n"
        "PLAY BIAS   :0\n"
        "TRUCK       :18\n"
        "CONTROL FILE:SETUP\n"
        "GSD     FILE:\n"
        "\n"
        "TONE NAME TBL  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16\n";
    text += first_port_row + "\n" + second_port_row + "\n";
    text +=
        "\n"
        "RHYTHM NAME    NOTE K#  GT\n"
        "--------------------------\n"
        "Bass Drum      C 2  36   1\n"
        "Snare Drum     D 2  38   1\n";
    // Entries 3-32: an empty name padded to 15, note 0 spelled in key 18, note 0, gate 0.
    for (int entry = 3; entry <= 32; ++entry) text += "               C -1  0   0\n";
    text +=
        "\n"
        "User Exclusive Data\n"
        "\n"
        "0:Sample\n"
        "  F0 7F 7F 04 01 ve ch F7\n"
        "1:Long\n"
        "  F0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 F7\n";
    // Entries 2 to 7 hold 0xF7 as their first byte, so the name is empty and the data line closes
    // straight after F0.
    for (int entry = 2; entry < 8; ++entry) text += std::to_string(entry) + ":\n  F0 F7\n";
    return crlf(text);
}

TEST(SongHeaderListing, SampleSectionWithoutSwitches) {
    EXPECT_EQ(listing_of(sample_song(), sample_entry(), no_switches()),
              sample_section("MPU          " + sample_first_cells,
                             "RS           " + sample_second_cells));
}

// Both pairs of labels are padded to 13 characters, so the cells keep their columns: "MPU" takes
// ten spaces and "MIDI OUT A" three.
TEST(SongHeaderListing, SmpuNotationChangesOnlyThePortLabels) {
    ListingSwitches switches;
    switches.smpu_notation = true;
    EXPECT_EQ(listing_of(sample_song(), sample_entry(), switches),
              sample_section("MIDI OUT A   " + sample_first_cells,
                             "B            " + sample_second_cells));
}

// The comparison is with the complete output: after the title line there is nothing more, not even
// the blank line that otherwise precedes the memo box.
TEST(SongHeaderListing, MeasureRangeStopsAfterTheTitle) {
    ListingSwitches switches;
    switches.measure_range = true;
    switches.measure_from = 2;
    switches.measure_to = 5;
    EXPECT_EQ(listing_of(sample_song(), sample_entry(), switches),
              crlf("\n"
                   "FILE NAME :SAMPLE.RCP     12345byte  1992-03-05  14:07:30\n"
                   "\n"
                   "TITLE:Sample Song\n"));
}

// One 16-bit word and its text, used for both the date and the time table.
struct DosCase {
    std::uint16_t word;
    const char* expected;
};

TEST(SongHeaderListing, DosDateText) {
    const std::vector<DosCase> cases = {
        {0x0000, "1980-00-00"},
        {0xFFFF, "2107-15-31"},
        {sample_date, "1992-03-05"},
        {0x0021, "1980-01-01"},  // 0 << 9 | 1 << 5 | 1
        {0x0BA0, "1985-13-00"},  // 5 << 9 | 13 << 5 | 0: nothing is checked
    };
    for (const DosCase& c : cases)
        EXPECT_STREQ(format_dos_date(c.word).text, c.expected) << "date word " << c.word;
}

// The seconds field counts steps of two, so 29 gives 58 and the largest value, 31, gives 62. As
// with dates, hours and minutes outside the clock are printed as they are.
TEST(SongHeaderListing, DosTimeText) {
    const std::vector<DosCase> cases = {
        {0x0000, "00:00:00"},
        {0xFFFF, "31:63:62"},
        {sample_time, "14:07:30"},
        {0xBF7D, "23:59:58"},  // 23 << 11 | 59 << 5 | 29
        {0x001F, "00:00:62"},
    };
    for (const DosCase& c : cases)
        EXPECT_STREQ(format_dos_time(c.word).text, c.expected) << "time word " << c.word;
}

TEST(SongHeaderListing, DosTextsHaveAFixedLengthForEveryWord) {
    // The loop variable is wider than 16 bits, since a 16-bit counter would wrap from 0xFFFF to 0
    // and never end. The lengths can hold for all words because the year runs only from 1980 to
    // 1980 + 127 = 2107 and the other fields never exceed two digits.
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        auto value = static_cast<std::uint16_t>(word);
        ASSERT_EQ(std::strlen(format_dos_date(value).text), 10u) << "date word " << word;
        ASSERT_EQ(std::strlen(format_dos_time(value).text), 8u) << "time word " << word;
    }
}

// The entry's fields, made into a FindEntry by the test: GCC 12 warns falsely
// (-Wmaybe-uninitialized) on a table of FindEntry records in Release builds.
struct EntryFields {
    const char* name;
    std::uint32_t size;
    std::uint16_t date;
    std::uint16_t time;
};

struct FileLineCase {
    const char* what;
    EntryFields entry;
    std::string expected;
};

TEST(SongHeaderListing, FileLine) {
    // The table below keeps only a pointer into this string, so it has to live as long as the
    // table does.
    const std::string long_name(600, 'n');
    // The name is padded to 12 characters and the size is right-aligned in 8. A longer name or
    // size is never cut; it pushes the rest of the line to the right, as 100000000 does by one
    // column.
    const std::vector<FileLineCase> cases = {
        {"name of exactly twelve", {"ABCDEFGH.RCP", 0, 0, 0},
         "FILE NAME :ABCDEFGH.RCP       0byte  1980-00-00  00:00:00"},
        {"eight-digit size", {"SAMPLE.RCP", 99999999, sample_date, sample_time},
         "FILE NAME :SAMPLE.RCP  99999999byte  1992-03-05  14:07:30"},
        {"nine-digit size widens the column", {"SAMPLE.RCP", 100000000, sample_date, sample_time},
         "FILE NAME :SAMPLE.RCP  100000000byte  1992-03-05  14:07:30"},
        {"largest size", {"SAMPLE.RCP", 4294967295u, sample_date, sample_time},
         "FILE NAME :SAMPLE.RCP  4294967295byte  1992-03-05  14:07:30"},
        {"all bits of date and time", {"S.RCP", 1, 0xFFFF, 0xFFFF},
         "FILE NAME :S.RCP              1byte  2107-15-31  31:63:62"},
        {"long name printed whole", {"a_rather_long_song_name.rcp", 12345, sample_date, sample_time},
         "FILE NAME :a_rather_long_song_name.rcp   12345byte  1992-03-05  14:07:30"},
        {"very long name printed whole", {long_name.c_str(), 12345, sample_date, sample_time},
         "FILE NAME :" + long_name + "   12345byte  1992-03-05  14:07:30"},
        {"percent signs in the name", {"%s%n%d.RCP", 12345, sample_date, sample_time},
         "FILE NAME :%s%n%d.RCP     12345byte  1992-03-05  14:07:30"},
    };
    for (const FileLineCase& c : cases) {
        SCOPED_TRACE(c.what);
        FindEntry entry;
        entry.name = c.entry.name;
        entry.shown_name = entry.name;
        entry.size = c.entry.size;
        entry.date = c.entry.date;
        entry.time = c.entry.time;
        std::vector<std::string> lines = lines_of(sample_song(), entry, no_switches());
        // ASSERT, because the lines are indexed straight afterwards and a short listing would be
        // read past its end.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], c.expected);
        EXPECT_EQ(lines[2], "");
    }
}

// The fields hold conversion specifications on purpose. A writer that used the text as a format
// string would replace them or read arguments that were not passed, so the test demands the same
// bytes back.
TEST(SongHeaderListing, TextFieldsArePrintedLiterally) {
    SongBuilder song = sample_song();
    song.title("100%s%n%d%%");
    song.text(control_file_at, 16, "%n%s%x");
    song.text(gsd_file_at, 16, "%99999d");
    std::vector<std::string> lines = lines_of(song, sample_entry(), no_switches());
    EXPECT_EQ(line_starting(lines, "TITLE:"), "TITLE:100%s%n%d%%");
    EXPECT_EQ(line_starting(lines, "CONTROL FILE:"), "CONTROL FILE:%n%s%x");
    EXPECT_EQ(line_starting(lines, "GSD     FILE:"), "GSD     FILE:%99999d");
}

TEST(SongHeaderListing, TitleAndFileNamesAreCleaned) {
    SongBuilder song = sample_song();
    // A full 64-byte title whose last byte is a lead byte: that byte is blanked and cut.
    song.title(std::string(63, 'T') + "\x81");
    song.text(control_file_at, 16, "SET\tUP");
    song.text(gsd_file_at, 16, std::string(16, 'G'));
    std::vector<std::string> lines = lines_of(song, sample_entry(), no_switches());
    EXPECT_EQ(line_starting(lines, "TITLE:"), "TITLE:" + std::string(63, 'T'));
    EXPECT_EQ(line_starting(lines, "CONTROL FILE:"), "CONTROL FILE:SET UP");
    EXPECT_EQ(line_starting(lines, "GSD     FILE:"), "GSD     FILE:" + std::string(16, 'G'));
}

TEST(SongHeaderListing, ALineFeedAfterAControlByteGoesOutAsCrLf) {
    // Cleaning ends at the first control byte, which becomes a space; an LF
    // after it stays in the text and is written as CR LF, and the memo's
    // width counts it as one byte.
    SongBuilder song = sample_song();
    song.title("T\x01\nX");
    song.memo(0, "M\x1b\nN");
    std::vector<std::string> lines = lines_of(song, sample_entry(), no_switches());
    // The LF in the title adds a line, so everything below moves down by one: the first memo line,
    // usually at index 6, is at index 7 here.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[3], "TITLE:T ");
    EXPECT_EQ(lines[4], "X");
    EXPECT_EQ(lines[7], "|M ");
    // The memo text is the four bytes M, space, LF and N, so 28 - 4 = 24 spaces of padding follow,
    // though only N stands on this line.
    EXPECT_EQ(lines[8], "N" + std::string(24, ' ') + "|");
}

TEST(SongHeaderListing, FullFieldsAreShownToTheirLastByte) {
    // Every byte of the field is text, the last one included.
    SongBuilder song = sample_song();
    const std::string title = std::string(63, 'T') + "Z";
    song.title(title);
    song.text(control_file_at, 16, std::string(15, 'C') + "Z");
    std::vector<std::string> lines = lines_of(song, sample_entry(), no_switches());
    EXPECT_EQ(line_starting(lines, "TITLE:"), "TITLE:" + title);
    EXPECT_EQ(line_starting(lines, "CONTROL FILE:"), "CONTROL FILE:" + std::string(15, 'C') + "Z");
}

TEST(SongHeaderListing, MemoColumnsCountBytes) {
    SongBuilder song = sample_song();
    song.memo(0, "\x83\x81\x83\x82");  // "メモ" (memo), two double-byte characters
    song.memo(1, std::string(27, 'M') + "\x88");  // full line ending in a lead byte
    song.memo(2, std::string(28, 'F'));  // full line, no terminator in the field
    song.memo(11, "%s%n");
    std::vector<std::string> lines = lines_of(song, sample_entry(), no_switches());
    ASSERT_GE(lines.size(), 19u);
    EXPECT_EQ(lines[5], "+- MEMO ---------------------+");
    EXPECT_EQ(lines[6], "|\x83\x81\x83\x82" + std::string(24, ' ') + "|");
    // The lead byte in the last column has no second byte, so it becomes a space. That space still
    // counts as the 28th byte, and the right border stays in place.
    EXPECT_EQ(lines[7], "|" + std::string(27, 'M') + " |");
    EXPECT_EQ(lines[8], "|" + std::string(28, 'F') + "|");
    EXPECT_EQ(lines[17], "|%s%n                        |");
    EXPECT_EQ(lines[18], "+----------------------------+");
}

// A list of bytes rather than one, because the time base and the beat are each spread over two
// header bytes.
struct SettingCase {
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;  // header offset, value
    std::string expected;
};

TEST(SongHeaderListing, SettingLinesShowEveryByteUnchecked) {
    const std::vector<SettingCase> cases = {
        {{{time_base_low_at, 0xE0}, {time_base_high_at, 0x01}}, "TIME BASE   :480"},
        {{{time_base_low_at, 0xFF}, {time_base_high_at, 0xFF}}, "TIME BASE   :65535"},
        {{{time_base_low_at, 0x00}, {time_base_high_at, 0x00}}, "TIME BASE   :0"},
        {{{tempo_at, 255}}, "TEMPO       :255"},
        {{{beat_numerator_at, 255}, {beat_denominator_at, 0}}, "BEAT        :255/0"},
        {{{key_at, 0}}, "KEY         :C  Major"},
        {{{key_at, 6}}, "KEY         :F# Major"},
        {{{key_at, 15}}, "KEY         :Cb Major"},
        {{{key_at, 16}}, "KEY         :A  Minor"},
        {{{key_at, 31}}, "KEY         :Ab Minor"},
        {{{key_at, 32}}, "KEY         :?? Minor"},
        {{{key_at, 255}}, "KEY         :?? Minor"},
        {{{play_bias_at, 0x80}}, "PLAY BIAS   :128"},
        {{{play_bias_at, 0xFF}}, "PLAY BIAS   :255"},
        {{{track_count_at, 0}}, "TRUCK       :18"},
        {{{track_count_at, 1}}, "TRUCK       :1"},
        {{{track_count_at, 36}}, "TRUCK       :36"},
        {{{track_count_at, 255}}, "TRUCK       :255"},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.expected);
        SongBuilder song = sample_song();
        for (const auto& [offset, value] : c.bytes) song.byte(offset, value);
        std::vector<std::string> lines = lines_of(song, sample_entry(), no_switches());
        // Each setting label is 13 characters long including its colon, so a new case with a label
        // of another length would look for the wrong line.
        std::string label = c.expected.substr(0, 13);
        EXPECT_EQ(line_starting(lines, label), c.expected);
    }
}

TEST(SongHeaderListing, ToneNameNibblesPlusOne) {
    SongBuilder song = sample_song();
    // The bytes have unequal halves where it matters: 0x3A must give 10 + 1 = 11 in the first row
    // and 3 + 1 = 4 in the second, and 0x5C gives 13 and 6. 0xFF shows the largest cell, 16.
    const std::uint8_t entries[16] = {0xFF, 0x3A, 0x00, 0x0F, 0xF0, 0x00, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5C};
    for (std::size_t i = 0; i < 16; ++i) song.byte(tone_name_table_at + i, entries[i]);
    std::vector<std::string> lines = lines_of(song, sample_entry(), no_switches());
    std::size_t heading =
        index_of(lines, "TONE NAME TBL  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16");
    ASSERT_LT(heading + 3, lines.size());
    EXPECT_EQ(lines[heading + 1],
              "MPU          " " 16 11  1 16  1  1  1  1  1  1  1  1  1  1  1 13");
    EXPECT_EQ(lines[heading + 2],
              "RS           " " 16  4  1  1 16  1  1  1  1  1  1  1  1  1  1  6");
    EXPECT_EQ(lines[heading + 3], "");
}

struct RhythmCase {
    std::uint8_t key;
    const char* name;
    std::uint8_t note;
    std::uint8_t gate;
    const char* expected;
};

// The octave is the note divided by 12, less 1, and then follows the spelling. Note 60 is C 4 in
// key 0 but B#3 in key 4, and note 71 becomes Cb5 in key 13. Note 255 gives D#20, which fills the
// four-character note column, so the number 255 follows with no space between.
TEST(SongHeaderListing, RhythmLinesSpellNotesInTheSongKey) {
    const std::vector<RhythmCase> cases = {
        {18, "", 0, 0, "               C -1  0   0"},
        {4, "Hi Tom", 60, 100, "Hi Tom         B#3  60 100"},
        {0, "ABCDEFGHIJKLMN", 255, 255, "ABCDEFGHIJKLMN D#20255 255"},
        {13, "Cb", 71, 0, "Cb             Cb5  71   0"},
        {200, "x", 70, 7, "x              Bb4  70   7"},
        {0, "%s%n", 60, 1, "%s%n           C 4  60   1"},
    };
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.expected);
        SongBuilder song = sample_song();
        song.key(c.key);
        // Entry 31 is the last of the 32, so its line is the 32nd below the rule, and the blank
        // line after it proves that the table ends there.
        song.rhythm(31, c.name, c.note, c.gate);
        std::vector<std::string> lines = lines_of(song, sample_entry(), no_switches());
        std::size_t rule = index_of(lines, "--------------------------");
        ASSERT_LT(rule + 33, lines.size());
        EXPECT_EQ(lines[rule + 32], c.expected);
        EXPECT_EQ(lines[rule + 33], "");
    }
}

struct ExclusiveCase {
    const char* what;
    std::string name;
    Bytes data;
    std::string expected_name_line;
    std::string expected_data_line;
};

TEST(SongHeaderListing, UserExclusiveEntries) {
    Bytes up_to_f7;
    // 23 bytes, so that the 0xF7 added below is the 24th and last byte of the field. The listing
    // must show one F7 for it and not add a second.
    for (std::uint8_t byte = 0x01; byte <= 0x17; ++byte) up_to_f7.push_back(byte);
    up_to_f7.push_back(0xF7);
    Bytes without_f7;
    for (std::uint8_t byte = 0x60; byte <= 0x77; ++byte) without_f7.push_back(byte);
    std::string all_ss = "  F0";
    for (int i = 0; i < 24; ++i) all_ss += " ss";
    all_ss += " F7";

    // The data line starts with F0 and ends with exactly one F7, taken from the data or added when
    // all 24 bytes lack it. Bytes 0x80 to 0x84 are shown as gt, ve, ch, cs and ss; 0x85 is the
    // first value above them and is plain hexadecimal again.
    const std::vector<ExclusiveCase> cases = {
        {"0xF7 first", "First", {0xF7, 0x41, 0x42}, "0:First", "  F0 F7"},
        {"0xF7 as 24th byte", "Last", up_to_f7, "0:Last",
         "  F0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 F7"},
        {"no 0xF7", "None", without_f7, "0:None",
         "  F0 60 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73 74 75 76 77 F7"},
        {"marker bytes and 0x85", "Markers", {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0xF7},
         "0:Markers", "  F0 gt ve ch cs ss 85 F7"},
        {"nothing after the first 0xF7", "", {0x41, 0x80, 0x85, 0xF7, 0x10, 0x81, 0xF7}, "0:",
         "  F0 41 gt 85 F7"},
        {"other bytes in hexadecimal", "", {0x00, 0x7F, 0x86, 0xF6, 0xF8, 0xFF, 0xF7}, "0:",
         "  F0 00 7F 86 F6 F8 FF F7"},
        {"24 marker bytes and no 0xF7", "", Bytes(24, 0x84), "0:", all_ss},
        {"full 24-byte name", "ABCDEFGHIJKLMNOPQRSTUVWX", {0xF7}, "0:ABCDEFGHIJKLMNOPQRSTUVWX",
         "  F0 F7"},
        {"name with percent signs", "%s%n%d", {0xF7}, "0:%s%n%d", "  F0 F7"},
    };
    for (const ExclusiveCase& c : cases) {
        SCOPED_TRACE(c.what);
        SongBuilder song = sample_song();
        song.user_exclusive(0, c.name, c.data);
        SongHeader header = header_of(song);
        Captured out = user_exclusive_listing(header);

        std::string expected = "\nUser Exclusive Data\n\n" + c.expected_name_line + "\n" +
                               c.expected_data_line + "\n" +
                               "1:Long\n"
                               "  F0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 "
                               "16 17 18 F7\n";
        for (int entry = 2; entry < 8; ++entry) expected += std::to_string(entry) + ":\n  F0 F7\n";
        EXPECT_EQ(out.listing, crlf(expected));
        EXPECT_EQ(out.errors, "");
    }
}

// The line writers against the formatter: each writes the bytes that its
// format gives, every LF as CR LF, over the range of its values.

TEST(HeaderLines, DosDateAndTimeForEveryWord) {
    // The format spells out the bit fields afresh, so both functions are checked for each possible
    // word and not just for the samples above. For 0xFFFF the date fields are 127 + 1980 = 2107,
    // 15 and 31.
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        auto value = static_cast<std::uint16_t>(word);
        ASSERT_EQ(std::string(format_dos_date(value).text),
                  formatted("%4i-%2.2i-%2.2i", (value >> 9) + 1980, (value >> 5) & 0x0F, value & 0x1F))
            << word;
        ASSERT_EQ(std::string(format_dos_time(value).text),
                  formatted("%2.2i:%2.2i:%2.2i", value >> 11, (value >> 5) & 0x3F, (value & 0x1F) * 2))
            << word;
    }
}

TEST(HeaderLines, FileLineAfterTheName) {
    std::vector<std::uint32_t> sizes = {0, 1, 9, 10, 99, 12345, 9999999, 10000000, 99999999,
                                        100000000, 999999999, 1000000000, 4294967295u};
    // The seed is fixed, so each run tests the same sizes and a failure can be repeated.
    std::mt19937 random(3);
    // The random shift of 0 to 31 bits spreads the sizes over short and long numbers; without it
    // nearly all of them would have nine or ten digits.
    for (int i = 0; i < 200; ++i) sizes.push_back(static_cast<std::uint32_t>(random()) >> (random() % 32));
    const std::size_t name_lengths[] = {0, 1, 11, 12, 13, 600};
    // Every date and every time word, each with sizes and name lengths in turn.
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        auto date = static_cast<std::uint16_t>(word);
        // 40503 is odd, so multiplying by it modulo 65536 maps the words one to one: each time
        // word occurs exactly once, paired with a date word that is generally a different one.
        auto time = static_cast<std::uint16_t>(word * 40503u);
        std::uint32_t size = sizes[word % sizes.size()];
        std::size_t name_length = name_lengths[word % 6];
        // The writer is given only the length of the name, not the name, and has to fill up to 12
        // characters: 11 gives one space, while 12, 13 and 600 give none.
        const std::string padding(name_length < 12 ? 12 - name_length : 0, ' ');
        ASSERT_EQ(written(put_file_line_end, name_length, size, date, time),
                  padding + formatted("%8lubyte  %-12s%s\n\n", static_cast<unsigned long>(size),
                                      format_dos_date(date).text, format_dos_time(time).text))
            << size << " " << date << " " << time;
    }
}

TEST(HeaderLines, TextLinesOfCleanedFields) {
    struct Case {
        const char* label;
        const char* format;
        std::size_t width;
    };
    const Case cases[] = {
        {"TITLE:", "TITLE:%s\n", title_width},
        {"CONTROL FILE:", "CONTROL FILE:%s\n", file_name_width},
        {"GSD     FILE:", "GSD     FILE:%s\n", file_name_width},
    };
    for (const Case& c : cases) {
        for (const std::string& text : cleaned_texts(c.width, 3000)) {
            ASSERT_EQ(written(put_text_line, TextGuard::none, c.label, text.c_str()),
                      formatted(c.format, text.c_str()))
                << c.label << text;
        }
    }
    for (const std::string& text : cleaned_texts(memo_line_width, 3000)) {
        // The width of 28 in the format is memo_line_width written out; the two must agree for the
        // right border to line up.
        ASSERT_EQ(written(put_memo_line, TextGuard::none, text.c_str()), formatted("|%-28s|\n", text.c_str()))
            << text;
    }
}

TEST(HeaderLines, SettingLinesOverTheirValues) {
    struct Case {
        const char* label;
        const char* format;
        int largest;
    };
    // The time base has two bytes and so runs to 65535, the others to 255. The writer prints the
    // number it is given: a 0 for TRUCK is expected as 0 here, so the change to 18 seen in the
    // whole section is not part of this writer.
    const Case cases[] = {
        {"TIME BASE   :", "TIME BASE   :%i\n", 65535},
        {"TEMPO       :", "TEMPO       :%i\n", 255},
        {"PLAY BIAS   :", "PLAY BIAS   :%i\n", 255},
        {"TRUCK       :", "TRUCK       :%i\n", 255},
    };
    for (const Case& c : cases) {
        for (int value = 0; value <= c.largest; ++value)
            ASSERT_EQ(written(put_number_line, c.label, value), formatted(c.format, value))
                << c.label << value;
    }
    for (int numerator = 0; numerator <= 255; ++numerator) {
        for (int denominator = 0; denominator <= 255; ++denominator)
            ASSERT_EQ(written(put_beat_line, numerator, denominator),
                      formatted("BEAT        :%i/%i\n", numerator, denominator));
    }
    for (unsigned key = 0; key <= 255; ++key) {
        const char* name = key_name(key);
        // Only the first two characters of the name are used, so a one-letter key needs a space as
        // its second: "C " gives "C  Major" with two spaces.
        ASSERT_EQ(written(put_key_line, key),
                  formatted("KEY         :%c%c %s\n", name[0], name[1], key_mode_name(key)))
            << key;
    }
}

TEST(HeaderLines, ToneRowsOfEveryEntryValue) {
    const char* labels[] = {"MPU", "RS", "MIDI OUT A", "B"};
    SongHeader header{};
    for (unsigned value = 0; value <= 255; ++value) {
        // 7 is odd, so over the 256 values each entry takes each byte value once, and the step of
        // 31 makes neighbouring entries differ. For value 1, entry 2 is 7 + 62 = 69, or 0x45:
        // shift 0 gives 6 and shift 4 gives 5.
        for (std::size_t i = 0; i < tone_name_entry_count; ++i)
            header.raw[song_tone_name_table_offset + i] = static_cast<std::uint8_t>(value * 7 + i * 31);
        for (const char* label : labels) {
            for (int shift : {0, 4}) {
                // The expected row has no line end, so put_tone_row leaves it to its caller to
                // finish the line.
                std::string expected = formatted("%-13s", label);
                for (std::size_t i = 0; i < tone_name_entry_count; ++i) {
                    unsigned entry = header.raw[song_tone_name_table_offset + i];
                    expected += formatted("%3u", ((entry >> shift) & 0x0F) + 1);
                }
                ASSERT_EQ(written(put_tone_row, header, label, shift), expected)
                    << label << " " << value;
            }
        }
    }
}

TEST(HeaderLines, RhythmLinesOfEveryNoteGateAndKey) {
    const std::vector<std::string> names = cleaned_texts(rhythm_name_width, 60);
    RhythmEntry rhythm{};
    for (unsigned note = 0; note <= 255; ++note) {
        // All gates for all notes and keys would take too long, so only every fifth note runs
        // through all 256 gates; the others take 0, 51, 102, 153, 204 and 255. The keys go in
        // steps of 7 from note % 3.
        for (unsigned gate = 0; gate <= 255; gate += note % 5 == 0 ? 1 : 51) {
            for (unsigned key = note % 3; key <= 255; key += 7) {
                const std::string& name = names[(note + gate + key) % names.size()];
                // The name field has a fixed width and needs no terminator. Filling it with spaces
                // first leaves no remains of the previous name behind a shorter one, and the copy
                // below is cut at the width so that it cannot run into the note and gate bytes.
                std::memset(rhythm.raw, ' ', rhythm_name_width);
                std::memcpy(rhythm.raw, name.data(), name.size() < rhythm_name_width ? name.size() : rhythm_name_width);
                rhythm.raw[rhythm_note_offset] = static_cast<std::uint8_t>(note);
                rhythm.raw[rhythm_gate_offset] = static_cast<std::uint8_t>(gate);
                char shown[rhythm_name_width + 2];
                // The expected name is read back from the raw field with field_text() and not
                // taken from `name`, because the field may hold it padded or cut.
                ASSERT_EQ(written(put_rhythm_line, TextGuard::none, rhythm, key),
                          formatted("%-15s%-4s%3i%4i\n", field_text(rhythm.raw, shown), note_name(note, key),
                                    static_cast<int>(note), static_cast<int>(gate)))
                    << note << " " << gate << " " << key;
            }
        }
    }
}

TEST(HeaderLines, UserExclusiveLinesOfEveryByte) {
    std::mt19937 random(11);
    const std::vector<std::string> names = cleaned_texts(user_exclusive_name_width, 40);
    for (int trial = 0; trial < 6000; ++trial) {
        UserExclusiveEntry entry{};
        const std::string& name = names[static_cast<std::size_t>(trial) % names.size()];
        std::memset(entry.raw, ' ', user_exclusive_name_width);
        std::memcpy(entry.raw, name.data(),
                    name.size() < user_exclusive_name_width ? name.size() : user_exclusive_name_width);
        for (std::size_t b = 0; b < user_exclusive_data_size; ++b) {
            // Every byte value somewhere, markers and 0xF7 often, sometimes no 0xF7 at all.
            unsigned kind = random() % 8;
            std::uint8_t byte = static_cast<std::uint8_t>(trial + b * 11);
            if (kind == 0) byte = static_cast<std::uint8_t>(0x80 + random() % 5);
            if (kind == 1 && trial % 4 != 0) byte = 0xF7;
            // Has to come last, as the running value can be 0xF7 by itself: in trial 236 byte 1 is
            // 236 + 11 = 247. Turning it into 0xF6 keeps every fourth trial without any 0xF7, so
            // the added closing F7 is tested too.
            if (byte == 0xF7 && trial % 4 == 0) byte = 0xF6;
            entry.raw[user_exclusive_data_offset + b] = byte;
        }
        const int index = trial % 8;
        char shown[user_exclusive_name_width + 2];
        std::string expected = formatted("%1i:%s\n  F0", index, field_text(entry.raw, shown));
        bool ended = false;
        for (std::size_t b = 0; b < user_exclusive_data_size && !ended; ++b) {
            std::uint8_t byte = entry.raw[user_exclusive_data_offset + b];
            // A null result means that the byte is no marker and is shown in hexadecimal. Both
            // forms take three columns, the space in front included.
            if (const char* marker = exclusive_marker_name(byte))
                expected += formatted("%3s", marker);
            else
                expected += formatted("%3.2X", static_cast<unsigned>(byte));
            // Set after the byte has been added, so the first 0xF7 is itself part of the expected
            // line and the bytes behind it are not.
            ended = byte == 0xF7;
        }
        // When the data held an 0xF7 the loop has already written it, and only the line end is
        // missing; otherwise the F7 is added here.
        expected += ended ? crlf("\n") : crlf(" F7\n");
        ASSERT_EQ(written(put_user_exclusive_lines, TextGuard::none, entry, index), expected) << trial;
    }
}

}  // namespace

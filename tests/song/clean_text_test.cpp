#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "song/clean_text.h"

using namespace std::string_literals;

namespace {

// Bytes around a buffer that no call may touch.
constexpr std::size_t guard_size = 16;
constexpr char guard_byte = '#';

struct CleanCase {
    const char* what;
    std::string field;     // the field as stored; its length is the field width
    std::string expected;  // the cleaned text
};

// The field as the file stores it: the text, then padding spaces up to the width.
std::string padded(const std::string& text, std::size_t width) {
    std::string field = text;
    field.resize(width, ' ');
    return field;
}

// Hex escapes are closed with "" where a hex digit follows them.
const std::vector<CleanCase> clean_cases = {
    {"all zeros stay empty", std::string(16, '\0'), ""},
    {"spaces only become empty", std::string(16, ' '), ""},
    {"padding after ABC is cut", padded("ABC", 16), "ABC"},
    {"inner and leading spaces stay", padded("  A B", 16), "  A B"},
    {"a full field needs no terminator", "0123456789ABCDEF", "0123456789ABCDEF"},
    {"a zero ends the text", padded("AB\0CD"s, 16), "AB"},
    {"lead 0x82 with trail 0xA0 stays", padded("\x82\xA0", 16), "\x82\xA0"},
    {"double-byte pairs in text stay", padded("A\x88\x9F" "B\xE0\x40\xFC\xFC", 16),
     "A\x88\x9F" "B\xE0\x40\xFC\xFC"},
    {"trail bytes at the edges of their ranges stay", padded("\x81\x7E\x9F\x80\x81\xFC", 16),
     "\x81\x7E\x9F\x80\x81\xFC"},
    {"lead byte before a space: both blanked", padded("A\x81 B", 16), "A  B"},
    {"lead byte before 0x7F: both blanked, scan goes on", padded("A\x81\x7F" "B\x01" "C", 16),
     "A  B C"},
    {"lead byte before 0xFD: both blanked, leading spaces kept", padded("\x81\xFD" "AB", 16),
     "  AB"},
    {"lead byte 0xFC before '?' is broken", padded("\xFC?Z", 16), "  Z"},
    {"lone 0xA0 blanked, scan ends", padded("A\xA0\x01Z", 16), "A \x01Z"},
    {"lone 0x80 blanked, scan ends", padded("A\x80\xA0Z", 16), "A \xA0Z"},
    {"lone 0xFD blanked, scan ends", padded("A\xFD\x81Z", 16), "A \x81Z"},
    {"lone 0xA0 alone in the field", padded("\xA0", 4), ""},
    {"0x7F blanked, scan ends", padded("A\x7F\x01", 16), "A \x01"},
    {"only the first control byte is blanked", padded("AB\x01" "CD\x02", 16), "AB CD\x02"},
    {"half-width katakana stay", padded("\xB1\xDF\xA1" "A", 16), "\xB1\xDF\xA1" "A"},
    {"full memo line ending in a lead byte", padded("MEMO TEXT", 27) + "\x81", "MEMO TEXT"},
    {"full memo line of text ending in a lead byte", std::string(27, 'X') + "\x88",
     std::string(27, 'X')},
    {"lead byte before the terminator runs on", padded("AB\x81\0XY"s, 28), "AB  XY"},
    // Plain ASCII is passed over eight bytes at a time: cases at and across those edges.
    {"0x20 and 0x7E in a plain word, 0x7F after it", padded(" ~~~~~~ \x7F" "A", 16), " ~~~~~~  A"},
    {"pair right after a plain word stays", padded("ABCDEFGH\x81\x40", 16), "ABCDEFGH\x81\x40"},
    {"pair across a word edge stays", padded("ABCDEFG\x81\x40" "Z", 16), "ABCDEFG\x81\x40" "Z"},
    {"control byte in the second word", padded("ABCDEFGHIJ\x1B[2J", 24), "ABCDEFGHIJ [2J"},
    // Where the eight-byte check hands over to the byte-by-byte scan.
    {"~ on the byte path", padded("A~", 16), "A~"},
    {"~ right after a plain word", padded("ABCDEFGH~", 16), "ABCDEFGH~"},
    {"0x1F inside an otherwise plain word", padded("ABC\x1F" "EFGH", 16), "ABC EFGH"},
    {"0x7F last in an otherwise plain word", padded("ABCDEFG\x7F" "Z", 16), "ABCDEFG Z"},
    {"broken pair at the end of a plain run", padded("ABCDEFGHIJKLMNO\x81", 16), "ABCDEFGHIJKLMNO"},
    {"two broken lead bytes run on twice", padded("AB\x81\0\x81\0CD"s, 28), "AB    CD"},
    {"tab blanked, scan ends", padded("AB\tCD", 14), "AB CD"},
    {"CR blanked, the LF after it stays", padded("AB\r\nCD", 14), "AB \nCD"},
    {"LF at the start blanked", padded("\nAB", 14), " AB"},
};

TEST(CleanText, FieldTextCleansEachCaseInsideItsBuffer) {
    for (const CleanCase& c : clean_cases) {
        SCOPED_TRACE(c.what);
        std::size_t width = c.field.size();
        std::vector<std::uint8_t> field(c.field.begin(), c.field.end());
        // The buffer starts out non-zero: field_text must zero-fill it itself.
        std::vector<char> area(guard_size + width + 2 + guard_size, guard_byte);
        char* buffer = area.data() + guard_size;

        const char* result = field_text(field.data(), width, buffer, width + 2);

        EXPECT_EQ(std::string(result), c.expected);
        EXPECT_EQ(std::string(buffer), c.expected);
        EXPECT_EQ(buffer[width + 1], '\0');
        for (std::size_t i = 0; i < guard_size; ++i) {
            EXPECT_EQ(area[i], guard_byte) << "before the buffer at " << i;
            EXPECT_EQ(area[guard_size + width + 2 + i], guard_byte) << "after the buffer at " << i;
        }
    }
}

TEST(CleanText, CleanTextCleansEachCaseInPlace) {
    for (const CleanCase& c : clean_cases) {
        SCOPED_TRACE(c.what);
        // Exactly the field and two zeros, so that a read or write past them is caught.
        std::vector<char> text(c.field.size() + 2, '\0');
        std::memcpy(text.data(), c.field.data(), c.field.size());
        clean_text(text.data(), text.size());
        EXPECT_EQ(std::string(text.data()), c.expected);
    }
}

TEST(CleanText, EmptyTextStaysUnchanged) {
    char text[4] = {'\0', '\0', 'Q', 'Q'};
    clean_text(text, sizeof text);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(text[2], 'Q');
    EXPECT_EQ(text[3], 'Q');
}

TEST(CleanText, CutSpacesBecomeZeros) {
    // "ABC" and five spaces: the five become zeros, the rest of the buffer stays zero.
    std::vector<std::uint8_t> field = {'A', 'B', 'C', ' ', ' ', ' ', ' ', ' '};
    char buffer[10];
    std::memset(buffer, guard_byte, sizeof buffer);
    field_text(field.data(), field.size(), buffer, sizeof buffer);
    const char expected[10] = {'A', 'B', 'C', 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof buffer), 0);
}

TEST(CleanText, FieldTextStaysInsideATooSmallBuffer) {
    std::vector<std::uint8_t> field(28, 'M');
    constexpr std::size_t small = 10;
    std::vector<char> area(guard_size + small + guard_size, guard_byte);
    char* buffer = area.data() + guard_size;

    field_text(field.data(), field.size(), buffer, small);

    EXPECT_LT(strnlen(buffer, small), small) << "text not terminated inside its buffer";
    for (std::size_t i = 0; i < guard_size; ++i) {
        EXPECT_EQ(area[i], guard_byte) << "before the buffer at " << i;
        EXPECT_EQ(area[guard_size + small + i], guard_byte) << "after the buffer at " << i;
    }
}

// A buffer with guard bytes on both sides; char arrays in a record have no padding.
struct GuardedMemoBuffer {
    char before[guard_size];
    char text[30];
    char after[guard_size];
};

TEST(CleanText, ArrayOverloadTakesWidthTwoLessThanTheBuffer) {
    // 28 field bytes and then more text that belongs to the next field.
    std::vector<std::uint8_t> source(32, 'B');
    std::memset(source.data(), 'A', 28);
    GuardedMemoBuffer guarded;
    std::memset(&guarded, guard_byte, sizeof guarded);

    const char* result = field_text(source.data(), guarded.text);

    EXPECT_EQ(std::string(result), std::string(28, 'A'));
    EXPECT_EQ(guarded.text[28], '\0');
    EXPECT_EQ(guarded.text[29], '\0');
    for (std::size_t i = 0; i < guard_size; ++i) {
        EXPECT_EQ(guarded.before[i], guard_byte) << "before the buffer at " << i;
        EXPECT_EQ(guarded.after[i], guard_byte) << "after the buffer at " << i;
    }
}

TEST(CleanText, ArrayOverloadRunsOnFromABrokenLeadByte) {
    // File name field of 16: a lead byte before the zero joins the rest of the field.
    std::string field = padded("SET\x81\0UP"s, 16);
    std::vector<std::uint8_t> source(field.begin(), field.end());
    char buffer[18];
    std::memset(buffer, guard_byte, sizeof buffer);
    EXPECT_EQ(std::string(field_text(source.data(), buffer)), "SET  UP");
}

}  // namespace

// The formatter and the fixed-field writers against the C library's printf,
// which defines the conversions the listing's format strings use.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "fixture/formatter.h"
#include "text/format_text.h"
#include "text/text_line.h"

namespace {

// The result is read up to its terminator, so format_text must terminate the buffer even when it
// cuts. The 128 bytes match those in reference(), which keeps the two comparable.
std::string ours(const char* format, auto... values) {
    char text[128];
    format_text(text, sizeof text, format, values...);
    return text;
}

// What `write` wrote into a line of line_room bytes.
std::string written(auto write) {
    char room[line_room];
    TextLine line = line_in(room, sizeof room);
    write(line);
    // line.at serves as the number of bytes written. Taking exactly that many needs no terminator
    // and would show a stray zero byte.
    return std::string(room, line.at);
}

std::string reference(const char* format, auto... values) {
    char text[128];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

TEST(FormatText, NumbersAsPrintfWrites) {
    const char* signed_formats[] = {"%i", "%4i", "%3i", "%-2i", "%2.2i", "%5i ", "%+i", "%1i", "%8i", "%05i", "%-8i|"};
    const char* unsigned_formats[] = {"%u", "%3u", "%5u", "%X", "%2.2X", "%3.2X", "%4.2X", "%8.4X", "%x"};
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        // A random shift of 0 to 31 bits spreads the values over all magnitudes. Unshifted draws
        // would nearly all be longer than the fields, leaving padding and leading zeros hardly
        // tested.
        int value = static_cast<int>(random()) >> (random() % 32);
        unsigned word = static_cast<unsigned>(random()) >> (random() % 32);
        for (const char* format : signed_formats)
            ASSERT_EQ(ours(format, value), reference(format, value)) << format << " " << value;
        for (const char* format : unsigned_formats)
            ASSERT_EQ(ours(format, word), reference(format, word)) << format << " " << word;
    }
    // Ten digits in a field of eight: the width is a minimum, so nothing may be cut. The value
    // fits unsigned long whether that has 32 or 64 bits.
    EXPECT_EQ(ours("%8lubyte", 4294967295UL), reference("%8lubyte", 4294967295UL));
    // INT_MIN has no positive counterpart in int, so a formatter that simply negated the value
    // would overflow.
    EXPECT_EQ(ours("%i %i", -2147483647 - 1, 0), reference("%i %i", -2147483647 - 1, 0));
}

TEST(FormatText, TextsAndCharactersAsPrintfWrites) {
    const char* formats[] = {"%s", "%-12s|", "%12s", "%-4s|", "%.2s", "%3s", "%-20s", "%.0s|", "%-3.0s|"};
    // The last text looks like a format but is passed as an argument, so it must come out
    // literally.
    const char* texts[] = {"", "a", "abcdef", "abcdefghijklmnopqrstuvwxyz", "%s%n"};
    for (const char* format : formats)
        for (const char* text : texts) EXPECT_EQ(ours(format, text), reference(format, text));
    EXPECT_EQ(ours("%c%2c%-3c|%4c%12c%%", 'x', 'y', 'z', '-', ' '),
              reference("%c%2c%-3c|%4c%12c%%", 'x', 'y', 'z', '-', ' '));
}

TEST(FormatText, CutToCapacityAndAlwaysTerminated) {
    // Room for four characters and the terminator.
    char text[5];
    // The return value is the length actually stored, 4, where snprintf would report the 11
    // characters of the uncut text. The cut falls inside the padding after "ab".
    EXPECT_EQ(format_text(text, sizeof text, "%-8s%i", "ab", 123), 4u);
    EXPECT_STREQ(text, "ab  ");
    EXPECT_EQ(format_text(text, sizeof text, "%8i", 5), 4u);
    EXPECT_STREQ(text, "    ");
    EXPECT_EQ(format_text(text, sizeof text, "abcdefgh"), 4u);
    EXPECT_STREQ(text, "abcd");
    // A capacity of 1 holds the terminator alone.
    EXPECT_EQ(format_text(text, 1, "abc"), 0u);
    EXPECT_STREQ(text, "");
    // A %% that meets the cut exactly: no byte past it, and the room filled to the last.
    EXPECT_EQ(format_text(text, sizeof text, "abcd%%"), 4u);
    EXPECT_STREQ(text, "abcd");
    // The %% yields a single character, which takes the last free place; the x after it is
    // dropped.
    EXPECT_EQ(format_text(text, sizeof text, "abc%%x"), 4u);
    EXPECT_STREQ(text, "abc%");
}

TEST(FormatText, FieldWritersMatchTheirConversions) {
    for (int width = 0; width <= 9; ++width) {
        // Made with snprintf: GCC 12 warns falsely (-Wrestrict) on "%" + std::string.
        char format[8];
        // A width of 4 builds "%4i". Width 0 builds "%0i", where the 0 is read as a flag and no
        // minimum width applies.
        std::snprintf(format, sizeof format, "%%%ii", width);
        // Every value around the table of 0-999 and the split at the thousands,
        // then a spread to past a million, and the ends of int.
        std::vector<int> values = {INT_MIN, INT_MIN + 1, -1000000, INT_MAX, 999999, 1000000, 1000001};
        // Steps of 97 lead from -32768 up to -1049, and from there each value up to 20000 is
        // tried.
        for (int value = -32768; value <= 20000; value += (value > -1100) ? 1 : 97) values.push_back(value);
        for (int value = 20000; value <= 1100000; value += 37) values.push_back(value);
        for (int value : values) {
            ASSERT_EQ(written([&](TextLine& line) { put_decimal(line, value, width); }), reference(format, value))
                << format << " of " << value;
        }
    }
    for (int width = 2; width <= 4; ++width) {
        char format[8];
        // The precision of 2 keeps a leading zero while the width pads with spaces: byte 0x0A at
        // width 4 is "  0A".
        std::snprintf(format, sizeof format, "%%%i.2X", width);
        for (unsigned byte = 0; byte <= 0xFF; ++byte)
            ASSERT_EQ(written([&](TextLine& line) { put_hex_byte(line, byte, width); }), reference(format, byte))
                << format;
    }
    for (unsigned word = 0; word <= 0xFFFF; ++word)
        ASSERT_EQ(written([&](TextLine& line) { put_hex_word(line, word, 8); }), reference("%8.4X", word));
}

TEST(FormatText, NewerFieldWritersMatchTheFormatter) {
    std::mt19937 random(5);
    for (int width : {1, 8, 10}) {
        char format[8];
        std::snprintf(format, sizeof format, "%%%illi", width);
        for (int round = 0; round < 20000; ++round) {
            // Two 32-bit draws fill the high and low halves of 64 bits. The shift below, by 0 to
            // 63, then gives numbers of every length, negative ones included.
            std::int64_t value = static_cast<std::int64_t>(static_cast<std::uint64_t>(random()) << 32 | random());
            value >>= random() % 64;
            ASSERT_EQ(written([&](TextLine& line) { put_long_decimal(line, value, width); }),
                      reference(format, static_cast<long long>(value)))
                << value;
        }
        // Zero still has to print one digit, which a loop that stops once the value reaches zero
        // would miss.
        ASSERT_EQ(written([&](TextLine& line) { put_long_decimal(line, 0, width); }), reference(format, 0LL));
        // The largest file size, which a 32-bit long would print as -1.
        ASSERT_EQ(written([&](TextLine& line) { put_long_decimal(line, 4294967295u, width); }),
                  reference(format, 4294967295LL));
    }
    // The expected text here comes from format_text itself, whose %2.2i and %+i are held to printf
    // in NumbersAsPrintfWrites.
    for (unsigned value = 0; value <= 99; ++value)
        ASSERT_EQ(written([&](TextLine& line) { put_two_digits(line, value); }), ours("%2.2i", value));
    // The range crosses zero, which %+i writes as "+0".
    for (int value = -40000; value <= 40000; ++value)
        ASSERT_EQ(written([&](TextLine& line) { put_signed_decimal(line, value); }), ours("%+i", value));
    for (int value : {-2147483647 - 1, 2147483647})
        ASSERT_EQ(written([&](TextLine& line) { put_signed_decimal(line, value); }), ours("%+i", value));
}

TEST(FormatText, TextWritersWriteEachLineFeedAsTheListingCarriesIt) {
    // The width counts the text's own bytes; each LF becomes CR LF after layout.
    auto as_carried = [](const std::string& text) {
        // Puts a CR before each LF of text already laid out. "abc\ndef" at width 12 is padded by
        // its own 7 bytes to 12, and only then grows to 13.
        std::string result;
        for (char c : text) {
            if (c == '\n') result += '\r';
            result += c;
        }
        return result;
    };
    const char* texts[] = {"", "a", "abcdef", "abc\ndef", "\n", "\n\n\n", "%s%n", "\x83\x81\x83\x82",
                           "abcdefghijklmnopqrstuvwxyz"};
    for (const char* value : texts) {
        ASSERT_EQ(written([&](TextLine& line) { put_text(line, value); }), as_carried(ours("%s", value)));
        for (int width : {0, 1, 4, 12, 28, 36}) {
            char format[8];
            // Width 12 builds "%-12s". Texts longer than the width must come out whole, as the 26
            // letters do at 0, 1, 4 and 12.
            std::snprintf(format, sizeof format, "%%-%is", width);
            ASSERT_EQ(written([&](TextLine& line) { put_left_text(line, value, width); }),
                      as_carried(ours(format, value)))
                << format << " " << value;
        }
    }
    ASSERT_EQ(written([](TextLine& line) { put_line_end(line); }), "\r\n");
}


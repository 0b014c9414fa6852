// The line type: every writer stays inside the room its line was given, and
// a debug build stops a writer that would pass it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "text/format_text.h"
#include "text/text_line.h"

namespace {

// Runs `write` on a line whose room is a heap block of exactly `size` bytes,
// so that a byte stored past it is caught by the address sanitizer.
std::string written_in_room(std::size_t size, auto write) {
    auto room = std::make_unique<char[]>(size);
    TextLine line = line_in(room.get(), size);
    write(line);
    return std::string(room.get(), line.at);
}

std::string printed(const char* format, auto value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

TEST(TextLine, NumberWritersStayInsideARoomOfExactlyTheirField) {
    // The fast writers move whole table rows; with no room for a row they
    // must write the field byte by byte.
    for (int width : {1, 2, 3, 4, 5, 8}) {
        char format[8];
        std::snprintf(format, sizeof format, "%%%ii", width);
        for (int value : {0, 7, 42, 999, 1000, 12345, 999999, 1000000, -1, -32768}) {
            std::string expected = printed(format, value);
            EXPECT_EQ(written_in_room(expected.size(), [&](TextLine& line) { put_decimal(line, value, width); }),
                      expected)
                << format << " " << value;
        }
    }
    EXPECT_EQ(written_in_room(4, [](TextLine& line) { put_hex_byte(line, 0xF7, 4); }), "  F7");
    EXPECT_EQ(written_in_room(8, [](TextLine& line) { put_hex_word(line, 0x2C, 8); }), "    002C");
    EXPECT_EQ(written_in_room(2, [](TextLine& line) { put_two_digits(line, 9); }), "09");
    EXPECT_EQ(written_in_room(10, [](TextLine& line) { put_long_decimal(line, 4294967295u, 8); }), "4294967295");
}

TEST(TextLine, TextWritersStayInsideARoomOfExactlyTheirText) {
    struct Case {
        const char* text;
        int width;
        std::size_t room;
        const char* expected;
    };
    const Case cases[] = {
        {"abc", 0, 3, "abc"},
        {"abc", 8, 8, "abc     "},
        {"a\nb", 0, 4, "a\r\nb"},
        {"\n\n", 3, 5, "\r\n\r\n "},  // the width counts the text's own bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(written_in_room(c.room, [&](TextLine& line) { put_left_text(line, c.text, c.width); }), c.expected)
            << c.text;
    EXPECT_EQ(written_in_room(2, [](TextLine& line) { put_line_end(line); }), "\r\n");
    EXPECT_EQ(written_in_room(2, [](TextLine& line) {
                  line.line_end = LineEnd::lf;
                  put_line_end(line);
                  put_char(line, 'x');
              }),
              "\nx");
}

// A text from outside goes to a file or a pipe as put_text writes it; on a
// terminal byte for byte, each byte the terminal would act on as "?". Each
// room is exactly the expected length: one byte gives one.
TEST(TextLine, TextsFromOutsideAreGuardedOneByteForOne) {
    std::string controls;
    for (int c = 0x01; c < 0x20; ++c) controls += static_cast<char>(c);
    controls += '\x7F';
    struct Case {
        TextGuard guard;
        std::string text;
        int width;
        std::string expected;
    };
    const Case cases[] = {
        {TextGuard::none, "a\nb\x1B\x80", 0, "a\r\nb\x1B\x80"},
        {TextGuard::controls, controls, 0, std::string(32, '?')},
        {TextGuard::cp932, controls, 0, std::string(32, '?')},
        {TextGuard::controls, "a\nb", 5, "a?b  "},
        // A terminal given UTF-8 gets U+FFFD for these from the conversion.
        {TextGuard::controls, "\x80\xA0\xFD\xFE\xFF\x81", 0, "\x80\xA0\xFD\xFE\xFF\x81"},
        {TextGuard::controls, "\x81\n", 0, "\x81?"},
        {TextGuard::cp932, "\x80\xA0\xFD\xFE\xFF", 0, "?????"},
        {TextGuard::cp932, "\x82\xA0\xB1\xDF\x81\x40\x81\x81\xFC\xFC", 0, "\x82\xA0\xB1\xDF\x81\x40\x81\x81\xFC\xFC"},
        {TextGuard::cp932, "A\x9B", 0, "A?"},               // a first byte that ends the text
        {TextGuard::cp932, "\x81\x1F\x81\x7F\x81 ", 0, "????? "},  // a first byte before no second byte
        {TextGuard::cp932, "\x82\xA0\x82", 0, "\x82\xA0?"},
        {TextGuard::cp932, "\x01\x82\xA0\xFF", 7, "?\x82\xA0?   "},
        // A terminal given the bytes: the same, and no 0xC2 before 0x80-0x9F.
        {TextGuard::cp932_bytes, controls, 0, std::string(32, '?')},
        {TextGuard::cp932_bytes, "\x80\xA0\xFD\xFE\xFF\x82\xA0\xB1\x81\x40", 0, "?????\x82\xA0\xB1\x81\x40"},
        {TextGuard::cp932_bytes, "\xC2\x9B\x48", 0, "?\x9B\x48"},
        {TextGuard::cp932_bytes, "\xC2\x80\xC2\x9F\x40", 0, "???\x9F\x40"},
        {TextGuard::cp932_bytes, "\xC2\xA0\xC2\x7F\xC2\x48\xC2", 0, "\xC2?\xC2?\xC2\x48\xC2"},
        {TextGuard::cp932_bytes, "\xC2\xC2\x81\x40", 4, "\xC2?\x81\x40"},
        {TextGuard::cp932_bytes, "\x81\xC2\x9B\x48\x81\xC2\xA0", 0, "??\x9B\x48\x81\xC2?"},
        // A console is given characters: the pair is no C1 control there.
        {TextGuard::cp932, "\xC2\x9B\x48\x81\xC2\x81\x40", 0, "\xC2\x9B\x48\x81\xC2\x81\x40"},
        {TextGuard::controls, "\xC2\x9B\x48", 0, "\xC2\x9B\x48"},
    };
    for (const Case& c : cases) {
        auto write = [&](TextLine& line) { put_left_outside_text(line, c.guard, c.text.c_str(), c.width); };
        EXPECT_EQ(written_in_room(c.expected.size(), write), c.expected)
            << testing::PrintToString(c.text);
    }
}

TEST(TextLine, WholeCharacterLengthCutsNoPair) {
    struct Case {
        const char* text;
        std::size_t limit;
        std::size_t expected;
    };
    const Case cases[] = {
        {"AB", 5, 2},
        {"ABC", 2, 2},
        {"A\x82\xA0", 2, 1},
        {"\x82\xA0\x82\xA0", 3, 2},
        {"\x82\xA0\x82\xA0", 4, 4},
        {"A\x81 B", 2, 2},  // a first byte without its second byte is one byte
        {"\xB1\xB2\xB3", 2, 2},
        // 0xC2 stays with a byte 0x80-0x9F after it, a pair of which it is the second byte too.
        {"A\xC2\x9B\x48", 2, 1},
        {"AB\x81\xC2\x9B\x48", 4, 2},
        {"A\xC2\xA0", 2, 2},
        {"A\xC2\x48", 2, 2},
        {"\xC2\x9B", 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(whole_character_length(c.text, std::strlen(c.text), c.limit), c.expected)
            << testing::PrintToString(c.text) << " within " << c.limit;
}

#ifndef NDEBUG
TEST(TextLineDeathTest, AWriterThatWouldPassTheLimitStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(written_in_room(7, [](TextLine& line) { put_literal(line, "Tr.Excl "); }), "passes the limit");
}
#endif

// The event-name and controller-name tables, step_text and body_end.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "song/event_names.h"
#include "song/event_record.h"
#include "song/note_names.h"
#include "song/records.h"

namespace {

// Every named command code; all other codes 0x80-0xFF have an empty name.
const std::map<unsigned, std::string> named_events = {
    {0x90, "UsrExc0"}, {0x91, "UsrExc1"}, {0x92, "UsrExc2"},  {0x93, "UsrExc3"},
    {0x94, "UsrExc4"}, {0x95, "UsrExc5"}, {0x96, "UsrExc6"},  {0x97, "UsrExc7"},
    {0x98, "Exclusv"}, {0xC0, "DX.PARA"}, {0xC1, "DX7FUNC"},  {0xC2, "DX.PERF"},
    {0xC3, "TX.FUNC"}, {0xC5, "FB-01 S"}, {0xC6, "FB-01 P"},  {0xC7, "TX81Z V"},
    {0xC8, "TX81Z A"}, {0xC9, "TX81Z P"}, {0xCA, "TX81Z S"},  {0xCB, "TX81Z E"},
    {0xCC, "DX7-2 R"}, {0xCD, "DX7-2 A"}, {0xCE, "DX7-2 P"},  {0xCF, "TX802 P"},
    {0xDC, "MKS-7"},   {0xDD, "RolBase"}, {0xDE, "RolPara"},  {0xDF, "RolDev#"},
    {0xE2, "BankPrg"}, {0xE5, "KeyScan"}, {0xE6, "MIDI CH."}, {0xE7, "TEMPO"},
    {0xEA, "AFTER C."}, {0xEB, "CONTROL"}, {0xEC, "PROGRAM"}, {0xED, "AFTER K."},
    {0xEE, "PITCH"},
};

// Numbers missing from this map are expected to give an empty text. 0 and 32 share "PG.BANK", so a
// text does not always identify its number.
const std::map<unsigned, std::string> named_controllers = {
    {0, "PG.BANK"},  {1, "MODULAT"},  {5, "PORTA T"},  {6, "DATA(M)"},  {7, "VOLUME"},
    {10, "PANPOT"},  {11, "EXPRESS"}, {32, "PG.BANK"}, {38, "DATA(L)"}, {64, "PEDAL"},
    {65, "PORTAM"},  {66, "SOSTEN"},  {67, "SOFT"},    {84, "LEGART"},  {91, "REVERB"},
    {93, "CHORUS"},  {98, "NRPN(L)"}, {99, "NRPN(M)"}, {100, "RPN (L)"}, {101, "RPN (M)"},
};

TEST(EventNameTest, EveryCommandCodeHasItsNameOrTheEmptyText) {
    // A map silently drops a repeated key, so a code entered twice above would leave fewer than 37
    // entries and fail here.
    ASSERT_EQ(named_events.size(), 37u);
    // The counter is wider than a byte: a std::uint8_t would wrap from 0xFF to 0 and the loop
    // would never end.
    for (unsigned code = 0x80; code <= 0xFF; ++code) {
        const char* name = event_name(static_cast<std::uint8_t>(code));
        // Building a std::string from a null pointer is undefined, so a null name has to stop the
        // test before the comparison.
        ASSERT_NE(name, nullptr) << "code " << std::hex << code;
        auto found = named_events.find(code);
        std::string expected = found == named_events.end() ? "" : found->second;
        EXPECT_EQ(std::string(name), expected) << "code 0x" << std::hex << code;
    }
}

TEST(EventNameTest, SampleEntries) {
    EXPECT_STREQ(event_name(0x80), "");
    // 0xC4 is a gap between the named codes 0xC3 and 0xC5, and 0xE8 directly follows the named
    // 0xE7; 0x80 and 0xFF are the two ends of the command range.
    EXPECT_STREQ(event_name(0xC4), "");
    EXPECT_STREQ(event_name(0xE8), "");
    EXPECT_STREQ(event_name(0xFF), "");
    EXPECT_STREQ(event_name(0xE7), "TEMPO");
    EXPECT_STREQ(event_name(0xDC), "MKS-7");
    // Short names are not padded to eight characters: this one ends after five.
    EXPECT_EQ(std::strlen(event_name(0xDC)), 5u);
    // The longest names take all eight characters.
    EXPECT_STREQ(event_name(0xE6), "MIDI CH.");
    EXPECT_STREQ(event_name(0xED), "AFTER K.");
}

TEST(EventNameTest, NoteNumbersHaveNoName) {
    // These codes lie below the command range, yet the result must still be a valid empty text and
    // not null.
    for (unsigned code = 0x00; code < 0x80; ++code) {
        const char* name = event_name(static_cast<std::uint8_t>(code));
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, "") << "code " << code;
    }
}

TEST(ControllerNameTest, EveryNumberOfTheTableHasItsNameOrTheEmptyText) {
    ASSERT_EQ(named_controllers.size(), 20u);
    for (unsigned number = 0; number < 128; ++number) {
        const char* name = controller_name(number);
        ASSERT_NE(name, nullptr) << "number " << number;
        auto found = named_controllers.find(number);
        std::string expected = found == named_controllers.end() ? "" : found->second;
        EXPECT_EQ(std::string(name), expected) << "number " << number;
    }
}

TEST(ControllerNameTest, SampleEntries) {
    EXPECT_STREQ(controller_name(0), "PG.BANK");
    EXPECT_STREQ(controller_name(32), "PG.BANK");
    EXPECT_STREQ(controller_name(100), "RPN (L)");
    EXPECT_STREQ(controller_name(2), "");
    EXPECT_STREQ(controller_name(127), "");
}

TEST(ControllerNameTest, NumbersPastTheTableAreEmpty) {
    // The table has 128 entries; a larger number must not read past it.
    for (unsigned number = 128; number <= 255; ++number) {
        const char* name = controller_name(number);
        ASSERT_NE(name, nullptr) << "number " << number;
        EXPECT_STREQ(name, "") << "number " << number;
    }
    // 256 shows that the number is not cut to eight bits: cut down it would be 0 and give
    // "PG.BANK".
    EXPECT_STREQ(controller_name(256), "");
    EXPECT_STREQ(controller_name(0xFFFFFFFFu), "");
}

TEST(StepTextTest, ThreeColumnsOrThreeSpaces) {
    struct Case {
        std::uint8_t step;
        const char* text;
    };
    // Numbers are right-aligned, and 0 gives three spaces, not "  0". 255, the largest step a byte
    // can hold, still fits the three columns.
    const Case cases[] = {
        {0, "   "}, {1, "  1"}, {5, "  5"}, {48, " 48"}, {99, " 99"}, {100, "100"}, {255, "255"},
    };
    for (const Case& c : cases) {
        StepText text = step_text(c.step);
        // The cast to int makes the message show a number; a std::uint8_t would be printed as a
        // character.
        ASSERT_EQ(std::strlen(text.text), 3u) << "step " << int(c.step);
        EXPECT_STREQ(text.text, c.text) << "step " << int(c.step);
    }
}

// --json writes the texts of the tables into its strings as they stand:
// none may hold a byte that a JSON string must escape, nor one above ASCII.
TEST(TableTextsTest, EveryTextIsAsciiThatNeedsNoEscape) {
    // Strings are stored, not pointers, because note_name reuses one buffer and a kept pointer
    // would show only its latest text.
    std::vector<std::string> texts;
    for (unsigned code = 0; code < 256; ++code) {
        texts.push_back(event_name(static_cast<std::uint8_t>(code)));
        texts.push_back(controller_name(code));
        // The StepText is a temporary that lives until the end of this statement, long enough for
        // push_back to copy its text.
        texts.push_back(step_text(static_cast<std::uint8_t>(code)).text);
        // This lookup may return null for a code without a marker, and null must not reach the
        // string constructor.
        if (const char* marker = exclusive_marker_name(static_cast<std::uint8_t>(code))) texts.push_back(marker);
        // The explicit length takes exactly the two characters of one key name, without relying on
        // a terminator after them.
        texts.push_back(std::string(key_name(code), 2));
        texts.push_back(key_mode_name(code));
        for (unsigned key = 0; key < 32; ++key) texts.push_back(std::string(note_name(code, key), 4));
    }
    for (const std::string& text : texts) {
        for (char c : text) {
            // Plain char may be signed; the cast makes bytes above ASCII compare as 128 to 255.
            // The range shuts out control characters and 0x7F, while the quote and the backslash
            // lie inside it and need their own tests.
            auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 && byte <= 0x7E && c != '"' && c != '\\') << "in \"" << text << "\"";
        }
    }
}

TEST(BodyEndTest, EndsAfterTheLastWholeRecord) {
    // The 64 bytes are room for 16 records, and the cases vary only the length passed in.
    std::vector<std::uint8_t> body(64, 0);
    struct Case {
        std::size_t length;
        std::size_t whole_records;
    };
    const Case cases[] = {
        {0, 0}, {1, 0}, {3, 0}, {4, 1}, {5, 1}, {7, 1}, {8, 2}, {14, 3}, {63, 15}, {64, 16},
    };
    for (const Case& c : cases) {
        // The length is rounded down to whole records: 14 bytes hold three records in 12 bytes,
        // and the last two bytes are left out.
        const EventRecord* end = body_end(body.data(), c.length);
        EXPECT_EQ(end, body_records(body.data()) + c.whole_records) << "length " << c.length;
        // The same end is checked in bytes as well, which ties EventRecord to a size of four
        // bytes; counting in records alone would not show a wrong size.
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(end), body.data() + 4 * c.whole_records)
            << "length " << c.length;
    }
}

TEST(BodyEndTest, RecordsAreReadInPlaceByteByByte) {
    const std::vector<std::uint8_t> body = {0x3C, 0x30, 0x18, 0x64, 0xEB, 0x00, 0x07, 0x7F};
    // The records are a view of the vector's own bytes, so the vector must outlive them. Record 1
    // starts at byte 4, which is why its code is 0xEB.
    const EventRecord* records = body_records(body.data());
    EXPECT_EQ(records[1].code, 0xEB);
    EXPECT_EQ(records[1].step, 0x00);
    EXPECT_EQ(records[1].byte2, 0x07);
    EXPECT_EQ(records[1].byte3, 0x7F);
    EXPECT_EQ(records[0].code, 0x3C);
    EXPECT_EQ(records[0].step, 0x30);
}

}  // namespace

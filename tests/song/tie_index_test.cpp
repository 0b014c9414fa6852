// The indexed tie look-ahead must answer exactly as the record-by-record scan.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "song/tie_index.h"

namespace {

// Codes drawn so that ties, stops and skipped records all occur often.
std::uint8_t random_code(std::mt19937& random) {
    // 0xFE stays last so that random_code can leave it out by shortening the range by one.
    static const std::uint8_t commands[] = {0xFC, 0xFD, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,
                                            0xFA, 0xE6, 0xEB, 0x98, 0xF4, 0xFE};
    // About 70 in 100 codes are one of four notes, so equal notes meet often. Only a pick of 99
    // can draw 0xFE, which keeps end records inside a body rare.
    unsigned pick = random() % 100;
    if (pick < 70) return static_cast<std::uint8_t>(60 + random() % 4);
    if (pick < 75) return static_cast<std::uint8_t>(random() % 128);
    return commands[random() % (sizeof commands - (pick < 99 ? 1 : 0))];
}

// zero_in must not be 0, since it is a divisor. Zero comes up slightly more often than 1 in
// zero_in, because the other branch can yield it too.
std::uint8_t random_byte(std::mt19937& random, unsigned zero_in) {
    return random() % zero_in == 0 ? 0 : static_cast<std::uint8_t>(random() % 64);
}

}  // namespace

TEST(TieIndex, AgreesWithTheScanOnRandomBodies) {
    // The fixed seed gives the same bodies on every run, so a reported round can be repeated.
    std::mt19937 random(20261220);
    // One index, prepared again for every body.
    TieIndex index;
    for (int round = 0; round < 2000; ++round) {
        std::size_t count = 1 + random() % 200;
        std::vector<EventRecord> body(count);
        for (EventRecord& record : body) {
            record.code = random_code(random);
            record.step = random_byte(random, 3);
            record.byte2 = random_byte(random, 6);
            record.byte3 = random_byte(random, 8);
        }
        const EventRecord* first = body.data();
        const EventRecord* end = first + count;
        // Each round needs this call even if the new vector lands at the old address, because its
        // records differ.
        prepare_tie_index(index, first, end);
        for (const EventRecord* record = first; record < end; ++record) {
            // Codes from 0x80 up are commands, not notes, so neither function is asked about them.
            if (record->code >= 0x80) continue;
            ASSERT_EQ(indexed_note_is_tied(index, record, end), note_is_tied(record, end))
                << "round " << round << ", record " << (record - first);
        }
    }
}

TEST(TieIndex, ZeroStepFloodOfEveryNoteNumber) {
    std::vector<EventRecord> body;
    // 5,120 notes of step 0: the next equal note is always 128 records on.
    for (int repeat = 0; repeat < 40; ++repeat)
        for (std::uint8_t note = 0; note < 128; ++note) body.push_back({note, 0, 255, 100});
    body.push_back({0xFE, 0, 0, 0});
    const EventRecord* end = body.data() + body.size();
    TieIndex index;
    prepare_tie_index(index, body.data(), end);
    // The bound leaves out the closing 0xFE record.
    for (const EventRecord* record = body.data(); record + 1 < end; ++record)
        ASSERT_EQ(indexed_note_is_tied(index, record, end), note_is_tied(record, end));
}

TEST(TieIndex, FallsBackToTheScanForAnotherBody) {
    std::vector<EventRecord> prepared = {{60, 0, 10, 10}, {0xFE, 0, 0, 0}};
    // Here a second note 60 follows the first and the answer is true; the prepared body has only
    // one note 60.
    std::vector<EventRecord> other = {{60, 1, 10, 10}, {60, 1, 10, 10}, {0xFE, 0, 0, 0}};
    TieIndex index;
    prepare_tie_index(index, prepared.data(), prepared.data() + prepared.size());
    EXPECT_TRUE(indexed_note_is_tied(index, other.data(), other.data() + other.size()));
    // An index prepared for no body answers by the scan as well.
    TieIndex fresh;
    EXPECT_TRUE(indexed_note_is_tied(fresh, other.data(), other.data() + other.size()));
}

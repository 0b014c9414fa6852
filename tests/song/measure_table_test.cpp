// Counting and summing the measures of a track body before it is walked.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "song/measure_table.h"

namespace {

using Body = std::vector<std::uint8_t>;

void add(Body& body, std::uint8_t code, std::uint8_t step = 0, std::uint8_t byte2 = 0,
         std::uint8_t byte3 = 0) {
    body.insert(body.end(), {code, step, byte2, byte3});
}

Body records(std::initializer_list<std::initializer_list<std::uint8_t>> list) {
    Body body;
    for (auto record : list) {
        Body bytes(record);
        bytes.resize(4, 0);
        body.insert(body.end(), bytes.begin(), bytes.end());
    }
    return body;
}

// Fills a table the way the loader does: exactly as many zeroed entries as
// measure_capacity gives, in a heap block of that size, so that a write past
// the last entry is caught by the address sanitizer.
std::vector<std::uint16_t> measure_totals(const std::uint8_t* body, std::uint16_t length) {
    std::uint16_t count = measure_capacity(length);
    MeasureTable table;
    if (!allocate_measure_table(table, count)) {
        ADD_FAILURE() << "no table of " << count << " entries";
        return {};
    }
    fill_measure_table(body, length, table);
    return std::vector<std::uint16_t>(table.entries.get(), table.entries.get() + table.count);
}

// The body is copied into a heap block of exactly `length` bytes, so that a
// read past the length is caught by the address sanitizer.
std::vector<std::uint16_t> measure_totals(const Body& body, std::size_t length) {
    std::uint8_t* copy = new std::uint8_t[length == 0 ? 1 : length];
    if (length != 0) std::memcpy(copy, body.data(), length);
    std::vector<std::uint16_t> result = measure_totals(copy, static_cast<std::uint16_t>(length));
    delete[] copy;
    return result;
}

std::vector<std::uint16_t> measure_totals(const Body& body) { return measure_totals(body, body.size()); }

// The table holds the totals of the body's measures, then zeros to its end.
::testing::AssertionResult totals_match(const std::vector<std::uint16_t>& table,
                                        const std::vector<std::uint16_t>& expected) {
    if (table.size() < expected.size())
        return ::testing::AssertionFailure() << table.size() << " entries for " << expected.size()
                                             << " measures";
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::uint16_t want = i < expected.size() ? expected[i] : 0;
        if (table[i] != want)
            return ::testing::AssertionFailure() << "entry " << i << " is " << table[i] << ", not " << want;
    }
    return ::testing::AssertionSuccess();
}

struct TableCase {
    const char* name;
    Body body;
    std::size_t length;  // bytes handed to the scans; the rest of `body` must stay unread
    std::vector<std::uint16_t> totals;
};

Body many_notes(std::size_t count, std::uint8_t step) {
    Body body;
    for (std::size_t i = 0; i < count; ++i) add(body, 0x3C, step, 10, 100);
    return body;
}

std::vector<TableCase> table_cases() {
    std::vector<TableCase> cases;
    auto whole = [&](const char* name, Body body, std::vector<std::uint16_t> totals) {
        std::size_t length = body.size();
        cases.push_back({name, std::move(body), length, std::move(totals)});
    };

    whole("repeat counted times its count",
          records({{0x3C, 48, 40, 100}, {0x3E, 48, 40, 100}, {0xF9}, {0x40, 24, 20, 100},
                   {0xF8, 4}, {0xFD}, {0xFE}}),
          {192, 0});
    whole("nested repeats multiply level by level",
          records({{0xF9}, {0xF9}, {0x3C, 10, 5, 100}, {0xF8, 2}, {0xF8, 3}, {0xFD}, {0xFE}}),
          {60, 0});
    whole("steps around a nested repeat",
          records({{0x3C, 1}, {0xF9}, {0x3C, 2}, {0xF9}, {0x3C, 3}, {0xF8, 2}, {0x3C, 4},
                   {0xF8, 3}, {0x3C, 5}, {0xFE}}),
          // 1 + (2 + 3 * 2 + 4) * 3 + 5
          {42});
    whole("repeat left open at the measure end counts once; its 0xF8 later adds nothing",
          records({{0xF9}, {0x3C, 24, 20, 100}, {0xFD}, {0x3C, 12, 10, 100}, {0xF8, 4},
                   {0x3C, 6, 5, 100}, {0xFD}, {0xFE}}),
          {24, 18, 0});
    whole("repeat left open at the track end counts once",
          records({{0x3C, 30}, {0xF9}, {0x3C, 24}, {0xFE}}), {54});
    whole("repeat count 0 adds nothing",
          records({{0x3C, 30}, {0xF9}, {0x3C, 24}, {0xF8, 0}, {0x3C, 2}, {0xFD}, {0xFE}}),
          {32, 0});
    whole("0xF8 with no open repeat adds nothing and multiplies nothing",
          records({{0x3C, 10}, {0xF8, 5}, {0x3C, 20}, {0xFD}, {0xFE}}), {30, 0});
    whole("two measure ends in a row",
          records({{0x3C, 48}, {0xFD}, {0xFD}, {0x3C, 12}, {0xFE}}), {48, 0, 12});
    whole("a same-measure record alone is a measure of 0; its byte 1 is not a step",
          records({{0x3C, 48}, {0xFD}, {0xFC, 0x20, 0x01}, {0x3C, 6}, {0xFE}}), {48, 0, 6});
    whole("0x98 and 0xE6 add byte 1; 0xF5, 0xF6, 0xF7, 0xFA, 0xFB add nothing",
          records({{0x98, 5, 0x41, 0x10}, {0xF7, 7, 0x42, 0x12}, {0xE6, 3, 2}, {0xF5, 100},
                   {0xF6, 50, 'a', 'b'}, {0xF7, 9, 'c', 'd'}, {0xFA, 11}, {0xFB, 13},
                   {0xF4, 1}, {0x80, 20}, {0x00, 40}, {0x7F, 80}, {0xFD}, {0xFE}}),
          {149, 0});
    {
        // 257 steps of 255 are 65535; one more step of 255 wraps to 254.
        Body body = many_notes(258, 255);
        add(body, 0xFD);
        add(body, 0xFE);
        whole("a sum past 65535 wraps", std::move(body), {254, 0});
    }
    whole("a product past 65535 keeps its low 16 bits",
          // 255 * 255 = 65025; times 2 is 130050, which is 64514 modulo 65536.
          records({{0xF9}, {0xF9}, {0x3C, 255}, {0xF8, 255}, {0xF8, 2}, {0xFE}}), {64514});
    whole("first record an end record",
          records({{0xFE}, {0x3C, 48}, {0xFD}, {0x3C, 12}, {0xFD}}), {0});
    whole("0xFF ends the body too",
          records({{0x3C, 48}, {0xFD}, {0xFF}, {0x3C, 12}, {0xFD}, {0xFE}}), {48, 0});
    whole("an empty body", {}, {0});
    whole("no end record: the scans stop at the body's end",
          records({{0x3C, 10}, {0xFD}, {0xF9}, {0x3C, 20}}), {10, 20});
    whole("no end record, last record a measure end",
          records({{0x3C, 10}, {0xFD}}), {10, 0});
    {
        // Records past the length handed over must not be counted or summed.
        Body body = records({{0x3C, 10}, {0xFD}, {0x3C, 20}, {0xFD}, {0x3C, 5}, {0xFE}});
        cases.push_back({"records past the given length stay unread", body, 12, {10, 20}});
    }
    {
        // A partial record at the end (two bytes 0xFD 0x40) is never read.
        Body body = records({{0x3C, 10}, {0xFD}, {0x3C, 20}});
        body.push_back(0xFD);
        body.push_back(0x40);
        cases.push_back({"a partial last record is never read", body, 14, {10, 20}});
    }
    {
        Body body = records({{0x3C, 10}});
        body.push_back(0xFD);
        cases.push_back({"a body shorter than one record", body, 1, {0}});
    }
    return cases;
}

TEST(MeasureTableTest, TotalsOfSmallBodies) {
    for (const TableCase& c : table_cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(totals_match(measure_totals(c.body, c.length), c.totals));
    }
}

TEST(MeasureTableTest, CapacityHoldsTheLongestBodyOfMeasureEnds) {
    // 65,535 bytes: 16,383 whole records, every one a measure end, then 3 bytes.
    Body body(65535, 0xFD);
    std::vector<std::uint16_t> totals = measure_totals(body);
    EXPECT_EQ(totals.size(), 16384u);
    EXPECT_TRUE(totals_match(totals, std::vector<std::uint16_t>(16384, 0)));
    EXPECT_EQ(measure_capacity(0), 1);
    EXPECT_EQ(measure_capacity(7), 2);
}

TEST(MeasureTableTest, FillReplacesTheEntriesOfMeasuresWithRecords) {
    // The loader zero-fills; a stale value in a measure with records is replaced.
    Body body = records({{0x3C, 7}, {0xFD}, {0x3C, 9}, {0xFE}});
    MeasureTable table;
    ASSERT_TRUE(allocate_measure_table(table, 2));
    table.entries[0] = 1111;
    table.entries[1] = 2222;
    fill_measure_table(body.data(), static_cast<std::uint16_t>(body.size()), table);
    EXPECT_EQ(table.entries[0], 7);
    EXPECT_EQ(table.entries[1], 9);
}

// The summing rules written out recursively, one call per open repeat; the
// body's end acts as an end record.
struct ReferenceScan {
    const std::uint8_t* body;
    std::size_t records;
    std::size_t position;
    std::uint8_t code() const { return body[4 * position]; }
    std::uint8_t step() const { return body[4 * position + 1]; }
    bool more() const { return position < records; }
};

std::uint16_t reference_sum(ReferenceScan& scan, bool inside_repeat) {
    std::uint16_t sum = 0;
    while (scan.more() && scan.code() < 0xFC) {
        if (inside_repeat && scan.code() == 0xF8) {
            sum = static_cast<std::uint16_t>(sum * scan.step());
            ++scan.position;
            break;
        }
        if (scan.code() == 0xF9) {
            ++scan.position;
            sum = static_cast<std::uint16_t>(sum + reference_sum(scan, true));
            continue;
        }
        if (scan.code() < 0xF5) sum = static_cast<std::uint16_t>(sum + scan.step());
        ++scan.position;
    }
    return sum;
}

std::vector<std::uint16_t> reference_totals(const Body& body) {
    ReferenceScan scan{body.data(), body.size() / 4, 0};
    std::size_t count = 1;
    for (std::size_t i = 0; i < scan.records && body[4 * i] < 0xFE; ++i)
        if (body[4 * i] == 0xFC || body[4 * i] == 0xFD) ++count;
    std::vector<std::uint16_t> totals(count, 0);
    std::size_t slot = 0;
    while (scan.more() && scan.code() < 0xFE) {
        if (scan.code() == 0xFC || scan.code() == 0xFD) {
            ++scan.position;
            ++slot;
        } else {
            totals.at(slot) = reference_sum(scan, false);
        }
    }
    return totals;
}

// A body of random records, weighted towards repeats and measure ends.
Body random_body(std::mt19937& random) {
    static const std::uint8_t codes[] = {0x3C, 0x40, 0x00, 0x7F, 0x98, 0xE6, 0xEB, 0xF4,
                                         0xF5, 0xF6, 0xF7, 0xFA, 0xFB, 0xF8, 0xF8, 0xF8,
                                         0xF9, 0xF9, 0xF9, 0xF9, 0xFC, 0xFD, 0xFD, 0xFE};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof codes - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> repeat_count(0, 5);
    std::uniform_int_distribution<std::size_t> size(0, 200);
    Body body;
    std::size_t records_wanted = size(random);
    for (std::size_t i = 0; i < records_wanted; ++i) {
        std::uint8_t code = codes[pick(random)];
        // Most bodies run on past an end record, some end without one.
        if (code == 0xFE && byte(random) < 200) code = 0x3C;
        std::uint8_t step = static_cast<std::uint8_t>(code == 0xF8 ? repeat_count(random) : byte(random));
        add(body, code, step, static_cast<std::uint8_t>(byte(random)),
            static_cast<std::uint8_t>(byte(random)));
    }
    // Now and then a partial record at the end.
    if (byte(random) < 40) body.push_back(0xFD);
    return body;
}

TEST(MeasureTableTest, RandomBodiesMatchTheRecursiveSums) {
    std::mt19937 random(20240611u);
    for (int round = 0; round < 2000; ++round) {
        Body body = random_body(random);
        std::vector<std::uint16_t> expected = reference_totals(body);
        ASSERT_TRUE(totals_match(measure_totals(body), expected))
            << "round " << round << ", body of " << body.size() << " bytes";
    }
}

TEST(MeasureTableTest, RandomBodiesOfDeepRepeatsMatchTheRecursiveSums) {
    std::mt19937 random(7u);
    std::uniform_int_distribution<int> depth(1, 60);
    std::uniform_int_distribution<int> step(0, 255);
    std::uniform_int_distribution<int> count(0, 3);
    for (int round = 0; round < 300; ++round) {
        Body body;
        int levels = depth(random);
        for (int i = 0; i < levels; ++i) {
            add(body, 0xF9);
            if (step(random) < 100) add(body, 0x3C, static_cast<std::uint8_t>(step(random)));
        }
        add(body, 0x3C, static_cast<std::uint8_t>(step(random)));
        // Close some of the levels, leave the rest open.
        int closed = std::uniform_int_distribution<int>(0, levels)(random);
        for (int i = 0; i < closed; ++i) {
            add(body, 0xF8, static_cast<std::uint8_t>(count(random)));
            if (step(random) < 100) add(body, 0x3C, static_cast<std::uint8_t>(step(random)));
        }
        add(body, 0xFD);
        add(body, 0xF8, 2);
        add(body, 0x3C, 1);
        add(body, 0xFE);
        ASSERT_TRUE(totals_match(measure_totals(body), reference_totals(body))) << "round " << round;
    }
}

// Deeply nested bodies, summed on a thread with a 192 KiB stack: one machine
// stack frame per open repeat would need at least 16 bytes per level, over
// 256 KiB for 16383 levels.
struct DeepResult {
    std::vector<std::uint16_t> closed;      // thousands of repeats, every one closed
    std::vector<std::uint16_t> left_open;   // thousands of repeats, none closed
    std::vector<std::uint16_t> only_starts; // a body of nothing but 0xF9 records
};

void* sum_deep_bodies(void* argument) {
    DeepResult& result = *static_cast<DeepResult*>(argument);

    // 8000 repeat starts, a note of 3, 8000 repeat ends: four of them count 2, the rest 1.
    Body closed;
    for (int i = 0; i < 8000; ++i) add(closed, 0xF9);
    add(closed, 0x3C, 3, 10, 100);
    for (int i = 0; i < 8000; ++i) add(closed, 0xF8, i % 2000 == 0 ? 2 : 1);
    result.closed = measure_totals(closed);

    // 16000 repeat starts, a note of 7, a measure end, then a note of 5.
    Body left_open;
    for (int i = 0; i < 16000; ++i) add(left_open, 0xF9);
    add(left_open, 0x3C, 7, 10, 100);
    add(left_open, 0xFD);
    add(left_open, 0x3C, 5, 10, 100);
    result.left_open = measure_totals(left_open);

    Body only_starts;
    for (int i = 0; i < 16383; ++i) add(only_starts, 0xF9);
    result.only_starts = measure_totals(only_starts);
    return nullptr;
}

TEST(MeasureTableTest, ThousandsOfNestedRepeatsDoNotExhaustTheStack) {
    DeepResult result;
    ASSERT_TRUE(run_on_small_stack(192 * 1024, sum_deep_bodies, &result));

    EXPECT_TRUE(totals_match(result.closed, {48}));
    EXPECT_TRUE(totals_match(result.left_open, {7, 5}));
    EXPECT_TRUE(totals_match(result.only_starts, {0}));
}

}  // namespace

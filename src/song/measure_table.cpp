#include "song/measure_table.h"

#include <new>

namespace {

// A body holds at most 65535 / 4 records, so no more repeats can be open at once.
constexpr std::size_t max_open_repeats = 65536 / sizeof(EventRecord);

// The steps from `position` to the end of its measure; leaves `position` on
// the record that ended it. Records that count their step time add it. A repeat start
// opens a level; its repeat end multiplies the level's sum by its count and
// adds it to the level around; a repeat end with no open level adds nothing.
// The open levels are kept on an explicit stack, so that no nesting depth can
// exhaust the machine stack.
std::uint16_t sum_measure_steps(const EventRecord*& position, const EventRecord* end) {
    std::uint16_t open_sums[max_open_repeats + 1];
    std::size_t depth = 0;  // open repeats
    std::uint16_t sum = 0;
    while (position < end && position->code < code_same_measure) {
        const EventRecord& record = *position;
        ++position;
        if (depth > 0 && record.code == code_repeat_end) {
            sum = static_cast<std::uint16_t>(sum * record.step);
            sum = static_cast<std::uint16_t>(open_sums[--depth] + sum);
        } else if (record.code == code_repeat_start) {
            open_sums[depth++] = sum;
            sum = 0;
        } else if (counts_step_time(record.code)) {
            sum = static_cast<std::uint16_t>(sum + record.step);
        }
    }
    // Repeats still open when the measure or the body ends count once.
    while (depth > 0) sum = static_cast<std::uint16_t>(open_sums[--depth] + sum);
    return sum;
}

}  // namespace

std::uint16_t measure_capacity(std::uint16_t length) {
    return static_cast<std::uint16_t>(length / sizeof(EventRecord) + 1);
}

bool allocate_measure_table(MeasureTable& table, std::uint16_t count) {
    table.entries.reset(new (std::nothrow) std::uint16_t[count]());
    table.count = table.entries != nullptr ? count : 0;
    return table.entries != nullptr;
}

void fill_measure_table(const std::uint8_t* body, std::uint16_t length, MeasureTable& table) {
    const EventRecord* end = body_end(body, length);
    const EventRecord* position = body_records(body);
    std::uint16_t slot = 0;
    while (position < end && position->code < code_end) {
        if (position->code == code_same_measure || position->code == code_measure_end) {
            ++position;
            ++slot;
        } else {
            std::uint16_t total = sum_measure_steps(position, end);
            if (slot < table.count) table.entries[slot] = total;
        }
    }
}

std::uint16_t measure_total(const MeasureTable& table, int measure_number) {
    int entry = measure_number - 1;
    return entry >= 0 && entry < table.count ? table.entries[entry] : 0;
}

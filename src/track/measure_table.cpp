#include "track/measure_table.h"

MeasureTable measure_table;

namespace {

// A body holds at most 65535 / 4 records, so no more repeats can be open at once.
constexpr std::size_t max_open_repeats = 65536 / sizeof(EventRecord);

}  // namespace

std::uint16_t count_measures(const std::uint8_t* body, std::uint16_t length) {
    std::uint16_t count = 1;
    const EventRecord* end = body_end(body, length);
    for (const EventRecord* record = body_records(body); record < end && record->code < code_end;
         ++record) {
        if (record->code == code_same_measure || record->code == code_measure_end) ++count;
    }
    return count;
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
            std::uint16_t total = 0;
            sum_measure_steps(false, total, position, end);
            if (slot < table.count) table.entries[slot] = total;
        }
    }
}

// The sum of the recursive definition, one level per open repeat, kept on an
// explicit stack so that no nesting depth can exhaust the machine stack.
void sum_measure_steps(bool inside_repeat, std::uint16_t& accumulator,
                       const EventRecord*& position, const EventRecord* end) {
    static std::uint16_t open_sums[max_open_repeats + 1];
    std::size_t depth = 0;  // open repeats above the outermost level
    std::uint16_t sum = 0;
    bool level_in_repeat = inside_repeat;
    while (position < end && position->code < code_same_measure) {
        const EventRecord& record = *position;
        if ((level_in_repeat || depth > 0) && record.code == code_repeat_end) {
            sum = static_cast<std::uint16_t>(sum * record.step);
            ++position;
            if (depth == 0) {
                accumulator = static_cast<std::uint16_t>(accumulator + sum);
                return;
            }
            sum = static_cast<std::uint16_t>(open_sums[--depth] + sum);
        } else if (record.code == code_repeat_start) {
            ++position;
            open_sums[depth++] = sum;
            sum = 0;
        } else {
            if (record.code < code_key) sum = static_cast<std::uint16_t>(sum + record.step);
            ++position;
        }
    }
    // Repeats still open when the measure or the body ends count once.
    while (depth > 0) sum = static_cast<std::uint16_t>(open_sums[--depth] + sum);
    accumulator = static_cast<std::uint16_t>(accumulator + sum);
}

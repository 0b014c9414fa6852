#include "events/tie_index.h"

#include <new>

namespace {

constexpr std::size_t max_records = 65536 / sizeof(EventRecord);

bool sounds(const EventRecord& record) { return record.byte2 != 0 && record.byte3 != 0; }

}  // namespace

bool note_is_tied(const EventRecord* record, const EventRecord* end) {
    unsigned step = record->step;
    unsigned gate = record->byte2;
    if (gate == 0 || record->byte3 == 0 || step >= gate) return false;
    unsigned elapsed = step;
    for (const EventRecord* next = record + 1; next < end && next->code < code_end; ++next) {
        if (next->code == code_same_measure) return false;
        if (next->code > 0xF4) continue;
        if (next->code == record->code && next->byte2 != 0 && next->byte3 != 0) return true;
        elapsed += next->step;
        if (elapsed >= gate) return false;
    }
    return false;
}

void prepare_tie_index(TieIndex& index, const EventRecord* first, const EventRecord* end) {
    index.first = index.end = nullptr;
    auto count = static_cast<std::size_t>(end - first);
    if (count > max_records) return;
    // Every entry is written below, so the arrays are not zeroed first.
    index.counted_steps.reset(new (std::nothrow) std::uint32_t[count + 1]);
    index.next_stop.reset(new (std::nothrow) std::uint16_t[count]);
    index.next_sounding.reset(new (std::nothrow) std::uint16_t[count]);
    if (index.counted_steps == nullptr || index.next_stop == nullptr || index.next_sounding == nullptr) return;
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < count; ++k) {
        index.counted_steps[k] = sum;
        if (first[k].code <= 0xF4) sum += first[k].step;
    }
    index.counted_steps[count] = sum;

    auto none = static_cast<std::uint16_t>(count);
    std::uint16_t stop = none;
    std::uint16_t sounding[128];
    for (std::uint16_t& s : sounding) s = none;
    for (std::size_t k = count; k-- > 0;) {
        const EventRecord& record = first[k];
        index.next_stop[k] = stop;
        index.next_sounding[k] = record.code < 0x80 ? sounding[record.code] : none;
        if (record.code < 0x80 && sounds(record)) sounding[record.code] = static_cast<std::uint16_t>(k);
        if (record.code == code_same_measure || record.code >= code_end)
            stop = static_cast<std::uint16_t>(k);
    }
    index.first = first;
    index.end = end;
}

bool indexed_note_is_tied(const TieIndex& index, const EventRecord* record, const EventRecord* end) {
    if (end != index.end || record < index.first || record >= end) return note_is_tied(record, end);
    unsigned step = record->step;
    unsigned gate = record->byte2;
    if (gate == 0 || record->byte3 == 0 || step >= gate) return false;
    auto k = static_cast<std::size_t>(record - index.first);
    std::size_t match = index.next_sounding[k];
    if (match >= index.next_stop[k]) return false;
    // The scan reaches the match only if the time before it is still inside the gate.
    std::uint32_t elapsed = step + index.counted_steps[match] - index.counted_steps[k + 1];
    return elapsed < gate;
}

#include "events/tie_index.h"

#include "events/decoders.h"

namespace {

constexpr std::size_t max_records = 65536 / sizeof(EventRecord);

struct TieIndex {
    const EventRecord* first = nullptr;
    const EventRecord* end = nullptr;
    // counted_steps[k]: sum of the steps of the counted records (codes up to
    // 0xF4) before record k.
    std::uint32_t counted_steps[max_records + 1];
    std::uint16_t next_stop[max_records];
    std::uint16_t next_sounding[max_records];
};

TieIndex tie_index;

bool sounds(const EventRecord& record) { return record.byte2 != 0 && record.byte3 != 0; }

}  // namespace

void prepare_tie_index(const EventRecord* first, const EventRecord* end) {
    auto count = static_cast<std::size_t>(end - first);
    if (count > max_records) {
        clear_tie_index();
        return;
    }
    tie_index.first = first;
    tie_index.end = end;
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < count; ++k) {
        tie_index.counted_steps[k] = sum;
        if (first[k].code <= 0xF4) sum += first[k].step;
    }
    tie_index.counted_steps[count] = sum;

    auto none = static_cast<std::uint16_t>(count);
    std::uint16_t stop = none;
    std::uint16_t sounding[128];
    for (std::uint16_t& s : sounding) s = none;
    for (std::size_t k = count; k-- > 0;) {
        const EventRecord& record = first[k];
        tie_index.next_stop[k] = stop;
        if (record.code < 0x80) {
            tie_index.next_sounding[k] = sounding[record.code];
            if (sounds(record)) sounding[record.code] = static_cast<std::uint16_t>(k);
        }
        if (record.code == code_same_measure || record.code >= code_end)
            stop = static_cast<std::uint16_t>(k);
    }
}

void clear_tie_index() { tie_index.first = tie_index.end = nullptr; }

bool indexed_note_is_tied(const EventRecord* record, const EventRecord* end) {
    if (end != tie_index.end || record < tie_index.first || record >= end)
        return note_is_tied(record, end);
    unsigned step = record->step;
    unsigned gate = record->byte2;
    if (gate == 0 || record->byte3 == 0 || step >= gate) return false;
    auto k = static_cast<std::size_t>(record - tie_index.first);
    std::size_t match = tie_index.next_sounding[k];
    if (match >= tie_index.next_stop[k]) return false;
    // The scan reaches the match only if the time before it is still inside the gate.
    std::uint32_t elapsed = step + tie_index.counted_steps[match] - tie_index.counted_steps[k + 1];
    return elapsed < gate;
}

/*
 * Builds, for one body of records, the tables that tell whether a note is struck again before its
 * gate runs out. Preparing only notes the range; the first question that the short scan leaves
 * open fills the tables, and where that cannot be done a full scan gives the same answer.
 */
#include "song/tie_index.h"

#include <cstdint>
#include <new>

namespace {

constexpr std::size_t max_records = 65536 / sizeof(EventRecord);

bool build_tie_index(TieIndex& index) {
    const EventRecord* first = index.first;
    auto count = static_cast<std::size_t>(index.end - first);
    // Every entry is written below, so the arrays are not zeroed first.
    index.counted_steps.reset(new (std::nothrow) std::uint32_t[count + 1]);
    index.next_stop.reset(new (std::nothrow) std::uint16_t[count]);
    index.next_sounding.reset(new (std::nothrow) std::uint16_t[count]);
    if (index.counted_steps == nullptr || index.next_stop == nullptr || index.next_sounding == nullptr) {
        index.unavailable = true;
        return false;
    }
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < count; ++k) {
        index.counted_steps[k] = sum;
        if (counts_step_time(first[k].code)) sum += first[k].step;
    }
    index.counted_steps[count] = sum;

    // The count stands for "none": it is past every record, so a missing match never comes before
    // the stop.
    auto none = static_cast<std::uint16_t>(count);
    std::uint16_t stop = none;
    std::uint16_t sounding[128];
    for (std::uint16_t& s : sounding) s = none;
    // Going backwards, each record takes what lies after it before it is entered itself, so a note
    // never matches itself.
    for (std::size_t k = count; k-- > 0;) {
        const EventRecord& record = first[k];
        index.next_stop[k] = stop;
        index.next_sounding[k] = record.code < 0x80 ? sounding[record.code] : none;
        if (record.code < 0x80 && note_sounds(record)) sounding[record.code] = static_cast<std::uint16_t>(k);
        if (record.code == code_same_measure || record.code >= code_end)
            stop = static_cast<std::uint16_t>(k);
    }
    index.built = true;
    return true;
}

}  // namespace

bool note_is_tied(const EventRecord* record, const EventRecord* end) {
    // SIZE_MAX is more than the records can number, so the scan never ends undecided.
    return may_be_tied(*record) && scan_for_tie(record, end, SIZE_MAX) == TieScan::tied;
}

void prepare_tie_index(TieIndex& index, const EventRecord* first, const EventRecord* end) {
    index.first = index.end = nullptr;
    index.built = index.unavailable = false;
    // A longer body leaves the range null, so its notes are answered by scanning.
    if (static_cast<std::size_t>(end - first) > max_records) return;
    index.first = first;
    index.end = end;
}

bool note_is_tied_past_scan(TieIndex& index, const EventRecord* record, const EventRecord* end) {
    bool indexed = end == index.end && record >= index.first && record < end;
    if (!indexed || index.unavailable || !build_tie_index(index)) return note_is_tied(record, end);
    return tied_by_index(index, record);
}

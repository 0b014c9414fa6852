/*
 * Decides whether a note is struck again before its gate runs out. A question first gets a scan of
 * a few records; if that settles nothing, tables for the whole body are built once and later
 * questions that need more than a lookup of gate and step use them. prepare_tie_index selects the
 * body, whose records must stay in place and unchanged while the tables serve it.
 */
#include "events/tie_index.h"

#include <cstdint>
#include <new>

namespace {

// At 4 bytes a record this is 16384, so each index, and the count itself as the mark for none,
// fits in 16 bits.
constexpr std::size_t max_records = 65536 / sizeof(EventRecord);

// The look-ahead of a note that sounds longer than its step, over at most
// `limit` records; undecided when it reaches the limit first.
enum class Scan { not_tied, tied, undecided };

Scan scan_for_tie(const EventRecord* record, const EventRecord* end, std::size_t limit) {
    unsigned gate = record->byte2;
    unsigned elapsed = record->step;
    for (const EventRecord* next = record + 1; next < end && next->code < code_end; ++next) {
        if (limit-- == 0) return Scan::undecided;
        if (next->code == code_same_measure) return Scan::not_tied;
        if (!counts_step_time(next->code)) continue;
        // The match is tested before its own step is added. With step 4 and gate 10, a repeat
        // after another note of step 6 comes too late, since 4 + 6 reaches the gate.
        if (next->code == record->code && note_sounds(*next)) return Scan::tied;
        elapsed += next->step;
        if (elapsed >= gate) return Scan::not_tied;
    }
    return Scan::not_tied;
}

bool may_be_tied(const EventRecord& record) { return note_sounds(record) && record.step < record.byte2; }

// The notes of ordinary music are settled within this many records.
constexpr std::size_t short_scan = 8;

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

    auto none = static_cast<std::uint16_t>(count);
    std::uint16_t stop = none;
    std::uint16_t sounding[128];
    for (std::uint16_t& s : sounding) s = none;
    // Going backwards, each entry is stored before its own record is noted, so it names only later
    // records.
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
    return may_be_tied(*record) && scan_for_tie(record, end, SIZE_MAX) == Scan::tied;
}

void prepare_tie_index(TieIndex& index, const EventRecord* first, const EventRecord* end) {
    // A body over the limit leaves the range empty, and its notes are scanned in full.
    index.first = index.end = nullptr;
    index.built = index.unavailable = false;
    if (static_cast<std::size_t>(end - first) > max_records) return;
    index.first = first;
    index.end = end;
}

bool indexed_note_is_tied(TieIndex& index, const EventRecord* record, const EventRecord* end) {
    if (!may_be_tied(*record)) return false;
    bool indexed = end == index.end && record >= index.first && record < end;
    if (!indexed || !index.built) {
        // Where the tables can't be used the scan has no limit, so it never ends undecided and no
        // build is tried.
        Scan scan = scan_for_tie(record, end, indexed && !index.unavailable ? short_scan : SIZE_MAX);
        if (scan != Scan::undecided) return scan == Scan::tied;
        if (!build_tie_index(index)) return note_is_tied(record, end);
    }
    auto k = static_cast<std::size_t>(record - index.first);
    std::size_t match = index.next_sounding[k];
    // The two are equal only when both hold the count, meaning that neither record exists.
    if (match >= index.next_stop[k]) return false;
    // The scan reaches the match only if the time before it is still inside the gate.
    std::uint32_t elapsed = record->step + index.counted_steps[match] - index.counted_steps[k + 1];
    // With step 4, gate 10 and 3 counted steps in between, 7 is below 10 and the note is tied.
    return elapsed < record->byte2;
}

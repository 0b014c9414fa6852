#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "song/event_record.h"

// The tie look-ahead of the notes of one body. Most notes are settled by the
// few records after them; for one that is not, the body's index is built,
// once, and answers every later question without scanning. For each note it
// holds the next record that would end the scan (0xFC or an end record), the
// next sounding note of the same number, and running sums of the steps that
// the scan counts. The answers equal those of note_is_tied.
struct TieIndex {
    const EventRecord* first = nullptr;
    const EventRecord* end = nullptr;
    bool built = false;
    // Building was tried and failed for want of memory: the scan answers.
    bool unavailable = false;
    // counted_steps[k]: sum of the steps of the records before record k
    // whose step time counts (counts_step_time).
    std::unique_ptr<std::uint32_t[]> counted_steps;
    std::unique_ptr<std::uint16_t[]> next_stop;
    std::unique_ptr<std::uint16_t[]> next_sounding;
};

// Makes the index answer for the records first..end; it is built when a
// question first needs it.
void prepare_tie_index(TieIndex& index, const EventRecord* first, const EventRecord* end);
// The same answer as indexed_note_is_tied by scanning the records after `record`.
bool note_is_tied(const EventRecord* record, const EventRecord* end);

// The look-ahead of a note that sounds longer than its step, over at most
// `limit` records; undecided when it reaches the limit first.
enum class TieScan { not_tied, tied, undecided };
[[gnu::always_inline]] inline TieScan scan_for_tie(const EventRecord* record, const EventRecord* end,
                                                   std::size_t limit) {
    unsigned gate = record->byte2;
    unsigned elapsed = record->step;
    for (const EventRecord* next = record + 1; next < end && next->code < code_end; ++next) {
        if (limit-- == 0) return TieScan::undecided;
        if (next->code == code_same_measure) return TieScan::not_tied;
        if (!counts_step_time(next->code)) continue;
        if (next->code == record->code && note_sounds(*next)) return TieScan::tied;
        elapsed += next->step;
        if (elapsed >= gate) return TieScan::not_tied;
    }
    return TieScan::not_tied;
}

// Only a note that sounds past its own step can be tied.
constexpr bool may_be_tied(const EventRecord& record) { return note_sounds(record) && record.step < record.byte2; }

// The notes of ordinary music are settled within this many records.
constexpr std::size_t short_tie_scan = 8;

// The answer of the built index for the note at `record`.
[[gnu::always_inline]] inline bool tied_by_index(const TieIndex& index, const EventRecord* record) {
    auto k = static_cast<std::size_t>(record - index.first);
    std::size_t match = index.next_sounding[k];
    if (match >= index.next_stop[k]) return false;
    // The scan reaches the match only if the time before it is still inside the gate.
    std::uint32_t elapsed = record->step + index.counted_steps[match] - index.counted_steps[k + 1];
    return elapsed < record->byte2;
}

// The answer for a note that the short scan left undecided, or one of
// another body than the index's: the index is built for it, or where it
// cannot be the whole scan answers.
bool note_is_tied_past_scan(TieIndex& index, const EventRecord* record, const EventRecord* end);

// Whether the note at `record` is struck again while it still sounds; the
// scan answers when the index was prepared for another body. Most notes are
// settled by the short scan or the index, inlined where the walk asks.
[[gnu::always_inline]] inline bool indexed_note_is_tied(TieIndex& index, const EventRecord* record,
                                                        const EventRecord* end) {
    if (!may_be_tied(*record)) return false;
    bool indexed = end == index.end && record >= index.first && record < end;
    if (indexed && index.built) return tied_by_index(index, record);
    if (indexed && !index.unavailable) {
        TieScan scan = scan_for_tie(record, end, short_tie_scan);
        if (scan != TieScan::undecided) return scan == TieScan::tied;
    }
    return note_is_tied_past_scan(index, record, end);
}

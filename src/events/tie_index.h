#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "rcp/event_record.h"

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
// Whether the note at `record` is struck again while it still sounds; the
// scan answers when the index was prepared for another body.
bool indexed_note_is_tied(TieIndex& index, const EventRecord* record, const EventRecord* end);
// The same answer by scanning the records after `record`.
bool note_is_tied(const EventRecord* record, const EventRecord* end);

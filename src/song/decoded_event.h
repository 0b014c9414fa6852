#pragma once

#include <cstddef>
#include <cstdint>

#include "song/event_record.h"

// What one event of a track is, decided once from its records: every
// rendering (the listing's lines, the JSON objects) is made from this alone.

// What the number columns of an event's first line show: small enough to
// stay in registers while a note is decoded and written.
struct Columns {
    std::int16_t measure_number = 1;
    std::int16_t step_number = 1;
    bool show_measure = true;
    bool show_step = true;
};

enum class EventKind : std::uint8_t {
    note,
    command,
    controller,
    pitch_bend,
    channel,
    key_change,
    key_scan,
    repeat_start,
    repeat_end,
    same_measure,
    measure_end,
    comment,
    exclusive,
    end,
};
// 319 message bytes at most, and the 0xF7 that always follows them.
constexpr std::size_t exclusive_data_size = 320;
// The comment record and at most ten continuation records fill 22 bytes; the
// last two bytes stay zero for clean_text.
constexpr std::size_t comment_text_size = 24;

constexpr std::size_t event_kind_count = static_cast<std::size_t>(EventKind::end) + 1;

struct DecodedEvent {
    EventKind kind = EventKind::end;
    // The number columns of its first line.
    Columns columns{};
    // The steps of the counted records before it.
    std::uint32_t tick = 0;
    // Its first record and the continuation records after it; no record for
    // the end of a body that has none.
    const EventRecord* record = nullptr;
    std::size_t records = 0;
    // A note's name in the key in force, four characters; a controller's or
    // a command's name from the tables, "" for a command that has none.
    const char* name = "";
    // A note that sounds (a rest shows no name), and one that is tied.
    bool sounds = false;
    bool tied = false;
    // A command that shows one value, byte 2; the others show bytes 2 and 3.
    bool one_value = false;
    // The channel byte split by port: 0 off, 1 the first, 2 the second; and
    // the channel within the port.
    std::uint8_t port = 0;
    unsigned port_channel = 0;
    // A pitch bend's value, a same-measure record's measure, a measure's step total.
    int value = 0;
    // A comment's cleaned text, zero-terminated.
    const char* text = nullptr;
    // An exclusive's message bytes, up to and with the 0xF7 that ends them.
    const std::uint8_t* data = nullptr;
    std::size_t data_length = 0;
};

#pragma once

#include <cstddef>
#include <cstdint>

#include "song/event_record.h"

// What one event of a track is, decided once from its records. The listing's
// lines and the JSON objects are made from its fields; of its records they
// read only the raw bytes (the byte column of /D, JSON's "bytes") and where
// they stand in the body (the offsets).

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

// A note's values, in the order of its record's bytes.
struct NoteFields {
    std::uint8_t key;  // the note number
    std::uint8_t step;
    std::uint8_t gate;
    std::uint8_t velocity;
};
static_assert(sizeof(NoteFields) == sizeof(EventRecord));

// A command listed under its name (key scan's too) or as an unnamed code.
struct CommandFields {
    const char* name;  // from the table, "" for a code that has none
    std::uint8_t code;
    std::uint8_t step;
    std::uint8_t value_count;  // 1: the first value alone is shown; 2: both
    std::uint8_t values[2];
};

struct ControllerFields {
    const char* name;  // from the table, "CONTROL" for a number that has none
    std::uint8_t step;
    std::uint8_t number;
    std::uint8_t value;
};

struct ChannelFields {
    std::uint8_t step;
    std::uint8_t number;  // as the record gives it: 0 off, 1-16 the first port's, 17 and on the second's
    std::uint8_t port;    // 0 off, 1 the first, 2 the second
    std::uint8_t port_channel;  // the channel within its port
};

struct CommentFields {
    std::size_t length;  // of the whole cleaned text
    // Up to its first LF (kept after a control byte), trailing spaces left
    // out: what the listing's first line shows and JSON's "text" holds.
    std::size_t first_line_length;
};

struct PitchBendFields {
    std::uint8_t step;
    std::int16_t value;  // -8192 to 24703
};

struct ExclusiveFields {
    std::uint8_t step;
    std::uint8_t values[2];
    // The message bytes, up to and with the 0xF7 that ends them.
    const std::uint8_t* data;
    std::size_t data_length;
};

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
    // A note's fields. Notes are most of the events and every renderer reads
    // them: they stand apart from the other kinds'. Its values are its
    // record's bytes, named in place: copied, they were kept in registers
    // across the writes of its line, which cost every note's line more.
    const NoteFields* note = nullptr;
    // Its name in the key in force, four characters.
    const char* name = "";
    // A note that sounds (a rest shows no name), and one that is tied.
    bool sounds = false;
    bool tied = false;
    // A comment's cleaned text, zero-terminated; its lengths in `comment`.
    const char* text = nullptr;
    // The fields of the other kinds: only its own kind's is made.
    union {
        CommandFields command;        // command, key_scan
        ControllerFields controller;  // controller
        ChannelFields channel;        // channel
        PitchBendFields pitch_bend;   // pitch_bend
        std::uint8_t new_key;         // key_change: the key number
        std::uint8_t repeat_count;    // repeat_end
        std::uint16_t total;          // measure_end: the measure's step total
        std::uint16_t shown_measure;  // same_measure: the 10-bit number plus one
        CommentFields comment;        // comment
        ExclusiveFields exclusive;    // exclusive
    };
};

// The steps an event takes in its measure: byte 1 of a note or of a command
// below the key record (counts_step_time); the others take none.
inline std::uint32_t event_steps(const DecodedEvent& event) {
    switch (event.kind) {
        case EventKind::note:
            return event.note->step;
        case EventKind::command:
        case EventKind::key_scan:
            return counts_step_time(event.command.code) ? event.command.step : 0;
        case EventKind::controller:
            return event.controller.step;
        case EventKind::channel:
            return event.channel.step;
        case EventKind::pitch_bend:
            return event.pitch_bend.step;
        case EventKind::exclusive:
            return event.exclusive.step;
        default:
            return 0;
    }
}

#pragma once

#include <cstddef>
#include <cstdint>

#include "song/decoded_event.h"
#include "song/event_names.h"
#include "song/event_record.h"
#include "song/note_names.h"
#include "song/tie_index.h"

// The decoding of the records inside a measure, one record and its chain
// at a time. The walk handles the records that close a measure and the
// end of the body.

// What a walk keeps for the decoding of its track: the tie look-ahead, and
// the room of the texts that a decoded event points into, valid until the
// next event is decoded.
struct DecodeRoom {
    TieIndex ties;
    char comment_text[comment_text_size];
    std::uint8_t exclusive_data[exclusive_data_size];
};

// The number of 0xF7 continuation records directly after `record`, before `end`.
std::size_t chain_length(const EventRecord* record, const EventRecord* end);
// Gathers the message bytes of the `chain` continuation records after an
// exclusive record into a fill of 0xF7, up to the first 0xF7 among them, so
// that the data always ends with one. Returns the bytes up to and with that
// 0xF7.
std::size_t gather_exclusive_data(const EventRecord* record, std::size_t chain,
                                  std::uint8_t (&data)[exclusive_data_size]);
// A comment and its chain: the text gathered and cleaned into the room, its
// length and its first line's.
void decode_comment(DecodedEvent& event, const EventRecord* end, DecodeRoom& room);
void decode_exclusive(DecodedEvent& event, const EventRecord* end, DecodeRoom& room);

// What the walk keeps in force from record to record: the columns of the
// next line, the channel and the key.
struct WalkState {
    Columns columns{};
    std::uint16_t current_channel = 0;
    std::uint16_t current_key = 0;
};

// Line after line, a record with a step time that counts moves the step
// column on; one without any (0) leaves both number columns blank.
[[gnu::always_inline]] inline void advance_columns(Columns& columns, std::uint16_t step) {
    columns.show_measure = false;
    if (step != 0) {
        columns.show_step = true;
        ++columns.step_number;
    } else {
        columns.show_step = false;
    }
}

// The channel in force after a channel record: 255 (off) for byte 0, else one below the byte.
constexpr std::uint16_t channel_in_force(std::uint8_t channel_byte) {
    return channel_byte == 0 ? 255 : channel_byte - 1;
}

// Each decodes the record at `record`, none of whose chain reaches `end`, in
// the state in force; `state` is then the state in force after it. The walk
// takes decode_note for a code below 0x80, decode_command for the others.
// Inlined in the walk, so that the fields of a note stay values.
[[gnu::always_inline]] inline DecodedEvent decode_note(const EventRecord* record, const EventRecord* end,
                                                       WalkState& state, DecodeRoom& room) {
    // Asked first: the event is made after the last call, so that its
    // fields can stay values where it is rendered.
    bool tied = indexed_note_is_tied(room.ties, record, end);
    DecodedEvent event;
    event.kind = EventKind::note;
    event.columns = state.columns;
    event.record = record;
    event.records = 1;
    event.note = reinterpret_cast<const NoteFields*>(record);
    event.tied = tied;
    event.sounds = note_sounds(*record);
    event.name = note_name(record->code, state.current_key);
    advance_columns(state.columns, record->step);
    return event;
}

[[gnu::always_inline]] inline DecodedEvent decode_command(const EventRecord* record, const EventRecord* end,
                                                          WalkState& state, DecodeRoom& room) {
    DecodedEvent event;
    event.columns = state.columns;
    event.record = record;
    event.records = 1;
    // Key, repeat and comment records carry no step time in byte 1: the
    // line after them shows neither number column.
    bool timeless = false;
    switch (record->code) {
        case code_comment:
            event.kind = EventKind::comment;
            decode_comment(event, end, room);
            timeless = true;
            break;
        case code_exclusive:
            event.kind = EventKind::exclusive;
            event.exclusive.step = record->step;
            event.exclusive.values[0] = record->byte2;
            event.exclusive.values[1] = record->byte3;
            decode_exclusive(event, end, room);
            break;
        case code_key_scan:
            event.kind = EventKind::key_scan;
            event.command = {"KeyScan", record->code, record->step, 1, {record->byte2, 0}};
            break;
        case code_channel: {
            event.kind = EventKind::channel;
            std::uint8_t channel = record->byte2;
            event.channel.step = record->step;
            event.channel.number = channel;
            event.channel.port = channel == 0 ? 0 : channel <= 16 ? 1 : 2;
            event.channel.port_channel = static_cast<std::uint8_t>(channel <= 16 ? channel : channel - 16);
            state.current_channel = channel_in_force(channel);
            break;
        }
        case code_controller: {
            event.kind = EventKind::controller;
            const char* name = controller_name(record->byte2);
            event.controller = {*name == '\0' ? "CONTROL" : name, record->step, record->byte2, record->byte3};
            break;
        }
        case code_pitch_bend:
            event.kind = EventKind::pitch_bend;
            event.pitch_bend.step = record->step;
            event.pitch_bend.value =
                static_cast<std::int16_t>((static_cast<int>(record->byte3) - 64) * 128 + record->byte2);
            break;
        case code_key:
            event.kind = EventKind::key_change;
            event.new_key = record->step;
            state.current_key = record->step;
            timeless = true;
            break;
        case code_repeat_end:
            event.kind = EventKind::repeat_end;
            event.repeat_count = record->step;
            timeless = true;
            break;
        case code_repeat_start:
            event.kind = EventKind::repeat_start;
            timeless = true;
            break;
        default: {
            event.kind = EventKind::command;
            bool one_value = record->code == code_after_c || record->code == code_program;
            event.command = {event_name(record->code), record->code, record->step,
                             static_cast<std::uint8_t>(one_value ? 1 : 2),
                             {record->byte2, record->byte3}};
            break;
        }
    }
    if (timeless) {
        state.columns.show_step = false;
        state.columns.show_measure = false;
    } else {
        advance_columns(state.columns, record->step);
    }
    return event;
}

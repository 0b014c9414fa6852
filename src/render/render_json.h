#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "output/json_writer.h"
#include "output/output.h"
#include "render/render_text.h"
#include "song/decoded_event.h"

// The `event` objects of --json, one a line, for the events of one track.
// A note's object is written inline where the walk decodes it, as the
// listing's line of a note is; the other kinds' out of line.

// What begins every object of a track: its type and track number, up to the
// measure's number: `{"type":"event","track":N,"measure":`.
constexpr std::size_t event_head_room = 48;

struct JsonEvents {
    OutStream& out;
    int track_number;  // 1-based, as the listing numbers the tracks
    const std::uint8_t* body_start;  // whose offsets the objects give
    char head[event_head_room]{};
    std::size_t head_length = 0;
};

// The renderer of the objects of track `track_number`, whose body begins at `body_start`.
JsonEvents json_events(OutStream& out, int track_number, const std::uint8_t* body_start);

// The object of an event of any kind but a note or a measure's close: where it stands, its
// bytes, its kind, the text of its first listing line (as without /D and /S,
// from after the separator, trailing spaces left out) and the fields of its kind.
void render_event(JsonEvents& json, const DecodedEvent& event);

inline constexpr const char* kind_names[event_kind_count] = {
    "note",         "command",    "controller",  "pitch_bend", "channel", "key_change", "key_scan",
    "repeat_start", "repeat_end", "same_measure", "measure_end", "comment", "exclusive", "end",
};

// What stands between the "bytes" string's digits and the inside of the
// "text" string, for each kind: a row that is copied whole, of which
// `length` bytes are kept.
constexpr std::size_t kind_row = 32;

struct KindTexts {
    char text[event_kind_count][kind_row];
    unsigned char length[event_kind_count];
};

constexpr KindTexts make_kind_texts() {
    KindTexts made{};
    for (std::size_t kind = 0; kind < event_kind_count; ++kind) {
        std::size_t at = 0;
        auto append = [&](const char* text) {
            while (*text != '\0') made.text[kind][at++] = *text++;
        };
        append("\",\"kind\":\"");
        append(kind_names[kind]);
        append("\",\"text\":\"");
        made.length[kind] = static_cast<unsigned char>(at);
    }
    return made;
}

inline constexpr KindTexts kind_texts = make_kind_texts();

// A note's text, then the closing quote of "text", the note's fields and
// the object's end, in one room.
constexpr std::size_t note_text_room = 4 + 3 + 1 + 3 + 4 + 1 + 3;
constexpr std::size_t note_fields_room = 128;
static_assert(note_text_room + note_fields_room <= line_room);

[[gnu::always_inline]] inline void write_note_fields(TextLine& line, const DecodedEvent& event) {
    const NoteFields& note = *event.note;
    put_literal(line, "\",\"key\":");
    put_json_small_number(line, note.key);
    put_literal(line, ",\"note\":\"");
    // The name without its trailing space; none for a rest.
    if (event.sounds) {
        require_room(line, 4);
        std::memcpy(line.at, event.name, 4);
        line.at += event.name[3] == ' ' ? 3 : 4;
    }
    put_literal(line, "\",\"step_time\":");
    put_json_small_number(line, note.step);
    put_literal(line, ",\"gate\":");
    put_json_small_number(line, note.gate);
    put_literal(line, ",\"velocity\":");
    put_json_small_number(line, note.velocity);
    if (event.tied)
        put_literal(line, ",\"tied\":true");
    else
        put_literal(line, ",\"tied\":false");
    put_object_end(line);
}

// The head of an event's object, up to the inside of its "text" string.
[[gnu::always_inline]] inline void put_event_head(TextLine& line, const JsonEvents& json, const DecodedEvent& event) {
    // A fresh line holds everything up to the inside of "text" when the
    // event is one record.
    constexpr std::size_t head_room =
        std::size("{\"type\":\"event\",\"track\":,\"measure\":,\"step\":,\"tick\":,\"offset\":,\"bytes\":\"") +
        5 * json_number_room;
    static_assert(head_room + 2 * sizeof(EventRecord) + kind_row <= line_room);
    require_room(line, event_head_room);
    std::memcpy(line.at, json.head, event_head_room);
    line.at += json.head_length;
    put_json_number(line, event.columns.measure_number);
    put_literal(line, ",\"step\":");
    put_json_number(line, event.columns.step_number);
    put_literal(line, ",\"tick\":");
    put_json_number(line, event.tick);
    const auto* first = reinterpret_cast<const std::uint8_t*>(event.record);
    put_literal(line, ",\"offset\":");
    if (event.record == nullptr)
        put_literal(line, "null");
    else
        put_json_number(line, record_offset(event.record, json.body_start));
    put_literal(line, ",\"bytes\":\"");
    if (event.records == 1) {
        put_hex_pairs(line, first, sizeof(EventRecord));
    } else {
        json_hex_inside(json.out, line, first, event.records * sizeof(EventRecord));
        json_room(json.out, line, kind_row);
    }
    auto kind = static_cast<std::size_t>(event.kind);
    require_room(line, kind_row);
    std::memcpy(line.at, kind_texts.text[kind], kind_row);
    line.at += kind_texts.length[kind];
}

// The object of a note, with its fields key, note, step_time, gate,
// velocity and tied.
[[gnu::always_inline]] inline void render_note(JsonEvents& json, const DecodedEvent& event) {
    OutStream& out = json.out;
    TextLine line = out_line(out);
    put_event_head(line, json, event);
    json_room(out, line, note_text_room + note_fields_room);
    // A note's text ends in the velocity's digits: it has no trailing space.
    put_note_text(line, event);
    write_note_fields(line, event);
    out_take(out, line);
}

// The object of a measure's close; a measure end's with its step total.
[[gnu::always_inline]] inline void render_measure_close(JsonEvents& json, const DecodedEvent& event) {
    OutStream& out = json.out;
    TextLine line = out_line(out);
    put_event_head(line, json, event);
    constexpr std::size_t close_room = std::size("------65535 -------\",\"total\":}\n") + json_number_room;
    json_room(out, line, close_room);
    // Its text ends in dashes or equals signs: it has no trailing space.
    put_measure_close_text(line, event);
    if (event.kind == EventKind::measure_end) {
        put_literal(line, "\",\"total\":");
        put_json_number(line, event.total);
    } else {
        put_char(line, '"');
    }
    put_object_end(line);
    out_take(out, line);
}

#include "events/render_json.h"

#include <cstring>
#include <iterator>

#include "events/render_text.h"
#include "platform/json_writer.h"
#include "rcp/note_names.h"

namespace {

constexpr const char* kind_names[event_kind_count] = {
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

constexpr KindTexts kind_texts = make_kind_texts();

// The closing quote of "text", the note's fields and the object's end, in one room.
constexpr std::size_t note_fields_room = 128;

[[gnu::always_inline]] inline void write_note_fields(OutStream& out, TextLine& line, const DecodedEvent& event) {
    const EventRecord* record = event.record;
    json_room(out, line, note_fields_room);
    put_literal(line, "\",\"key\":");
    put_json_small_number(line, record->code);
    put_literal(line, ",\"note\":\"");
    // The name without its trailing space; none for a rest.
    if (event.sounds) {
        require_room(line, 4);
        std::memcpy(line.at, event.name, 4);
        line.at += event.name[3] == ' ' ? 3 : 4;
    }
    put_literal(line, "\",\"step_time\":");
    put_json_small_number(line, record->step);
    put_literal(line, ",\"gate\":");
    put_json_small_number(line, record->byte2);
    put_literal(line, ",\"velocity\":");
    put_json_small_number(line, record->byte3);
    if (event.tied)
        put_literal(line, ",\"tied\":true");
    else
        put_literal(line, ",\"tied\":false");
    put_literal(line, "}\n");
}

// The fields of an event of any kind but a note; the others have their text alone.
void write_kind_fields(JsonWriter& json, const DecodedEvent& event) {
    const EventRecord* record = event.record;
    switch (event.kind) {
        case EventKind::exclusive:
            json_key(json, "data");
            json_hex(json, event.data, event.data_length);
            break;
        case EventKind::channel:
            json_key(json, "port");
            if (event.port == 0)
                json_null(json);
            else
                json_number(json, event.port);
            json_key(json, "channel");
            if (event.port == 0)
                json_null(json);
            else
                json_number(json, event.port_channel);
            break;
        case EventKind::controller:
            json_number_field(json, "number", record->byte2);
            json_name_field(json, "name", event.name);
            json_number_field(json, "value", record->byte3);
            break;
        case EventKind::pitch_bend:
            json_number_field(json, "value", event.value);
            break;
        case EventKind::key_change:
            json_number_field(json, "key", record->step);
            json_name_field(json, "key_name", key_text(record->step).text);
            break;
        case EventKind::repeat_end:
            json_number_field(json, "count", record->step);
            break;
        case EventKind::measure_end:
            json_number_field(json, "total", event.value);
            break;
        case EventKind::command:
            json_key(json, "name");
            if (*event.name == '\0')
                json_null(json);
            else
                json_name(json, event.name);
            json_key(json, "values");
            json_raw(json, "[");
            json_number(json, record->byte2);
            if (!event.one_value) {
                json_raw(json, ",");
                json_number(json, record->byte3);
            }
            json_raw(json, "]");
            break;
        default:
            break;
    }
}

// The closing quote of "text", the fields of an event of any kind but a
// note, and the object's end; where it stopped.
TextLine write_other_fields(OutStream& out, TextLine line, const DecodedEvent& event) {
    JsonWriter json{out, line};
    json_raw(json, "\"");
    write_kind_fields(json, event);
    json_raw(json, "}\n");
    return json.line;
}

// The event's first listing line from after its separator: rendered by the
// listing's own writer into `room`, up to a comment's first line end, its
// trailing spaces left out.
std::size_t first_line_text(const DecodedEvent& event, char (&room)[event_text_room]) {
    TextLine line = line_in(room, sizeof room, true);
    put_event_text(line, event, {});
    std::size_t length = static_cast<std::size_t>(line.at - room);
    if (event.kind == EventKind::comment) {
        if (const void* lf = std::memchr(room, '\n', length)) length = static_cast<std::size_t>(static_cast<const char*>(lf) - room);
    }
    while (length != 0 && room[length - 1] == ' ') --length;
    return length;
}

}  // namespace

void render_event(JsonEvents& json, const DecodedEvent& event) {
    OutStream& out = json.out;
    char text[event_text_room];
    std::size_t text_length = first_line_text(event, text);
    // A fresh line holds everything up to the inside of "text" when the
    // event is one record.
    constexpr std::size_t head_room =
        std::size("{\"type\":\"event\",\"track\":,\"measure\":,\"step\":,\"tick\":,\"offset\":,\"bytes\":\"") +
        5 * json_number_room;
    static_assert(head_room + 2 * sizeof(EventRecord) + kind_row <= line_room);
    TextLine line = out_line(out);
    put_literal(line, "{\"type\":\"event\",\"track\":");
    put_json_number(line, json.track_number);
    put_literal(line, ",\"measure\":");
    put_json_number(line, event.state.measure_number);
    put_literal(line, ",\"step\":");
    put_json_number(line, event.state.step_number);
    put_literal(line, ",\"tick\":");
    put_json_number(line, event.tick);
    const auto* first = reinterpret_cast<const std::uint8_t*>(event.record);
    put_literal(line, ",\"offset\":");
    if (event.record == nullptr)
        put_literal(line, "null");
    else
        put_json_number(line, record_offset(event.record, event.state.body_start));
    put_literal(line, ",\"bytes\":\"");
    if (event.records == 1) {
        put_hex_pairs(line, first, sizeof(EventRecord));
    } else {
        json_hex_inside(out, line, first, event.records * sizeof(EventRecord));
        json_room(out, line, kind_row);
    }
    auto kind = static_cast<std::size_t>(event.kind);
    require_room(line, kind_row);
    std::memcpy(line.at, kind_texts.text[kind], kind_row);
    line.at += kind_texts.length[kind];
    json_text_inside(out, line, text, text_length);
    if (event.kind == EventKind::note)
        write_note_fields(out, line, event);
    else
        line = write_other_fields(out, line, event);
    out_take(out, line);
}

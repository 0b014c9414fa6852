#include "events/event_object.h"

#include <cstring>
#include <iterator>

#include "events/decoders.h"
#include "events/event_names.h"
#include "platform/json_writer.h"
#include "rcp/note_names.h"
#include "rcp/records.h"

namespace {

enum EventKind : std::uint8_t {
    kind_note,
    kind_command,
    kind_controller,
    kind_pitch_bend,
    kind_channel,
    kind_key_change,
    kind_key_scan,
    kind_repeat_start,
    kind_repeat_end,
    kind_same_measure,
    kind_measure_end,
    kind_comment,
    kind_exclusive,
    kind_end,
    kind_count
};

constexpr const char* kind_names[kind_count] = {
    "note",         "command",    "controller",  "pitch_bend", "channel", "key_change", "key_scan",
    "repeat_start", "repeat_end", "same_measure", "measure_end", "comment", "exclusive", "end",
};

EventKind event_kind(const EventRecord* record) {
    if (record == nullptr || record->code >= code_end) return kind_end;
    if (record->code < 0x80) return kind_note;
    switch (record->code) {
        case code_exclusive: return kind_exclusive;
        case code_key_scan: return kind_key_scan;
        case code_channel: return kind_channel;
        case code_controller: return kind_controller;
        case code_pitch_bend: return kind_pitch_bend;
        case code_key: return kind_key_change;
        case code_comment: return kind_comment;
        case code_repeat_end: return kind_repeat_end;
        case code_repeat_start: return kind_repeat_start;
        case code_same_measure: return kind_same_measure;
        case code_measure_end: return kind_measure_end;
        default: return kind_command;
    }
}

// What stands between the "bytes" string's digits and the inside of the
// "text" string, for each kind: a row that is copied whole, of which
// `length` bytes are kept.
constexpr std::size_t kind_row = 32;

struct KindTexts {
    char text[kind_count][kind_row];
    unsigned char length[kind_count];
};

constexpr KindTexts make_kind_texts() {
    KindTexts made{};
    for (int kind = 0; kind < kind_count; ++kind) {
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

[[gnu::always_inline]] inline void write_note_fields(OutStream& out, TextLine& line, const ListedEvent& event) {
    const EventRecord* record = event.record;
    json_room(out, line, note_fields_room);
    put_literal(line, "\",\"key\":");
    put_json_small_number(line, record->code);
    put_literal(line, ",\"note\":\"");
    // The name as the NOTE column shows it, without its trailing space:
    // blank for a note that does not sound.
    if (record->byte2 != 0 && record->byte3 != 0) {
        const char* name = note_name(record->code, event.key);
        require_room(line, 4);
        std::memcpy(line.at, name, 4);
        line.at += name[3] == ' ' ? 3 : 4;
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

// A command under its name from the table (null for an unnamed code), with
// the values that its line shows.
void write_command_fields(JsonWriter& json, const EventRecord* record) {
    const char* name = event_name(record->code);
    json_key(json, "name");
    if (*name == '\0')
        json_null(json);
    else
        json_name(json, name);
    json_key(json, "values");
    json_raw(json, "[");
    json_number(json, record->byte2);
    if (record->code != code_after_c && record->code != code_program) {
        json_raw(json, ",");
        json_number(json, record->byte3);
    }
    json_raw(json, "]");
}

// Channel byte 0 is off, 1-16 the first port, 17 and up the second.
void write_channel_fields(JsonWriter& json, const EventRecord* record) {
    unsigned channel = record->byte2;
    json_key(json, "port");
    if (channel == 0)
        json_null(json);
    else
        json_number(json, channel <= 16 ? 1 : 2);
    json_key(json, "channel");
    if (channel == 0)
        json_null(json);
    else
        json_number(json, channel <= 16 ? channel : channel - 16);
}

// The fields of an event of any kind but a note; the end has none.
void write_record_fields(JsonWriter& json, const ListedEvent& event, EventKind kind) {
    const EventRecord* record = event.record;
    switch (kind) {
        case kind_exclusive: {
            std::uint8_t data[exclusive_data_size];
            std::size_t length = gather_exclusive_data(record, event.records - 1, data);
            json_key(json, "data");
            json_hex(json, data, length);
            break;
        }
        case kind_channel:
            write_channel_fields(json, record);
            break;
        case kind_controller: {
            const char* name = controller_name(record->byte2);
            json_number_field(json, "number", record->byte2);
            json_name_field(json, "name", *name == '\0' ? "CONTROL" : name);
            json_number_field(json, "value", record->byte3);
            break;
        }
        case kind_pitch_bend:
            json_number_field(json, "value", (static_cast<int>(record->byte3) - 64) * 128 + record->byte2);
            break;
        case kind_key_change:
            json_number_field(json, "key", record->step);
            json_name_field(json, "key_name", key_text(record->step).text);
            break;
        case kind_repeat_end:
            json_number_field(json, "count", record->step);
            break;
        case kind_measure_end:
            json_number_field(json, "total", event.total);
            break;
        case kind_command:
            write_command_fields(json, record);
            break;
        default:  // key_scan, repeat_start, same_measure, comment, end: their text alone
            break;
    }
}

// The closing quote of "text", the fields of an event of any kind but a
// note, and the object's end; where it stopped.
TextLine write_kind_fields(OutStream& out, TextLine line, const ListedEvent& event, EventKind kind) {
    JsonWriter json{out, line};
    json_raw(json, "\"");
    write_record_fields(json, event, kind);
    json_raw(json, "}\n");
    return json.line;
}

}  // namespace

std::string_view event_line_text(std::string_view rendered) {
    // Most lines have their separator in column 11, after the number columns.
    constexpr std::size_t usual = 10;
    std::size_t separator = rendered.size() > usual && (rendered[usual] == ':' || rendered[usual] == ';')
                                ? usual
                                : rendered.find_first_of(":;");
    if (separator == std::string_view::npos) return {};
    std::string_view text = rendered.substr(separator + 1);
    // The line ends at its first LF, and at the CR before it in CR LF.
    std::size_t line_end = text.find('\n');
    if (line_end != std::string_view::npos) {
        if (line_end != 0 && text[line_end - 1] == '\r') --line_end;
        text = text.substr(0, line_end);
    }
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

void write_event_object(OutStream& out, const ListedEvent& event) {
    // A fresh line holds everything up to the inside of "text" when the
    // event is one record.
    constexpr std::size_t head_room =
        std::size("{\"type\":\"event\",\"track\":,\"measure\":,\"step\":,\"tick\":,\"offset\":,\"bytes\":\"") +
        5 * json_number_room;
    static_assert(head_room + 2 * sizeof(EventRecord) + kind_row <= line_room);
    TextLine line = out_line(out);
    put_literal(line, "{\"type\":\"event\",\"track\":");
    put_json_number(line, event.track);
    put_literal(line, ",\"measure\":");
    put_json_number(line, event.measure);
    put_literal(line, ",\"step\":");
    put_json_number(line, event.step);
    put_literal(line, ",\"tick\":");
    put_json_number(line, event.tick);
    const auto* first = reinterpret_cast<const std::uint8_t*>(event.record);
    put_literal(line, ",\"offset\":");
    if (event.record == nullptr)
        put_literal(line, "null");
    else
        put_json_number(line, static_cast<std::uint16_t>(first - event.body_start + track_header_size));
    put_literal(line, ",\"bytes\":\"");
    if (event.records == 1) {
        put_hex_pairs(line, first, sizeof(EventRecord));
    } else {
        json_hex_inside(out, line, first, event.records * sizeof(EventRecord));
        json_room(out, line, kind_row);
    }
    EventKind kind = event_kind(event.record);
    require_room(line, kind_row);
    std::memcpy(line.at, kind_texts.text[kind], kind_row);
    line.at += kind_texts.length[kind];
    json_text_inside(out, line, event.text.data(), event.text.size());
    if (kind == kind_note)
        write_note_fields(out, line, event);
    else
        line = write_kind_fields(out, line, event, kind);
    out_take(out, line);
}

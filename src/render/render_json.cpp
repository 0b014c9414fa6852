#include "render/render_json.h"

#include "output/json_writer.h"
#include "render/render_text.h"
#include "song/note_names.h"

namespace {

// The fields of an event of a kind that render_event writes; the others have their text alone.
void write_kind_fields(JsonWriter& json, const DecodedEvent& event) {
    switch (event.kind) {
        case EventKind::exclusive:
            json_key(json, "data");
            json_hex(json, event.exclusive.data, event.exclusive.data_length);
            break;
        case EventKind::channel:
            json_key(json, "port");
            if (event.channel.port == 0)
                json_null(json);
            else
                json_number(json, event.channel.port);
            json_key(json, "channel");
            if (event.channel.port == 0)
                json_null(json);
            else
                json_number(json, event.channel.port_channel);
            break;
        case EventKind::controller:
            json_number_field(json, "number", event.controller.number);
            json_name_field(json, "name", event.controller.name);
            json_number_field(json, "value", event.controller.value);
            break;
        case EventKind::pitch_bend:
            json_number_field(json, "value", event.pitch_bend.value);
            break;
        case EventKind::key_change:
            json_number_field(json, "key", event.new_key);
            json_name_field(json, "key_name", key_text(event.new_key).text);
            break;
        case EventKind::repeat_end:
            json_number_field(json, "count", event.repeat_count);
            break;
        case EventKind::command:
            json_key(json, "name");
            if (*event.command.name == '\0')
                json_null(json);
            else
                json_name(json, event.command.name);
            json_key(json, "values");
            json_raw(json, "[");
            json_number(json, event.command.values[0]);
            if (event.command.value_count == 2) {
                json_raw(json, ",");
                json_number(json, event.command.values[1]);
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
    json_room(json, 3);
    put_object_end(json.line);
    return json.line;
}

// The event's first listing line from after its separator, as without /D
// and /S, its trailing spaces left out. The program's own texts are ASCII
// that JSON takes as it stands: they are written by the listing's own writer
// straight into the line. Only a comment's first line, from the file, is
// written through the JSON string writer.
void put_event_text_inside(OutStream& out, TextLine& line, const DecodedEvent& event) {
    if (event.kind == EventKind::comment) {
        json_text_inside(out, line, event.text, event.comment.first_line_length);
        return;
    }
    json_room(out, line, event_text_room);
    const char* from = line.at;
    put_event_text(line, event, {});
    while (line.at != from && line.at[-1] == ' ') --line.at;
}

}  // namespace

void render_event(JsonEvents& json, const DecodedEvent& event) {
    OutStream& out = json.out;
    TextLine line = out_line(out);
    put_event_head(line, json, event);
    put_event_text_inside(out, line, event);
    line = write_other_fields(out, line, event);
    out_take(out, line);
}

JsonEvents json_events(OutStream& out, int track_number, const std::uint8_t* body_start) {
    JsonEvents json{out, track_number, body_start};
    TextLine line = line_in(json.head, sizeof json.head);
    put_literal(line, "{\"type\":\"event\",\"track\":");
    put_json_number(line, track_number);
    put_literal(line, ",\"measure\":");
    json.head_length = static_cast<std::size_t>(line.at - json.head);
    return json;
}

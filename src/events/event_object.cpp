#include "events/event_object.h"

#include "events/decoders.h"
#include "events/event_names.h"
#include "platform/json_writer.h"
#include "rcp/note_names.h"
#include "rcp/records.h"

namespace {

const char* event_kind(const EventRecord* record) {
    if (record == nullptr || record->code >= code_end) return "end";
    if (record->code < 0x80) return "note";
    switch (record->code) {
        case code_exclusive: return "exclusive";
        case code_key_scan: return "key_scan";
        case code_channel: return "channel";
        case code_controller: return "controller";
        case code_pitch_bend: return "pitch_bend";
        case code_key: return "key_change";
        case code_comment: return "comment";
        case code_repeat_end: return "repeat_end";
        case code_repeat_start: return "repeat_start";
        case code_same_measure: return "same_measure";
        case code_measure_end: return "measure_end";
        default: return "command";
    }
}

void write_note_fields(OutStream& out, const ListedEvent& event) {
    const EventRecord* record = event.record;
    json_number_field(out, "key", record->code);
    // The name as the NOTE column shows it: blank for a note that does not sound.
    std::string_view name;
    if (record->byte2 != 0 && record->byte3 != 0) name = note_name(record->code, event.key);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    json_key(out, "note");
    json_string(out, name.data(), name.size());
    json_number_field(out, "step_time", record->step);
    json_number_field(out, "gate", record->byte2);
    json_number_field(out, "velocity", record->byte3);
    json_key(out, "tied");
    json_bool(out, event.tied);
}

// A command under its name from the table (null for an unnamed code), with
// the values that its line shows.
void write_command_fields(OutStream& out, const EventRecord* record) {
    const char* name = event_name(record->code);
    json_key(out, "name");
    if (*name == '\0')
        json_null(out);
    else
        json_string(out, name);
    json_key(out, "values");
    json_raw(out, "[");
    json_number(out, record->byte2);
    if (record->code != code_after_c && record->code != code_program) {
        json_raw(out, ",");
        json_number(out, record->byte3);
    }
    json_raw(out, "]");
}

// Channel byte 0 is off, 1-16 the first port, 17 and up the second.
void write_channel_fields(OutStream& out, const EventRecord* record) {
    unsigned channel = record->byte2;
    json_key(out, "port");
    if (channel == 0)
        json_null(out);
    else
        json_number(out, channel <= 16 ? 1 : 2);
    json_key(out, "channel");
    if (channel == 0)
        json_null(out);
    else
        json_number(out, channel <= 16 ? channel : channel - 16);
}

void write_kind_fields(OutStream& out, const ListedEvent& event) {
    const EventRecord* record = event.record;
    if (record == nullptr || record->code >= code_end) return;
    if (record->code < 0x80) {
        write_note_fields(out, event);
        return;
    }
    switch (record->code) {
        case code_exclusive: {
            std::uint8_t data[exclusive_data_size];
            std::size_t length = gather_exclusive_data(record, event.records - 1, data);
            json_key(out, "data");
            json_hex(out, data, length);
            break;
        }
        case code_channel:
            write_channel_fields(out, record);
            break;
        case code_controller: {
            const char* name = controller_name(record->byte2);
            json_number_field(out, "number", record->byte2);
            json_string_field(out, "name", *name == '\0' ? "CONTROL" : name);
            json_number_field(out, "value", record->byte3);
            break;
        }
        case code_pitch_bend:
            json_number_field(out, "value", (static_cast<int>(record->byte3) - 64) * 128 + record->byte2);
            break;
        case code_key:
            json_number_field(out, "key", record->step);
            json_string_field(out, "key_name", key_text(record->step).text);
            break;
        case code_repeat_end:
            json_number_field(out, "count", record->step);
            break;
        case code_measure_end:
            json_number_field(out, "total", event.total);
            break;
        case code_key_scan:
        case code_comment:
        case code_repeat_start:
        case code_same_measure:
            break;
        default:
            write_command_fields(out, record);
            break;
    }
}

}  // namespace

std::string_view event_line_text(std::string_view rendered) {
    std::size_t separator = rendered.find_first_of(":;");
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
    json_begin(out, "event");
    json_number_field(out, "track", event.track);
    json_number_field(out, "measure", event.measure);
    json_number_field(out, "step", event.step);
    json_number_field(out, "tick", event.tick);
    const auto* first = reinterpret_cast<const std::uint8_t*>(event.record);
    json_key(out, "offset");
    if (event.record == nullptr)
        json_null(out);
    else
        json_number(out, static_cast<std::uint16_t>(first - event.body_start + track_header_size));
    json_key(out, "bytes");
    json_hex(out, first, event.records * sizeof(EventRecord));
    json_string_field(out, "kind", event_kind(event.record));
    json_key(out, "text");
    json_string(out, event.text.data(), event.text.size());
    write_kind_fields(out, event);
    json_end(out);
}

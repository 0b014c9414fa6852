#include "events/event_object.h"

#include "events/decoders.h"
#include "events/event_names.h"
#include "platform/json_writer.h"
#include "rcp/note_names.h"
#include "rcp/records.h"

namespace {

std::string_view event_kind(const EventRecord* record) {
    using namespace std::string_view_literals;
    if (record == nullptr || record->code >= code_end) return "end"sv;
    if (record->code < 0x80) return "note"sv;
    switch (record->code) {
        case code_exclusive: return "exclusive"sv;
        case code_key_scan: return "key_scan"sv;
        case code_channel: return "channel"sv;
        case code_controller: return "controller"sv;
        case code_pitch_bend: return "pitch_bend"sv;
        case code_key: return "key_change"sv;
        case code_comment: return "comment"sv;
        case code_repeat_end: return "repeat_end"sv;
        case code_repeat_start: return "repeat_start"sv;
        case code_same_measure: return "same_measure"sv;
        case code_measure_end: return "measure_end"sv;
        default: return "command"sv;
    }
}

void write_note_fields(JsonWriter& json, const ListedEvent& event) {
    const EventRecord* record = event.record;
    json_number_field(json, "key", record->code);
    // The name as the NOTE column shows it: blank for a note that does not sound.
    std::string_view name = "";
    if (record->byte2 != 0 && record->byte3 != 0) name = note_name(record->code, event.key);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    json_key(json, "note");
    json_name(json, name.data(), name.size());
    json_number_field(json, "step_time", record->step);
    json_number_field(json, "gate", record->byte2);
    json_number_field(json, "velocity", record->byte3);
    json_key(json, "tied");
    json_bool(json, event.tied);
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

void write_kind_fields(JsonWriter& json, const ListedEvent& event) {
    const EventRecord* record = event.record;
    if (record == nullptr || record->code >= code_end) return;
    if (record->code < 0x80) {
        write_note_fields(json, event);
        return;
    }
    switch (record->code) {
        case code_exclusive: {
            std::uint8_t data[exclusive_data_size];
            std::size_t length = gather_exclusive_data(record, event.records - 1, data);
            json_key(json, "data");
            json_hex(json, data, length);
            break;
        }
        case code_channel:
            write_channel_fields(json, record);
            break;
        case code_controller: {
            const char* name = controller_name(record->byte2);
            json_number_field(json, "number", record->byte2);
            json_name_field(json, "name", *name == '\0' ? "CONTROL" : name);
            json_number_field(json, "value", record->byte3);
            break;
        }
        case code_pitch_bend:
            json_number_field(json, "value", (static_cast<int>(record->byte3) - 64) * 128 + record->byte2);
            break;
        case code_key:
            json_number_field(json, "key", record->step);
            json_name_field(json, "key_name", key_text(record->step).text);
            break;
        case code_repeat_end:
            json_number_field(json, "count", record->step);
            break;
        case code_measure_end:
            json_number_field(json, "total", event.total);
            break;
        case code_key_scan:
        case code_comment:
        case code_repeat_start:
        case code_same_measure:
            break;
        default:
            write_command_fields(json, record);
            break;
    }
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
    JsonWriter json = json_begin(out, "event");
    json_number_field(json, "track", event.track);
    json_number_field(json, "measure", event.measure);
    json_number_field(json, "step", event.step);
    json_number_field(json, "tick", event.tick);
    const auto* first = reinterpret_cast<const std::uint8_t*>(event.record);
    json_key(json, "offset");
    if (event.record == nullptr)
        json_null(json);
    else
        json_number(json, static_cast<std::uint16_t>(first - event.body_start + track_header_size));
    json_key(json, "bytes");
    json_hex(json, first, event.records * sizeof(EventRecord));
    std::string_view kind = event_kind(event.record);
    json_key(json, "kind");
    json_name(json, kind.data(), kind.size());
    json_key(json, "text");
    json_string(json, event.text.data(), event.text.size());
    write_kind_fields(json, event);
    json_end(json);
}

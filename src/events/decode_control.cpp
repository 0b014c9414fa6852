#include <cstring>

#include "driver/options.h"
#include "events/decoders.h"
#include "platform/format_text.h"
#include "platform/output.h"
#include "rcp/note_names.h"
#include "track/line_layout.h"

namespace {

// "%-8s%s%4i%4i" into line_buffer: a name, the step text and two values.
void format_two_value_line(const char* name, const StepText& step, unsigned first,
                           unsigned second) {
    char* at = line_buffer;
    std::size_t length = std::strlen(name);
    std::memcpy(at, name, length);
    at += length;
    for (; length < 8; ++length) *at++ = ' ';
    std::memcpy(at, step.text, 3);
    at = put_decimal(at + 3, static_cast<int>(first), 4);
    at = put_decimal(at, static_cast<int>(second), 4);
    *at = '\0';
}

// Key, repeat end and repeat start carry no step time in byte 1.
void after_timeless_line() {
    listing_state.show_step = false;
    listing_state.show_measure = false;
}

void write_channel_line(const EventRecord* record, const StepText& step) {
    unsigned v = record->byte2;
    write_line_prefix(false);
    out_format(listing_out, "MIDI CH.%s ", step.text);
    if (v == 0)
        out_text(listing_out, "OFF");
    else if (options.smpu_notation)
        out_format(listing_out, "%3i", static_cast<int>(v));
    else if (v <= 16)
        out_format(listing_out, "%c%2i", 'M', static_cast<int>(v));
    else
        out_format(listing_out, "%c%2i", 'R', static_cast<int>(v - 16));
    write_spaces(4);
    write_line_end(false, record);
    listing_state.current_channel = v == 0 ? 255 : static_cast<std::uint16_t>(v - 1);
    after_event_line(record->step);
}

void write_pitch_bend_line(const EventRecord* record, const StepText& step) {
    int value = (static_cast<int>(record->byte3) - 64) * 128 + record->byte2;
    // "PITCH   %s%4c%4i": the sign stands right-aligned in four columns.
    char* at = line_buffer;
    std::memcpy(at, "PITCH   ", 8);
    std::memcpy(at + 8, step.text, 3);
    std::memcpy(at + 11, "   ", 3);
    at[14] = value < 0 ? '-' : ' ';
    at = put_decimal(at + 15, value < 0 ? -value : value, 4);
    *at = '\0';
    write_event_line(record);
    after_event_line(record->step);
}

}  // namespace

void decode_control(const EventRecord* record) {
    StepText step = step_text(record->step);
    switch (record->code) {
        case code_key_scan:
            format_line("KeyScan %s%4i    ", step.text, static_cast<int>(record->byte2));
            write_event_line(record);
            after_event_line(record->step);
            break;
        case code_channel:
            write_channel_line(record, step);
            break;
        case code_controller:
            write_controller_line(record);
            break;
        case code_pitch_bend:
            write_pitch_bend_line(record, step);
            break;
        case code_key: {
            const char* name = key_name(record->step);
            format_line("Music Key %c%c %s ", name[0], name[1], key_mode_name(record->step));
            write_event_line(record);
            listing_state.current_key = record->step;
            after_timeless_line();
            break;
        }
        case code_repeat_end:
            format_line("      ]%4i%8c", static_cast<int>(record->step), ' ');
            write_event_line(record);
            after_timeless_line();
            break;
        case code_repeat_start:
            format_line("      [%12c", ' ');
            write_event_line(record);
            after_timeless_line();
            break;
        default:
            write_named_event_line(record);
            break;
    }
}

void write_controller_line(const EventRecord* record) {
    StepText step = step_text(record->step);
    const char* name = controller_name(record->byte2);
    if (*name == '\0') name = "CONTROL";
    format_two_value_line(name, step, record->byte2, record->byte3);
    write_event_line(record);
    after_event_line(record->step);
}

void write_named_event_line(const EventRecord* record) {
    StepText step = step_text(record->step);
    const char* name = event_name(record->code);
    if (record->code == code_after_c || record->code == code_program)
        format_line("%-8s%s%4i    ", name, step.text, static_cast<int>(record->byte2));
    else if (*name != '\0')
        format_two_value_line(name, step, record->byte2, record->byte3);
    else
        format_line("?? %3.2XH %s%4i%4i", static_cast<unsigned>(record->code), step.text,
                    static_cast<int>(record->byte2), static_cast<int>(record->byte3));
    write_event_line(record);
    after_event_line(record->step);
}

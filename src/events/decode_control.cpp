#include <cstring>

#include "events/decoders.h"
#include "events/event_names.h"
#include "platform/format_text.h"
#include "rcp/note_names.h"

namespace {

// A name of the tables, at most 8 bytes, as "%-8s".
char* put_event_name(char* at, const char* name) {
    std::size_t length = std::strlen(name);
    std::memcpy(at, name, length);
    at += length;
    for (; length < 8; ++length) *at++ = ' ';
    return at;
}

// The line "%-8s%s%4i%4i": a name, the step text and two values.
void write_two_value_line(TrackListing& listing, const EventRecord* record, const char* name,
                          const StepText& step, unsigned first, unsigned second) {
    char* at = put_event_name(begin_event_line(listing), name);
    std::memcpy(at, step.text, 3);
    at = put_decimal(at + 3, static_cast<int>(first), 4);
    at = put_decimal(at, static_cast<int>(second), 4);
    end_event_line(listing, at, record);
}

// The line "%-8s%s%4i    ": a name, the step text and one value.
void write_one_value_line(TrackListing& listing, const EventRecord* record, const char* name,
                          const StepText& step, unsigned value) {
    char* at = put_event_name(begin_event_line(listing), name);
    std::memcpy(at, step.text, 3);
    at = put_decimal(at + 3, static_cast<int>(value), 4);
    std::memcpy(at, "    ", 4);
    end_event_line(listing, at + 4, record);
}

// The channel byte as the channel line shows it: 0 is off; the S-MPU
// notation numbers 1-32 plainly, the other one splits them into M and R.
void format_channel_line(TrackListing& listing, const StepText& step, unsigned channel) {
    if (channel == 0)
        format_line(listing, "MIDI CH.%s OFF    ", step.text);
    else if (listing.options.smpu_notation)
        format_line(listing, "MIDI CH.%s %3i    ", step.text, static_cast<int>(channel));
    else if (channel <= 16)
        format_line(listing, "MIDI CH.%s %c%2i    ", step.text, 'M', static_cast<int>(channel));
    else
        format_line(listing, "MIDI CH.%s %c%2i    ", step.text, 'R', static_cast<int>(channel - 16));
}

void write_pitch_bend_line(TrackListing& listing, const EventRecord* record, const StepText& step) {
    int value = (static_cast<int>(record->byte3) - 64) * 128 + record->byte2;
    // "PITCH   %s%4c%4i": the sign stands right-aligned in four columns.
    char* at = begin_event_line(listing);
    std::memcpy(at, "PITCH   ", 8);
    std::memcpy(at + 8, step.text, 3);
    std::memcpy(at + 11, "   ", 3);
    at[14] = value < 0 ? '-' : ' ';
    at = put_decimal(at + 15, value < 0 ? -value : value, 4);
    end_event_line(listing, at, record);
}

void write_named_event_line(TrackListing& listing, const EventRecord* record, const StepText& step) {
    const char* name = event_name(record->code);
    if (record->code == code_controller) {
        name = controller_name(record->byte2);
        if (*name == '\0') name = "CONTROL";
        write_two_value_line(listing, record, name, step, record->byte2, record->byte3);
    } else if (record->code == code_after_c || record->code == code_program) {
        write_one_value_line(listing, record, name, step, record->byte2);
    } else if (*name != '\0') {
        write_two_value_line(listing, record, name, step, record->byte2, record->byte3);
    } else {
        format_line(listing, "?? %3.2XH %s%4i%4i", static_cast<unsigned>(record->code), step.text,
                    static_cast<int>(record->byte2), static_cast<int>(record->byte3));
        write_event_line(listing, record);
    }
}

}  // namespace

void decode_control(TrackListing& listing, const EventRecord* record) {
    StepText step = step_text(record->step);
    // Key, repeat end and repeat start carry no step time in byte 1: the
    // line after them shows neither number column.
    bool timeless = false;
    switch (record->code) {
        case code_key_scan:
            write_one_value_line(listing, record, "KeyScan", step, record->byte2);
            break;
        case code_channel:
            format_channel_line(listing, step, record->byte2);
            write_event_line(listing, record);
            break;
        case code_pitch_bend:
            write_pitch_bend_line(listing, record, step);
            break;
        case code_key: {
            const char* name = key_name(record->step);
            format_line(listing, "Music Key %c%c %s ", name[0], name[1], key_mode_name(record->step));
            write_event_line(listing, record);
            listing.state.current_key = record->step;
            timeless = true;
            break;
        }
        case code_repeat_end:
            format_line(listing, "      ]%4i%8c", static_cast<int>(record->step), ' ');
            write_event_line(listing, record);
            timeless = true;
            break;
        case code_repeat_start:
            format_line(listing, "      [%12c", ' ');
            write_event_line(listing, record);
            timeless = true;
            break;
        default:
            write_named_event_line(listing, record, step);
            break;
    }
    if (timeless) {
        listing.state.show_step = false;
        listing.state.show_measure = false;
    } else {
        after_event_line(listing, record->step);
    }
}

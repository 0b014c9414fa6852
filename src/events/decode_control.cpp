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
// "MIDI CH.%s OFF    ", "MIDI CH.%s %3i    " or "MIDI CH.%s %c%2i    ".
void write_channel_line(TrackListing& listing, const EventRecord* record, const StepText& step) {
    unsigned channel = record->byte2;
    char* at = begin_event_line(listing);
    std::memcpy(at, "MIDI CH.", 8);
    std::memcpy(at + 8, step.text, 3);
    at[11] = ' ';
    at += 12;
    if (channel == 0) {
        std::memcpy(at, "OFF", 3);
        at += 3;
    } else if (listing.options.smpu_notation) {
        at = put_decimal(at, static_cast<int>(channel), 3);
    } else {
        *at++ = channel <= 16 ? 'M' : 'R';
        at = put_decimal(at, static_cast<int>(channel <= 16 ? channel : channel - 16), 2);
    }
    std::memcpy(at, "    ", 4);
    end_event_line(listing, at + 4, record);
}

// "Music Key %c%c %s ": the key's two letters and its mode.
void write_key_line(TrackListing& listing, const EventRecord* record) {
    const char* name = key_name(record->step);
    const char* mode = key_mode_name(record->step);
    char* at = begin_event_line(listing);
    std::memcpy(at, "Music Key ", 10);
    at[10] = name[0];
    at[11] = name[1];
    at[12] = ' ';
    std::size_t length = std::strlen(mode);
    std::memcpy(at + 13, mode, length);
    at += 13 + length;
    *at++ = ' ';
    end_event_line(listing, at, record);
}

// "      ]%4i%8c" with a space, or "      [%12c" with a space.
void write_repeat_line(TrackListing& listing, const EventRecord* record) {
    char* at = begin_event_line(listing);
    if (record->code == code_repeat_end) {
        std::memcpy(at, "      ]", 7);
        at = put_decimal(at + 7, static_cast<int>(record->step), 4);
        std::memcpy(at, "        ", 8);
        at += 8;
    } else {
        std::memcpy(at, "      [            ", 19);
        at += 19;
    }
    end_event_line(listing, at, record);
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
        // "?? %3.2XH %s%4i%4i"
        char* at = begin_event_line(listing);
        std::memcpy(at, "?? ", 3);
        at = put_hex_byte(at + 3, record->code, 3);
        std::memcpy(at, "H ", 2);
        std::memcpy(at + 2, step.text, 3);
        at = put_decimal(at + 5, static_cast<int>(record->byte2), 4);
        at = put_decimal(at, static_cast<int>(record->byte3), 4);
        end_event_line(listing, at, record);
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
            write_channel_line(listing, record, step);
            break;
        case code_pitch_bend:
            write_pitch_bend_line(listing, record, step);
            break;
        case code_key:
            write_key_line(listing, record);
            listing.state.current_key = record->step;
            timeless = true;
            break;
        case code_repeat_end:
        case code_repeat_start:
            write_repeat_line(listing, record);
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

#include <cstring>

#include "events/decoders.h"
#include "events/event_names.h"
#include "platform/format_text.h"
#include "rcp/note_names.h"

namespace {

// A name of the tables, at most 8 bytes, as "%-8s".
void put_event_name(TextLine& line, const char* name) {
    std::size_t length = std::strlen(name);
    put_bytes(line, name, length);
    put_spaces(line, 8 - static_cast<int>(length));
}

// The line "%-8s%s%4i%4i": a name, the step text and two values.
void write_two_value_line(TrackListing& listing, const EventRecord* record, const char* name,
                          const StepText& step, unsigned first, unsigned second) {
    TextLine line = begin_event_line(listing);
    put_event_name(line, name);
    put_bytes(line, step.text, 3);
    put_decimal(line, static_cast<int>(first), 4);
    put_decimal(line, static_cast<int>(second), 4);
    end_event_line(listing, line, record);
}

// The line "%-8s%s%4i    ": a name, the step text and one value.
void write_one_value_line(TrackListing& listing, const EventRecord* record, const char* name,
                          const StepText& step, unsigned value) {
    TextLine line = begin_event_line(listing);
    put_event_name(line, name);
    put_bytes(line, step.text, 3);
    put_decimal(line, static_cast<int>(value), 4);
    put_literal(line, "    ");
    end_event_line(listing, line, record);
}

// The channel byte as the channel line shows it: 0 is off; the S-MPU
// notation numbers 1-32 plainly, the other one splits them into M and R.
// "MIDI CH.%s OFF    ", "MIDI CH.%s %3i    " or "MIDI CH.%s %c%2i    ".
void write_channel_line(TrackListing& listing, const EventRecord* record, const StepText& step) {
    unsigned channel = record->byte2;
    TextLine line = begin_event_line(listing);
    put_literal(line, "MIDI CH.");
    put_bytes(line, step.text, 3);
    put_char(line, ' ');
    if (channel == 0) {
        put_literal(line, "OFF");
    } else if (listing.options.smpu_notation) {
        put_decimal(line, static_cast<int>(channel), 3);
    } else {
        put_char(line, channel <= 16 ? 'M' : 'R');
        put_decimal(line, static_cast<int>(channel <= 16 ? channel : channel - 16), 2);
    }
    put_literal(line, "    ");
    end_event_line(listing, line, record);
}

// "Music Key %c%c %s ": the key's two letters and its mode.
void write_key_line(TrackListing& listing, const EventRecord* record) {
    TextLine line = begin_event_line(listing);
    put_literal(line, "Music Key ");
    put_bytes(line, key_name(record->step), 2);
    put_char(line, ' ');
    const char* mode = key_mode_name(record->step);
    put_bytes(line, mode, std::strlen(mode));
    put_char(line, ' ');
    end_event_line(listing, line, record);
}

// "      ]%4i%8c" with a space, or "      [%12c" with a space.
void write_repeat_line(TrackListing& listing, const EventRecord* record) {
    TextLine line = begin_event_line(listing);
    if (record->code == code_repeat_end) {
        put_literal(line, "      ]");
        put_decimal(line, static_cast<int>(record->step), 4);
        put_literal(line, "        ");
    } else {
        put_literal(line, "      [            ");
    }
    end_event_line(listing, line, record);
}

void write_pitch_bend_line(TrackListing& listing, const EventRecord* record, const StepText& step) {
    int value = (static_cast<int>(record->byte3) - 64) * 128 + record->byte2;
    // "PITCH   %s%4c%4i": the sign stands right-aligned in four columns.
    TextLine line = begin_event_line(listing);
    put_literal(line, "PITCH   ");
    put_bytes(line, step.text, 3);
    put_literal(line, "   ");
    put_char(line, value < 0 ? '-' : ' ');
    put_decimal(line, value < 0 ? -value : value, 4);
    end_event_line(listing, line, record);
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
        TextLine line = begin_event_line(listing);
        put_literal(line, "?? ");
        put_hex_byte(line, record->code, 3);
        put_literal(line, "H ");
        put_bytes(line, step.text, 3);
        put_decimal(line, static_cast<int>(record->byte2), 4);
        put_decimal(line, static_cast<int>(record->byte3), 4);
        end_event_line(listing, line, record);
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

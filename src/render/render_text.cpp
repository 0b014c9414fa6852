#include "render/render_text.h"

#include "song/note_names.h"
#include "song/records.h"

namespace {

// The lines after an event's first one begin with this many spaces.
constexpr int continuation_indent = 30;

// "%s%4i%4i" or "%s%4i    ": the step text and the one or two values the event shows.
void put_step_and_values(TextLine& line, std::uint8_t step, const std::uint8_t (&values)[2], bool one_value) {
    put_bytes(line, step_text(step).text, 3);
    put_decimal(line, values[0], 4);
    if (one_value)
        put_literal(line, "    ");
    else
        put_decimal(line, values[1], 4);
}

// "MIDI CH.%s OFF    ", "MIDI CH.%s %3i    " or "MIDI CH.%s %c%2i    ":
// the S-MPU notation numbers the channels plainly, the other one by port.
void put_channel_text(TextLine& line, const DecodedEvent& event, bool smpu_notation) {
    put_literal(line, "MIDI CH.");
    put_bytes(line, step_text(event.channel.step).text, 3);
    put_char(line, ' ');
    if (event.channel.port == 0) {
        put_literal(line, "OFF");
    } else if (smpu_notation) {
        put_decimal(line, event.channel.number, 3);
    } else {
        put_char(line, event.channel.port == 1 ? 'M' : 'R');
        put_decimal(line, event.channel.port_channel, 2);
    }
    put_literal(line, "    ");
}

// Under /D: one line of 30 spaces and the raw bytes per continuation record.
void write_continuation_lines(TrackListing& listing, const DecodedEvent& event) {
    Columns columns = event.columns;
    columns.show_measure = false;
    for (std::size_t i = 1; i < event.records; ++i)
        end_event_line(listing, begin_indented_line(listing, continuation_indent), columns, event.record + i);
}

// The first line of an event, whose line end carries the record under /D;
// a comment's is marked by ";" and has no space before its line end.
void write_first_line(TrackListing& listing, const DecodedEvent& event, bool comment) {
    TextLine line = out_line(listing.out);
    put_columns(line, event.columns, comment ? ';' : ':');
    put_event_text(line, event, {listing.switches.smpu_notation, !listing.switches.hex_column, listing.out.guard});
    if (comment)
        end_comment_line(listing, line, event.columns, event.record);
    else
        end_event_line(listing, line, event.columns, event.record);
}

// Without /D the dump's first row ends the first line, each further row is
// a line of its own after 30 spaces; no space or byte column ends them.
void write_dumped_exclusive(TrackListing& listing, const DecodedEvent& event) {
    TextLine line = out_line(listing.out);
    put_columns(line, event.columns, ':');
    put_event_text(line, event, {listing.switches.smpu_notation, true, listing.out.guard});
    end_plain_line(listing, line);
    for (std::size_t at = dump_row_cells; at < event.exclusive.data_length;) {
        line = begin_indented_line(listing, continuation_indent);
        put_dump_row(line, event.exclusive.data, at);
        end_plain_line(listing, line);
    }
}

}  // namespace

bool put_dump_row(TextLine& line, const std::uint8_t* data, std::size_t& at) {
    put_literal(line, "  ");
    for (std::size_t cell = 0; cell < dump_row_cells; ++cell) {
        if (cell != 0) put_char(line, ' ');
        std::uint8_t byte = data[at++];
        if (const char* marker = exclusive_marker_name(byte))
            put_bytes(line, marker, 2);
        else
            put_hex_byte(line, byte, 2);
        if (byte == code_continuation) {
            put_spaces(line, static_cast<int>(3 * (dump_row_cells - 1 - cell)));
            return true;
        }
    }
    return false;
}

char* put_other_event_text(TextLine line, const DecodedEvent& event, TextStyle style) {
    switch (event.kind) {
        case EventKind::note:
            put_note_text(line, event);
            break;
        case EventKind::command:
        case EventKind::key_scan:
            if (*event.command.name == '\0') {
                // "?? %3.2XH %s%4i%4i"
                put_literal(line, "?? ");
                put_hex_byte(line, event.command.code, 3);
                put_literal(line, "H ");
            } else {
                put_event_name(line, event.command.name);
            }
            put_step_and_values(line, event.command.step, event.command.values, event.command.value_count == 1);
            break;
        case EventKind::controller:
            put_event_name(line, event.controller.name);
            put_step_and_values(line, event.controller.step, {event.controller.number, event.controller.value}, false);
            break;
        case EventKind::pitch_bend:
            // "PITCH   %s%4c%4i": the sign stands right-aligned in four columns.
            put_literal(line, "PITCH   ");
            put_bytes(line, step_text(event.pitch_bend.step).text, 3);
            put_literal(line, "   ");
            put_char(line, event.pitch_bend.value < 0 ? '-' : ' ');
            put_decimal(line, event.pitch_bend.value < 0 ? -event.pitch_bend.value : event.pitch_bend.value, 4);
            break;
        case EventKind::channel:
            put_channel_text(line, event, style.smpu_notation);
            break;
        case EventKind::key_change:
            // "Music Key %c%c %s ": the key's two letters and its mode.
            put_literal(line, "Music Key ");
            put_bytes(line, key_name(event.new_key), 2);
            put_char(line, ' ');
            put_bytes(line, key_mode_name(event.new_key), std::strlen(key_mode_name(event.new_key)));
            put_char(line, ' ');
            break;
        case EventKind::repeat_end:
            // "      ]%4i%8c" with a space
            put_literal(line, "      ]");
            put_decimal(line, event.repeat_count, 4);
            put_literal(line, "        ");
            break;
        case EventKind::repeat_start:
            // "      [%12c" with a space
            put_literal(line, "      [            ");
            break;
        case EventKind::same_measure:
        case EventKind::measure_end:
            put_measure_close_text(line, event);
            break;
        case EventKind::comment:
            // "%-20s" of the cleaned text.
            put_outside_text(line, style.guard, event.text, event.comment.length);
            put_spaces(line, 20 - static_cast<int>(event.comment.length));
            break;
        case EventKind::exclusive: {
            // "Tr.Excl %s%4i%4i", and the dump's first row.
            put_literal(line, "Tr.Excl ");
            put_step_and_values(line, event.exclusive.step, event.exclusive.values, false);
            std::size_t at = 0;
            if (style.dump_row) put_dump_row(line, event.exclusive.data, at);
            break;
        }
        case EventKind::end:
            put_literal(line, "***  Truck End  ***");
            break;
    }
    return line.at;
}

[[gnu::flatten]] void render_event(TrackListing& listing, const DecodedEvent& event) {
    switch (event.kind) {
        case EventKind::comment:
            write_first_line(listing, event, true);
            if (listing.switches.hex_column) write_continuation_lines(listing, event);
            break;
        case EventKind::exclusive:
            if (!listing.switches.hex_column) {
                write_dumped_exclusive(listing, event);
                break;
            }
            write_first_line(listing, event, false);
            write_continuation_lines(listing, event);
            break;
        case EventKind::end: {
            // Both number columns stay blank.
            TextLine line = begin_indented_line(listing, 10);
            put_char(line, ';');
            put_event_text(line, event, {});
            if (event.record != nullptr) {
                end_event_line(listing, line, event.columns, event.record);
            } else {
                // No end record to show: the line carries no byte column, with or without /D.
                put_char(line, ' ');
                end_plain_line(listing, line);
            }
            break;
        }
        default:
            write_first_line(listing, event, false);
            break;
    }
}

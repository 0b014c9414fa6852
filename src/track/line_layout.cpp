/*
 * Writes listing lines as number columns, a text and an optional hex dump of the record, all
 * steered by the shared listing_state. An event's text is first formatted into line_buffer, which
 * write_event_line then sets between prefix and line end. after_event_line decides which numbers
 * the following line shows, so it must run only once the current line is written.
 */
#include "track/line_layout.h"

#include <cstdarg>
#include <cstring>

#include "driver/options.h"
#include "platform/format_text.h"
#include "platform/output.h"
#include "track/measure_table.h"

ListingState listing_state;
char line_buffer[line_buffer_size];

void format_line(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    format_text_v(line_buffer, sizeof line_buffer, format, arguments);
    va_end(arguments);
}

namespace {

// A hidden number leaves four blanks, so the columns after it stay aligned.
void write_measure_column() {
    if (listing_state.show_measure)
        out_format(listing_out, "%4i", listing_state.measure_number);
    else
        out_write(listing_out, "    ", 4);
}

}  // namespace

void write_line_prefix(bool comment) {
    write_measure_column();
    if (listing_state.show_step)
        out_format(listing_out, "%5i ", listing_state.step_number);
    else
        out_write(listing_out, "      ", 6);
    out_write(listing_out, comment ? ";" : ":", 1);
}

void write_line_end(bool comment, const EventRecord* record) {
    // Without the hex column `record` is never read.
    if (!options.hex_column) {
        out_text(listing_out, comment ? "\n" : " \n");
        return;
    }
    if (!comment) out_write(listing_out, " ", 1);
    out_format(listing_out, "%4.2X%3.2X%3.2X%3.2X", static_cast<unsigned>(record->code),
               static_cast<unsigned>(record->step), static_cast<unsigned>(record->byte2),
               static_cast<unsigned>(record->byte3));
    // The offset appears only beside a shown measure number. It is kept to 16 bits: a record 8
    // bytes into the body gives 8 + 44 = 52, shown as 0034.
    if (listing_state.show_measure) {
        auto position = reinterpret_cast<const std::uint8_t*>(record);
        auto offset = static_cast<std::uint16_t>(position - listing_state.body_start + 44);
        out_format(listing_out, "%8.4X", static_cast<unsigned>(offset));
    }
    out_write(listing_out, " \n", 2);
}

void write_event_line(const EventRecord* record) {
    write_line_prefix(false);
    out_write(listing_out, line_buffer, strnlen(line_buffer, sizeof line_buffer));
    write_line_end(false, record);
}

// A zero step leaves step_number as it is and blanks it on the next line, whose event falls on the
// same step.
void after_event_line(std::uint16_t step) {
    listing_state.show_measure = false;
    if (step != 0) {
        listing_state.show_step = true;
        ++listing_state.step_number;
    } else {
        listing_state.show_step = false;
    }
}

void write_newline() { out_write(listing_out, "\n", 1); }

void write_dashes(std::int16_t count) { out_repeat(listing_out, '-', count); }

void write_spaces(std::int16_t count) { out_repeat(listing_out, ' ', count); }

void write_measure_end_line(const EventRecord* record) {
    write_measure_column();
    // Measures count from 1, table entries from 0; a measure outside the table shows a total of 0.
    int entry = listing_state.measure_number - 1;
    unsigned total = entry >= 0 && entry < measure_table.count ? measure_table.entries[entry] : 0;
    out_format(listing_out, "      :------%5u -------", total);
    write_line_end(false, record);
}

void write_same_measure_line(const EventRecord* record) {
    // The low two bits of byte2 extend step upwards: byte2 1 and step 4 give 256 + 4 + 1 = 261.
    unsigned value = ((record->byte2 & 0x03u) << 8 | record->step) + 1;
    format_line("========%3u =======", value);
    write_event_line(record);
}

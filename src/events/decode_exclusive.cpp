#include <cstring>

#include "events/continuation_chain.h"
#include "events/decoders.h"
#include "events/event_names.h"
#include "platform/format_text.h"
#include "rcp/records.h"

namespace {

constexpr std::size_t cells_per_row = 16;
// One row of the dump: two spaces, then up to 16 cells three columns apart,
// each a marker's two letters or "%2.2X" of the byte, up to and with the
// first 0xF7, and spaces to the row's full width. True when the row ended
// the data.
bool put_dump_row(TextLine& line, const std::uint8_t (&data)[exclusive_data_size], std::size_t& at) {
    put_literal(line, "  ");
    for (std::size_t cell = 0; cell < cells_per_row; ++cell) {
        if (cell != 0) put_char(line, ' ');
        std::uint8_t byte = data[at++];
        if (const char* marker = exclusive_marker_name(byte))
            put_bytes(line, marker, 2);
        else
            put_hex_byte(line, byte, 2);
        if (byte == code_continuation) {
            put_spaces(line, static_cast<int>(3 * (cells_per_row - 1 - cell)));
            return true;
        }
    }
    return false;
}

// The dump without /D: its first row ends the event's first line, each
// further row is a line of its own after 30 spaces.
void write_dump(TrackListing& listing, TextLine line, const std::uint8_t (&data)[exclusive_data_size]) {
    std::size_t at = 0;
    for (;;) {
        bool ended = put_dump_row(line, data, at);
        end_plain_line(listing, line);
        if (ended) return;
        line = begin_indented_line(listing, continuation_indent);
    }
}

}  // namespace

std::size_t gather_exclusive_data(const EventRecord* record, std::size_t chain,
                                  std::uint8_t (&data)[exclusive_data_size]) {
    std::memset(data, code_continuation, sizeof data);
    std::size_t used = 0;
    for (std::size_t i = 1; i <= chain; ++i) {
        for (std::uint8_t byte : {record[i].byte2, record[i].byte3}) {
            if (byte == code_continuation || used == sizeof data - 1) return used + 1;
            data[used++] = byte;
        }
    }
    return used + 1;
}

std::size_t decode_exclusive(TrackListing& listing, const EventRecord* record, const EventRecord* end) {
    StepText step = step_text(record->step);
    // "Tr.Excl %s%4i%4i"
    TextLine line = begin_event_line(listing);
    put_literal(line, "Tr.Excl ");
    put_bytes(line, step.text, 3);
    put_decimal(line, static_cast<int>(record->byte2), 4);
    put_decimal(line, static_cast<int>(record->byte3), 4);
    std::size_t chain = chain_length(record, end);
    if (listing.options.hex_column) {
        end_event_line(listing, line, record);
        write_continuation_lines(listing, record, chain);
    } else {
        std::uint8_t data[exclusive_data_size];
        gather_exclusive_data(record, chain, data);
        write_dump(listing, line, data);
    }
    return sizeof(EventRecord) * (1 + chain);
}

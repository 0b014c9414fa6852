#include <cstring>

#include "events/continuation_chain.h"
#include "events/decoders.h"
#include "events/event_names.h"
#include "platform/format_text.h"
#include "rcp/records.h"

namespace {

constexpr std::size_t cells_per_row = 16;
constexpr std::size_t row_width = 2 + 3 * cells_per_row - 1;
// 319 message bytes at most, and the 0xF7 that always follows them.
constexpr std::size_t exclusive_data_size = 320;

// Gathers the message bytes of the chain after a fill of 0xF7, so that the
// data always ends with one.
void gather_exclusive_data(const EventRecord* record, std::size_t chain,
                           std::uint8_t (&data)[exclusive_data_size]) {
    std::memset(data, code_continuation, sizeof data);
    std::size_t used = 0;
    for (std::size_t i = 1; i <= chain; ++i) {
        for (std::uint8_t byte : {record[i].byte2, record[i].byte3}) {
            if (byte == code_continuation || used == sizeof data - 1) return;
            data[used++] = byte;
        }
    }
}

void write_dump(OutStream& out, const std::uint8_t (&data)[exclusive_data_size]) {
    std::size_t at = 0;
    for (;;) {
        char row[row_width];
        std::memset(row, ' ', sizeof row);
        bool ended = false;
        for (std::size_t cell = 0; cell < cells_per_row && !ended; ++cell) {
            std::uint8_t byte = data[at++];
            char* place = row + 2 + 3 * cell;
            if (const char* marker = exclusive_marker_name(byte)) {
                place[0] = marker[0];
                place[1] = marker[1];
            } else {
                put_hex_byte(place, byte, 2);
            }
            ended = byte == code_continuation;
        }
        out_write(out, row, sizeof row);
        write_newline(out);
        if (ended) return;
        write_spaces(out, 30);
    }
}

}  // namespace

std::size_t decode_exclusive(TrackListing& listing, const EventRecord* record, const EventRecord* end) {
    StepText step = step_text(record->step);
    format_line(listing, "Tr.Excl %s%4i%4i", step.text, static_cast<int>(record->byte2),
                static_cast<int>(record->byte3));
    write_line_prefix(listing, false);
    out_write(listing.out, listing.line_buffer, strnlen(listing.line_buffer, line_buffer_size));
    std::size_t chain = chain_length(record, end);
    if (listing.options.hex_column) {
        write_line_end(listing, false, record);
        write_continuation_lines(listing, record, chain);
    } else {
        std::uint8_t data[exclusive_data_size];
        gather_exclusive_data(record, chain, data);
        write_dump(listing.out, data);
    }
    return sizeof(EventRecord) * (1 + chain);
}

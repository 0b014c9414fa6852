#include <cstring>

#include "driver/options.h"
#include "events/decoders.h"
#include "platform/format_text.h"
#include "platform/output.h"
#include "rcp/records.h"
#include "track/line_layout.h"

namespace {

constexpr std::size_t cells_per_row = 16;
constexpr std::size_t row_width = 2 + 3 * cells_per_row - 1;

// Gathers the message bytes of the chain into line_buffer, after a fill of
// 0xF7 so that the data always ends with one. At most 319 bytes are kept.
void gather_exclusive_data(const EventRecord* record, std::size_t chain) {
    std::memset(line_buffer, code_continuation, line_buffer_size);
    std::size_t used = 0;
    for (std::size_t i = 1; i <= chain; ++i) {
        for (std::uint8_t byte : {record[i].byte2, record[i].byte3}) {
            if (byte == code_continuation || used == line_buffer_size - 1) return;
            line_buffer[used++] = static_cast<char>(byte);
        }
    }
}

void write_dump() {
    std::size_t at = 0;
    for (;;) {
        char row[row_width];
        std::memset(row, ' ', sizeof row);
        bool ended = false;
        for (std::size_t cell = 0; cell < cells_per_row && !ended; ++cell) {
            auto byte = static_cast<std::uint8_t>(line_buffer[at++]);
            char* place = row + 2 + 3 * cell;
            if (const char* marker = exclusive_marker_name(byte)) {
                place[0] = marker[0];
                place[1] = marker[1];
            } else {
                put_hex_byte(place, byte, 2);
            }
            ended = byte == code_continuation;
        }
        out_write(listing_out, row, sizeof row);
        write_newline();
        if (ended) return;
        write_spaces(30);
    }
}

}  // namespace

std::size_t decode_exclusive(const EventRecord* record, const EventRecord* end) {
    StepText step = step_text(record->step);
    format_line("Tr.Excl %s%4i%4i", step.text, static_cast<int>(record->byte2),
                static_cast<int>(record->byte3));
    write_line_prefix(false);
    out_write(listing_out, line_buffer, strnlen(line_buffer, line_buffer_size));
    std::size_t chain = chain_length(record, end);
    if (options.hex_column) {
        write_line_end(false, record);
        write_continuation_lines(record, chain);
    } else {
        gather_exclusive_data(record, chain);
        write_dump();
    }
    return sizeof(EventRecord) * (1 + chain);
}

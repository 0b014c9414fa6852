#include <cstring>

#include "events/continuation_chain.h"
#include "events/decoders.h"
#include "rcp/clean_text.h"

namespace {

// The comment record and at most ten continuation records fill 22 bytes; the
// last two bytes stay zero for clean_text.
constexpr std::size_t comment_text_size = 24;

}  // namespace

std::size_t decode_comment(TrackListing& listing, const EventRecord* record, const EventRecord* end) {
    std::size_t chain = chain_length(record, end);
    char text[comment_text_size] = {};
    std::size_t used = 0;
    text[used++] = static_cast<char>(record->byte2);
    text[used++] = static_cast<char>(record->byte3);
    for (std::size_t i = 1; i <= chain && used + 2 <= comment_text_size - 2; ++i) {
        text[used++] = static_cast<char>(record[i].byte2);
        text[used++] = static_cast<char>(record[i].byte3);
    }
    clean_text(text, sizeof text);
    format_line(listing, "%-20s", text);
    write_line_prefix(listing, true);
    out_write(listing.out, listing.line_buffer, strnlen(listing.line_buffer, line_buffer_size));
    write_line_end(listing, true, record);
    if (listing.options.hex_column) write_continuation_lines(listing, record, chain);
    return sizeof(EventRecord) * (1 + chain);
}

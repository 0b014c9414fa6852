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
    // "%-20s" of the cleaned text, on a line with ";" for ":".
    TextLine line = begin_comment_line(listing);
    put_left_outside_text(line, listing.out.guard, text, 20);
    end_comment_line(listing, line, record);
    if (listing.options.hex_column) write_continuation_lines(listing, record, chain);
    return sizeof(EventRecord) * (1 + chain);
}

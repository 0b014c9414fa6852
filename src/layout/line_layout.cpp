#include "layout/line_layout.h"

#include <cstdarg>
#include <cstring>

#include "platform/format_text.h"

void format_line(TrackListing& listing, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    format_text_v(listing.line_buffer, sizeof listing.line_buffer, format, arguments);
    va_end(arguments);
}

namespace {

// Room for the column prefix and for the line end of one line.
constexpr std::size_t prefix_room = 16;
constexpr std::size_t line_end_room = 32;

// The measure column: "%4i" while show_measure is set, else blank.
char* put_measure_column(const ListingState& state, char* at) {
    if (state.show_measure) return put_decimal(at, state.measure_number, 4);
    std::memcpy(at, "    ", 4);
    return at + 4;
}

// The measure column, the step column and the separator: "%4i", "%5i " and
// ":" or ";", the columns blank while their flags are clear.
// Inlined: every event line starts with it.
[[gnu::always_inline]] inline std::size_t format_line_prefix(const ListingState& state, char* line,
                                                             bool comment) {
    char* at = put_measure_column(state, line);
    if (state.show_step) {
        at = put_decimal(at, state.step_number, 5);
        *at++ = ' ';
    } else {
        std::memcpy(at, "      ", 6);
        at += 6;
    }
    *at++ = comment ? ';' : ':';
    return static_cast<std::size_t>(at - line);
}

// Without /D a space (none on a comment line) and the newline; with /D the
// record's bytes as "%4.2X%3.2X%3.2X%3.2X", while show_measure is set its
// offset in the track block as "%8.4X", then a space and the newline.
[[gnu::always_inline]] inline std::size_t format_line_end(const TrackListing& listing, char* line,
                                                          bool comment, const EventRecord* record) {
    const ListingState& state = listing.state;
    char* at = line;
    if (!comment) *at++ = ' ';
    if (listing.options.hex_column) {
        at = put_hex_byte(at, record->code, 4);
        at = put_hex_byte(at, record->step, 3);
        at = put_hex_byte(at, record->byte2, 3);
        at = put_hex_byte(at, record->byte3, 3);
        if (state.show_measure) {
            auto position = reinterpret_cast<const std::uint8_t*>(record);
            at = put_hex_word(at, static_cast<unsigned>(position - state.body_start + 44), 8);
        }
        *at++ = ' ';
    }
    *at++ = '\n';
    return static_cast<std::size_t>(at - line);
}

}  // namespace

void write_line_prefix(TrackListing& listing, bool comment) {
    char line[prefix_room];
    out_write(listing.out, line, format_line_prefix(listing.state, line, comment));
}

void write_line_end(TrackListing& listing, bool comment, const EventRecord* record) {
    char line[line_end_room];
    out_write(listing.out, line, format_line_end(listing, line, comment, record));
}

char* begin_event_line(TrackListing& listing) {
    char* at = out_reserve(listing.out, prefix_room + line_buffer_size + line_end_room + 1);
    // A failed stream drops the line: its text goes to the line buffer, unused.
    if (at == nullptr) return listing.line_buffer;
    return at + format_line_prefix(listing.state, at, false);
}

namespace {

// Ends a line built in place in the stream's reserved room.
void commit_line(TrackListing& listing, char* text_end, const EventRecord* record) {
    char* at = text_end + format_line_end(listing, text_end, false, record);
    // The line's only LF is its last byte, written as CR LF in place.
    at[-1] = '\r';
    *at++ = '\n';
    out_commit_end(listing.out, at);
}

}  // namespace

void end_event_line(TrackListing& listing, char* text_end, const EventRecord* record) {
    if (!listing.out.failed) commit_line(listing, text_end, record);
}

void after_event_line(TrackListing& listing, std::uint16_t step) {
    ListingState& state = listing.state;
    state.show_measure = false;
    if (step != 0) {
        state.show_step = true;
        ++state.step_number;
    } else {
        state.show_step = false;
    }
}

void write_newline(OutStream& out) { out_write(out, "\n", 1); }

void write_dashes(OutStream& out, std::int16_t count) { out_repeat(out, '-', count); }

void write_spaces(OutStream& out, std::int16_t count) { out_repeat(out, ' ', count); }

void write_measure_end_line(TrackListing& listing, const EventRecord* record, std::uint16_t total) {
    char* at = out_reserve(listing.out, prefix_room + 32 + line_end_room + 1);
    if (at == nullptr) return;
    at = put_measure_column(listing.state, at);
    // "      :------%5u -------" with the measure's step total.
    std::memcpy(at, "      :------", 13);
    at = put_decimal(at + 13, static_cast<int>(total), 5);
    std::memcpy(at, " -------", 8);
    commit_line(listing, at + 8, record);
}

void write_same_measure_line(TrackListing& listing, const EventRecord* record) {
    unsigned value = ((record->byte2 & 0x03u) << 8 | record->step) + 1;
    // "========%3u ======="
    char* at = begin_event_line(listing);
    std::memcpy(at, "========", 8);
    at = put_decimal(at + 8, static_cast<int>(value), 3);
    std::memcpy(at, " =======", 8);
    end_event_line(listing, at + 8, record);
}

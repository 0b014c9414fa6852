/*
 * Collects the bytes an event spreads over its 0xF7 continuation records into one run in the
 * walk's DecodeRoom. Both decoders need event.record set, measure the chain, fill the room and
 * point the event into it, so the next decode may overwrite an earlier event's bytes.
 */
#include "song/decode_event.h"

#include <cstring>

#include "song/clean_text.h"

std::size_t chain_length(const EventRecord* record, const EventRecord* end) {
    const EventRecord* next = record + 1;
    while (next < end && next->code == code_continuation) ++next;
    return static_cast<std::size_t>(next - record - 1);
}

std::size_t gather_exclusive_data(const EventRecord* record, std::size_t chain,
                                  std::uint8_t (&data)[exclusive_data_size]) {
    std::memset(data, code_continuation, sizeof data);
    std::size_t used = 0;
    for (std::size_t i = 1; i <= chain; ++i) {
        for (std::uint8_t byte : {record[i].byte2, record[i].byte3}) {
            // The last byte is never written, so its 0xF7 ends even a full buffer; 41 10 42 F7
            // returns 4.
            if (byte == code_continuation || used == sizeof data - 1) return used + 1;
            data[used++] = byte;
        }
    }
    return used + 1;
}

void decode_comment(DecodedEvent& event, const EventRecord* end, DecodeRoom& room) {
    const EventRecord* record = event.record;
    std::size_t chain = chain_length(record, end);
    char* text = room.comment_text;
    std::memset(text, 0, comment_text_size);
    std::size_t used = 0;
    text[used++] = static_cast<char>(record->byte2);
    text[used++] = static_cast<char>(record->byte3);
    // Stopping two bytes short leaves the zeros clean_text needs.
    for (std::size_t i = 1; i <= chain && used + 2 <= comment_text_size - 2; ++i) {
        text[used++] = static_cast<char>(record[i].byte2);
        text[used++] = static_cast<char>(record[i].byte3);
    }
    clean_text(text, comment_text_size);
    std::size_t length = std::strlen(text);
    std::size_t first_line = length;
    if (const void* lf = std::memchr(text, '\n', length))
        first_line = static_cast<std::size_t>(static_cast<const char*>(lf) - text);
    while (first_line != 0 && text[first_line - 1] == ' ') --first_line;
    event.text = text;
    event.comment = {length, first_line};
    event.records = 1 + chain;
}

void decode_exclusive(DecodedEvent& event, const EventRecord* end, DecodeRoom& room) {
    std::size_t chain = chain_length(event.record, end);
    event.exclusive.data_length = gather_exclusive_data(event.record, chain, room.exclusive_data);
    event.exclusive.data = room.exclusive_data;
    // Counts the whole chain, even records past the data's end.
    event.records = 1 + chain;
}

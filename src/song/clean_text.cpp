#include "song/clean_text.h"

#include <cstdint>
#include <cstring>

#include "text/byte_words.h"
#include "text/sjis.h"

namespace {

bool is_printable(unsigned char c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF); }

// Whether all eight bytes are 0x20-0x7E: none has its high bit, each one
// reaches 0x80 when 0x60 is added, none when 1 is.
bool all_plain_ascii(std::uint64_t word) {
    return (word & byte_high_bits) == 0 && ((word + 0x60 * byte_ones) & byte_high_bits) == byte_high_bits &&
           ((word + byte_ones) & byte_high_bits) == 0;
}

}  // namespace

void clean_text(char* text, std::size_t size) {
    unsigned char* p = reinterpret_cast<unsigned char*>(text);
    // Plain ASCII needs no cleaning, and field texts are mostly that.
    for (std::uint64_t word; p + 8 <= reinterpret_cast<unsigned char*>(text) + size; p += 8) {
        std::memcpy(&word, p, 8);
        if (!all_plain_ascii(word)) break;
    }
    while (*p != 0) {
        if (is_lead_byte(p[0])) {
            if (!is_trail_byte(p[1])) {
                // Also when p[1] is the terminator: the text then runs on past it.
                p[0] = ' ';
                p[1] = ' ';
            }
            p += 2;
        } else if (is_printable(p[0])) {
            p += 1;
        } else {
            // A control code or an undefined byte ends the cleaning: it
            // becomes a space and the bytes after it stay as they are.
            p[0] = ' ';
            break;
        }
    }
    char* rest = reinterpret_cast<char*>(p);
    std::size_t length = static_cast<std::size_t>(rest - text) + std::strlen(rest);
    std::size_t kept = length;
    while (kept > 0 && text[kept - 1] == ' ') --kept;
    std::memset(text + kept, 0, length - kept);
}

const char* field_text(const std::uint8_t* field, std::size_t width, char* buffer,
                       std::size_t buffer_size) {
    if (buffer_size < 2) {
        if (buffer_size == 1) buffer[0] = '\0';
        return buffer;
    }
    if (width > buffer_size - 2) width = buffer_size - 2;
    std::memcpy(buffer, field, width);
    std::memset(buffer + width, 0, buffer_size - width);
    clean_text(buffer, buffer_size);
    return buffer;
}

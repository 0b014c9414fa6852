#include "rcp/clean_text.h"

#include <cstring>

#include "platform/sjis.h"

namespace {

bool is_printable(unsigned char c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF); }

}  // namespace

void clean_text(char* text) {
    unsigned char* p = reinterpret_cast<unsigned char*>(text);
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
            // A control code or an undefined byte ends the text: what follows it
            // in a field is no longer text to show.
            p[0] = ' ';
            break;
        }
    }
    std::size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

const char* field_text(const std::uint8_t* field, std::size_t width, char* buffer,
                       std::size_t buffer_size) {
    if (buffer_size < 2) {
        if (buffer_size == 1) buffer[0] = '\0';
        return buffer;
    }
    if (width > buffer_size - 2) width = buffer_size - 2;
    std::memset(buffer, 0, buffer_size);
    std::memcpy(buffer, field, width);
    clean_text(buffer);
    return buffer;
}

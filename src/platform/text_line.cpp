#include "platform/text_line.h"

void put_text_with_line_feeds(TextLine& line, const char* text, std::size_t length) {
    while (length != 0) {
        const char* lf = static_cast<const char*>(std::memchr(text, '\n', length));
        std::size_t before = lf != nullptr ? static_cast<std::size_t>(lf - text) : length;
        put_bytes(line, text, before);
        if (lf == nullptr) return;
        put_line_end(line);
        text += before + 1;
        length -= before + 1;
    }
}

void put_left_text(TextLine& line, const char* text, int width) {
    std::size_t length = std::strlen(text);
    put_text(line, text, length);
    put_spaces(line, width - static_cast<int>(length));
}

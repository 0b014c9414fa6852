/*
 * Copies text into a line with put_line_end in place of each '\n'; the caller's own TextLine stays
 * unmoved, so only the returned position shows the end.
 */
#include "platform/text_line.h"

char* put_text_with_line_feeds(TextLine line, const char* text, std::size_t length) {
    while (length != 0) {
        const char* lf = static_cast<const char*>(std::memchr(text, '\n', length));
        std::size_t before = lf != nullptr ? static_cast<std::size_t>(lf - text) : length;
        put_bytes(line, text, before);
        if (lf == nullptr) break;
        put_line_end(line);
        text += before + 1;
        length -= before + 1;
    }
    return line.at;
}

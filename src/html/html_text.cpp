/*
 * Appends text, numbers and path commands to a page's string. Text from outside the markup passes
 * through put_escaped byte by byte, code page 932 being converted to UTF-8 first. The number
 * writers fill a small room on the stack, which is then appended in one go.
 */
#include "html/html_text.h"

#include <charconv>

#include "text/encoding.h"

namespace {

void put_escaped(HtmlPage& page, char c) {
    switch (c) {
        case '&': page.text.append("&amp;"); break;
        case '<': page.text.append("&lt;"); break;
        case '>': page.text.append("&gt;"); break;
        case '"': page.text.append("&quot;"); break;
        case '\'': page.text.append("&#39;"); break;
        // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would
        // otherwise compare below 0x20 and turn into "?".
        default:
            // A control character is no text a page may hold.
            page.text.push_back((static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c);
    }
}

}  // namespace

void html_utf8_text(HtmlPage& page, std::string_view text) {
    for (char c : text) put_escaped(page, c);
}

void html_cp932_text(HtmlPage& page, std::string_view text) {
    // Converted a piece at a time through a fixed room.
    constexpr std::size_t piece = 256;
    char converted[utf8_room(piece)];
    // Kept across the pieces, because a two-byte character can have its first byte at the end of
    // one piece and its second at the start of the next.
    Utf8Conversion state;
    while (!text.empty()) {
        std::size_t take = text.size() < piece ? text.size() : piece;
        std::size_t length = cp932_to_utf8(state, text.data(), take, converted);
        html_utf8_text(page, {converted, length});
        text.remove_prefix(take);
    }
    std::size_t length = cp932_to_utf8_finish(state, converted);
    html_utf8_text(page, {converted, length});
}

// Writes no terminating zero, so the returned end is what tells the length. The room of 20 just
// holds the longest value, the lowest long long with its sign.
char* html_put_number(char* at, long long value) { return std::to_chars(at, at + html_number_room, value).ptr; }

void html_number(HtmlPage& page, long long value) {
    char digits[html_number_room];
    page.text.append(digits, html_put_number(digits, value));
}

// The whole pixels, then up to two places.
char* html_put_pixels(char* at, std::uint64_t hundredths) {
    at = std::to_chars(at, at + 20, hundredths / 100).ptr;
    // 1205 leaves 5 here: the tens digit 0 is written, then the 5, for "12.05". 1250 leaves 50,
    // whose last digit is dropped, for "12.5".
    unsigned fraction = static_cast<unsigned>(hundredths % 100);
    if (fraction != 0) {
        *at++ = '.';
        *at++ = static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) *at++ = static_cast<char>('0' + fraction % 10);
    }
    return at;
}

void html_pixels(HtmlPage& page, std::uint64_t hundredths) {
    char text[html_pixels_room];
    page.text.append(text, html_put_pixels(text, hundredths));
}

// With x 1250, y 30, 'h' and 400 the result is "M12.5 30h4".
void html_path_move(HtmlPage& page, std::uint64_t x_hundredths, unsigned y, char tail_command,
                    std::uint64_t tail_hundredths) {
    char text[2 * html_pixels_room + html_number_room + 2];
    char* at = text;
    *at++ = 'M';
    at = html_put_pixels(at, x_hundredths);
    *at++ = ' ';
    at = html_put_number(at, y);
    *at++ = tail_command;
    at = html_put_pixels(at, tail_hundredths);
    page.text.append(text, at);
}

#include "html/html_text.h"

#include "platform/encoding.h"

namespace {

void put_escaped(HtmlPage& page, char c) {
    switch (c) {
        case '&': page.text.append("&amp;"); break;
        case '<': page.text.append("&lt;"); break;
        case '>': page.text.append("&gt;"); break;
        case '"': page.text.append("&quot;"); break;
        case '\'': page.text.append("&#39;"); break;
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

void html_number(HtmlPage& page, long long value) { page.text.append(std::to_string(value)); }

void html_pixels(HtmlPage& page, std::uint64_t hundredths) {
    page.text.append(std::to_string(hundredths / 100));
    unsigned fraction = static_cast<unsigned>(hundredths % 100);
    if (fraction == 0) return;
    page.text.push_back('.');
    page.text.push_back(static_cast<char>('0' + fraction / 10));
    if (fraction % 10 != 0) page.text.push_back(static_cast<char>('0' + fraction % 10));
}

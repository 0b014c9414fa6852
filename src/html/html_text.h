#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A page as it is made: UTF-8 text, written out whole once it is complete.
// Its size is bounded by the song it shows (a fixed frame, a few bytes a
// record and the song's texts).
struct HtmlPage {
    std::string text;
};

// Every line of a page ends here, in LF on every system: markup holds no
// line end, and a text of the song's or a message's has none once escaped.
inline void html_line_end(HtmlPage& page) { page.text.push_back('\n'); }
// Markup of the program's own, as it stands, within a line.
inline void html_raw(HtmlPage& page, std::string_view markup) {
    assert(markup.find('\n') == std::string_view::npos && "a line of a page ends only at html_line_end");
    page.text.append(markup);
}
// Markup that ends its line.
inline void html_line(HtmlPage& page, std::string_view markup) {
    html_raw(page, markup);
    html_line_end(page);
}
// Text that is already UTF-8 (a name shown in UTF-8), escaped for an element
// or an attribute: & < > " ' as references, a control byte as "?".
void html_utf8_text(HtmlPage& page, std::string_view text);
// A text in code page 932 (a song's texts, a shown name), converted to UTF-8
// and escaped as html_utf8_text escapes it.
void html_cp932_text(HtmlPage& page, std::string_view text);
void html_number(HtmlPage& page, long long value);
// A length in pixels given in hundredths: "12", "12.5", "0.05".
void html_pixels(HtmlPage& page, std::uint64_t hundredths);

// Writers into a room of the caller's, for markup built in place and
// appended at once: each returns the end of what it wrote.
constexpr std::size_t html_pixels_room = 24;  // 20 digits, a point and two places
char* html_put_pixels(char* at, std::uint64_t hundredths);
constexpr std::size_t html_number_room = 20;
char* html_put_number(char* at, long long value);

// One command of an SVG path, "M" x " " y and then `tail` (such as "h" and
// a width), built in place and appended at once: a page holds thousands.
void html_path_move(HtmlPage& page, std::uint64_t x_hundredths, unsigned y, char tail_command,
                    std::uint64_t tail_hundredths);

// The mark a page of this program carries, by which a later run knows it
// may replace it.
constexpr std::string_view html_generator_mark = "<meta name=\"generator\" content=\"vorn\">";

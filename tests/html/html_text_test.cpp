// The page writer: a page's lines end only where html_line_end ends them,
// in LF; a text of the song's or a message's ends none, its control bytes
// shown as "?".
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "html/html_text.h"

namespace {

std::string written(const std::function<void(HtmlPage&)>& write) {
    HtmlPage page;
    write(page);
    return page.text;
}

}  // namespace

TEST(HtmlText, LinesEndOnlyWhereTheWriterEndsThem) {
    struct Case {
        const char* what;
        std::function<void(HtmlPage&)> write;
        std::string expected;
    };
    const Case cases[] = {
        {"markup within a line", [](HtmlPage& p) { html_raw(p, "<p>"); }, "<p>"},
        {"markup that ends its line", [](HtmlPage& p) { html_line(p, "<p>"); }, "<p>\n"},
        {"a line end alone", [](HtmlPage& p) { html_line_end(p); }, "\n"},
        {"a line of markup and text",
         [](HtmlPage& p) {
             html_raw(p, "<td>");
             html_utf8_text(p, "a&b");
             html_line(p, "</td>");
         },
         "<td>a&amp;b</td>\n"},
        // A line end in a text is no line end of the page.
        {"LF, CR and CR LF in UTF-8 text", [](HtmlPage& p) { html_utf8_text(p, "a\nb\rc\r\n"); }, "a?b?c??"},
        // あ, then an LF: converted, and the LF shown as "?".
        {"LF in code page 932 text", [](HtmlPage& p) { html_cp932_text(p, "\x82\xa0\n[A.RCP]\r\n"); },
         "\xe3\x81\x82?[A.RCP]??"},
        {"a text longer than the converter's room",
         [](HtmlPage& p) { html_cp932_text(p, std::string(300, 'x') + "\n" + std::string(300, 'y')); },
         std::string(300, 'x') + "?" + std::string(300, 'y')},
    };
    for (const Case& c : cases) EXPECT_EQ(written(c.write), c.expected) << c.what;
}

// Lengths in hundredths of a pixel: the whole pixels, then the places that
// are not zero; numbers as decimals with their sign.
TEST(HtmlText, NumbersAndLengthsAsTheyAreWritten) {
    const std::pair<std::uint64_t, const char*> lengths[] = {
        {0, "0"}, {5, "0.05"}, {50, "0.5"}, {1200, "12"}, {1230, "12.3"}, {1234, "12.34"}, {1205, "12.05"},
        {18446744073709551615ull, "184467440737095516.15"}};
    for (const auto& [hundredths, shown] : lengths) {
        EXPECT_EQ(written([hundredths = hundredths](HtmlPage& p) { html_pixels(p, hundredths); }), shown);
        char room[html_pixels_room];
        EXPECT_EQ(std::string(room, html_put_pixels(room, hundredths)), shown);
    }
    const std::pair<long long, const char*> numbers[] = {
        {0, "0"}, {7, "7"}, {-8192, "-8192"}, {9223372036854775807ll, "9223372036854775807"},
        {-9223372036854775807ll - 1, "-9223372036854775808"}};
    for (const auto& [value, shown] : numbers) {
        EXPECT_EQ(written([value = value](HtmlPage& p) { html_number(p, value); }), shown);
        char room[html_number_room];
        EXPECT_EQ(std::string(room, html_put_number(room, value)), shown);
    }
    EXPECT_EQ(written([](HtmlPage& p) { html_path_move(p, 2016, 18, 'h', 12750); }), "M20.16 18h127.5");
}

#ifndef NDEBUG
TEST(HtmlTextDeathTest, MarkupWithALineEndOfItsOwnStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(written([](HtmlPage& p) { html_raw(p, "<p>\n"); }), "ends only at html_line_end");
}
#endif

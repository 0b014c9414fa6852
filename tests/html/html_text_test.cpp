// The page writer: a page's lines end only where html_line_end ends them,
// in LF; a text of the song's or a message's ends none, its control bytes
// shown as "?".
#include <gtest/gtest.h>

#include <functional>
#include <string>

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

#ifndef NDEBUG
TEST(HtmlTextDeathTest, MarkupWithALineEndOfItsOwnStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(written([](HtmlPage& p) { html_raw(p, "<p>\n"); }), "ends only at html_line_end");
}
#endif

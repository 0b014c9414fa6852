// The catalogue: each file's row is one line of the page, its message too,
// whatever the message's text holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/catalogue.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the page ends with a line end";
    return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

}  // namespace

TEST(Catalogue, EachRowIsOneLineWhateverItsMessageHolds) {
    // Made whole, every field named: GCC 12 at -O3 takes a text assigned
    // afterwards for an overlapping copy (-Wrestrict), and warns of a field
    // that a designated initializer leaves out.
    const CatalogueRow song{.shown_name = "A.RCP",
                            .page_number = 1,
                            .title = "T",
                            .tempo = 120,
                            .beat_numerator = 3,
                            .beat_denominator = 4,
                            .key = 0,
                            .time_base = 48,
                            .note_tracks = 1,
                            .measures = 2,
                            .sounding_notes = 5,
                            .message = "[A.RCP]\r\nx\n"};
    // A file without a page: its name and message, no figures.
    const CatalogueRow no_page{"B.RCP", 0, "", 0, 0, 0, 0, 0, 0, 0, 0, "\n[B.RCP]\n"};
    HtmlPage page;
    write_catalogue(page, {song, no_page});
    EXPECT_EQ(page.text.find('\r'), std::string::npos);
    const std::vector<std::string> lines = lines_of(page.text);
    const std::string expected[] = {
        "<tr><td><a href=\"0001.html\">A.RCP</a></td><td>T</td><td class=\"n\">120</td><td>3/4</td>"
        "<td>C  Major</td><td class=\"n\">48</td><td class=\"n\">1</td><td class=\"n\">2</td>"
        "<td class=\"n\">5</td></tr>",
        "<tr><td>A.RCP</td><td colspan=\"8\" class=\"message\">[A.RCP]??x?</td></tr>",
        "<tr><td>B.RCP</td><td colspan=\"8\" class=\"message\">?[B.RCP]?</td></tr>",
        "<p class=\"counts\">1 song, 2 files with a message, 5 sounding notes</p>",
    };
    for (const std::string& line : expected) EXPECT_TRUE(has_line(lines, line)) << line << "\nin\n" << page.text;
}

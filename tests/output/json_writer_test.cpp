// The JSON writer's strings as bytes: what a terminal reading them would see.
// A JSON parser reads "\u009B" and a raw U+009B alike, so these tests look at
// the bytes written, not at what a parser makes of them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture/capture.h"
#include "output/json_writer.h"

namespace {

// Where the UTF-8 form of U+0080-U+009F stands in `text`; npos for nowhere.
std::size_t raw_c1_at(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) == 0xC2 && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return i;
    return std::string::npos;
}

// The object line json_path_fields writes for a path opened by `opened`.
std::string path_object(const std::string& shown, const std::string& opened) {
    Options options;
    options.json = true;
    return capture_output(options, [&](Run& run) {
               JsonWriter json = json_begin(run.listing, "t");
               json_path_fields(json, shown.c_str(), opened);
               json_end(json);
           }).listing;
}

// A path that is UTF-8 keeps its characters, but U+0080-U+009F are escaped
// as the controls below U+0020 are: U+009B is a terminal's CSI.
TEST(JsonWriter, Utf8PathEscapesTheC1Controls) {
    struct Case {
        std::string path;
        std::string inside;  // the string's inside as written
    };
    const std::vector<Case> cases = {
        {"a\u009Bb.RCP", "a\\u009Bb.RCP"},
        {"\u0080\u009F", "\\u0080\\u009F"},
        {"\u009B[2J", "\\u009B[2J"},
        // The neighbours stay: DEL is escaped as before, U+00A0 and U+0100 are characters.
        {"\x7F\u00A0\u00C2\u0100", "\\u007F\u00A0\u00C2\u0100"},
        // Other characters whose second byte is 0x80-0x9F stay whole.
        {"\u00C0\u0180\u3042", "\u00C0\u0180\u3042"},
        {"a\nb\x1B", "a\\nb\\u001B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(path_object(c.path, c.path), "{\"type\":\"t\",\"path\":\"" + c.inside + "\"}\n");
    }
}

// A long path goes in pieces; a control that a piece would cut is escaped whole.
TEST(JsonWriter, C1ControlAtEveryPlaceOfALongPath) {
    for (std::size_t place = 0; place < 3 * json_text_piece; ++place) {
        std::string path(3 * json_text_piece, 'p');
        path.replace(place, 1, "\u009B");
        std::string inside(3 * json_text_piece, 'p');
        inside.replace(place, 1, "\\u009B");
        ASSERT_EQ(path_object(path, path), "{\"type\":\"t\",\"path\":\"" + inside + "\"}\n") << place;
    }
}

// A path that is not UTF-8 has its shown form, code page 932, in "path":
// its bytes 0xC2 0x82 0xA0 are the half-width kana ﾂ and あ, which no
// terminal reads as a control; "path_bytes" has the bytes.
TEST(JsonWriter, PathOfBytesShowsItsCodePage932Form) {
    const std::string opened = "d/\xC2\x82\xA0.RCP";
    EXPECT_EQ(path_object(opened, opened),
              "{\"type\":\"t\",\"path\":\"d/\uFF82\u3042.RCP\",\"path_bytes\":\"642FC282A02E524350\"}\n");
}

// No byte and no pair of code page 932 text comes out as U+0080-U+009F:
// every two bytes, alone and after plain letters (which move them within the
// words the writer reads).
TEST(JsonWriter, NoCodePage932TextGivesAC1Control) {
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            for (std::size_t before : {0u, 7u}) {
                std::string text(before, 'a');
                text += static_cast<char>(first);
                text += static_cast<char>(second);
                std::vector<char> room(json_text_room(text.size()));
                TextLine line = line_in(room.data(), room.size());
                put_json_text(line, text.data(), text.size());
                ASSERT_EQ(raw_c1_at(std::string(room.data(), line.at)), std::string::npos)
                    << std::hex << first << " " << second;
            }
        }
    }
}

}  // namespace

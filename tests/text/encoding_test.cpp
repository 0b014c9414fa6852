// Code page 932 to UTF-8 for the listing, UTF-8 validity, and the code page
// 932 form in which names are shown. Expected bytes come from
// `iconv -f CP932 -t UTF-8` and `iconv -f UTF-8 -t CP932`.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/encoding.h"
#include "text/sjis.h"

#ifdef VORN_HAVE_ICONV
#include <iconv.h>
#endif

namespace {

const std::string fffd = "\xEF\xBF\xBD";

// The text converted in chunks that end at the given positions, then finished.
std::string to_utf8(const std::string& text, const std::vector<std::size_t>& cuts = {}) {
    Utf8Conversion state;
    std::string result;
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(text.size());
    for (std::size_t end : ends) {
        std::vector<char> out(utf8_room(end - from));
        result.append(out.data(), cp932_to_utf8(state, text.data() + from, end - from, out.data()));
        from = end;
    }
    std::vector<char> out(utf8_room(0));
    result.append(out.data(), cp932_to_utf8_finish(state, out.data()));
    return result;
}

struct ConversionCase {
    const char* what;
    std::string cp932;
    std::string utf8;
};

const ConversionCase conversion_cases[] = {
    {"ASCII, CR and LF kept", "TITLE: Demo 1\r\n\tend\n", "TITLE: Demo 1\r\n\tend\n"},
    {"every ASCII byte", std::string("\x00\x01\x1B\x5C\x7E\x7F", 6), std::string("\x00\x01\x1B\x5C\x7E\x7F", 6)},
    {"half-width katakana", "\xB1\xDF\xA1", "\xEF\xBD\xB1\xEF\xBE\x9F\xEF\xBD\xA1"},                  // ｱﾟ｡
    {"ideographic space and section sign", "\x81\x40\x81\x98", "\xE3\x80\x80\xC2\xA7"},             // 　§
    {"JIS level 1, first and last", "\x88\x9F\x98\x72", "\xE4\xBA\x9C\xE8\x85\x95"},                // 亜腕
    {"JIS level 2, first and last", "\x98\x9F\xEA\xA4", "\xE5\xBC\x8C\xE7\x86\x99"},                // 弌熙
    {"row 13", "\x87\x40\x87\x54\x87\x9C", "\xE2\x91\xA0\xE2\x85\xA0\xE2\x88\xAA"},             // ①Ⅰ∪
    {"extension rows 0xED-0xEE", "\xED\x40\xEE\xFC", "\xE7\xBA\x8A\xEF\xBC\x82"},                // 纊＂
    {"extension rows 0xFA-0xFC", "\xFA\x40\xFC\x4B", "\xE2\x85\xB0\xE9\xBB\x91"},                             // ⅰ黑
    {"user area, first and last", "\xF0\x40\xF9\xFC", "\xEE\x80\x80\xEE\x9D\x97"},                  // U+E000 U+E757
    {"0x5C as second byte", "\x95\x5C\x8E\xA6", "\xE8\xA1\xA8\xE7\xA4\xBA"},                        // 表示
    {"0x80", "a\x80z", "a" + fffd + "z"},
    {"0xA0", "a\xA0z", "a" + fffd + "z"},
    {"0xFD", "a\xFDz", "a" + fffd + "z"},
    {"0xFE", "a\xFEz", "a" + fffd + "z"},
    {"0xFF", "a\xFFz", "a" + fffd + "z"},
    {"first byte at a line end", "ab\x81\n", "ab" + fffd + "\n"},
    {"first byte before CR LF", "\x9F\r\n", fffd + "\r\n"},
    {"first byte before a space", "\xE0 x", fffd + " x"},
    {"first byte before 0x7F", "\x88\x7F", fffd + "\x7F"},
    {"first byte before 0xFD", "\xFC\xFD", fffd + fffd},
    {"half-width katakana byte as second byte", "\x88\xB1\xB1", "\xE9\xAF\xB5\xEF\xBD\xB1"},     // 鯵ｱ
    {"first byte as second byte", "\x81\x81\x40", "\xEF\xBC\x9D@"},                                 // ＝@
    {"first byte at the end", "abc\x88", "abc" + fffd},
    {"unassigned pair 0x85 0x40", "[\x85\x40]", "[" + fffd + "]"},
    {"unassigned pair 0x81 0xAD", "\x81\xAD", fffd},
    {"gap in row 13", "\x87\x5E", fffd},
    {"unassigned row 0xEB", "\xEB\x40", fffd},
    {"mixed line", "TITLE: \x83\x73\x83\x41\x83\x6D \xB1\r\n",
     "TITLE: \xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E \xEF\xBD\xB1\r\n"},                                 // ピアノ ｱ
};
#ifdef VORN_HAVE_ICONV
// The same text through iconv, which must take all of it.
std::string iconv_to_utf8(const std::string& text) {
    iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) return "no converter";
    std::string in = text;
    std::string out(3 * text.size(), '\0');
    char* in_at = in.data();
    std::size_t in_left = in.size();
    char* out_at = out.data();
    std::size_t out_left = out.size();
    std::size_t result = iconv(converter, &in_at, &in_left, &out_at, &out_left);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1)) return "refused";
    out.resize(out.size() - out_left);
    return out;
}

#endif

}  // namespace

TEST(Cp932ToUtf8, ConvertsEachCase) {
    for (const ConversionCase& c : conversion_cases) EXPECT_EQ(to_utf8(c.cp932), c.utf8) << c.what;
}

namespace {

// The case gives its text when cut into two chunks anywhere, and when cut
// into chunks of one byte each.
void expect_every_cut(const ConversionCase& c) {
    for (std::size_t cut = 0; cut <= c.cp932.size(); ++cut)
        EXPECT_EQ(to_utf8(c.cp932, {cut}), c.utf8) << c.what << ", cut at " << cut;
    std::vector<std::size_t> every_byte;
    for (std::size_t cut = 1; cut < c.cp932.size(); ++cut) every_byte.push_back(cut);
    EXPECT_EQ(to_utf8(c.cp932, every_byte), c.utf8) << c.what << ", byte by byte";
}

}  // namespace

TEST(Cp932ToUtf8, ChunksCutAnywhereGiveTheSameText) {
    for (const ConversionCase& c : conversion_cases) expect_every_cut(c);
}

TEST(Cp932ToUtf8, CrAndLfPassUnchangedWhereverTheChunksEnd) {
    // The line ends are the writer's: the conversion keeps every CR and LF.
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "   " + std::to_string(i) + "    1 :C 4  60  48  40 100 \n";
    const ConversionCase cases[] = {
        {"CR LF, CR CR LF, a lone CR, a CR at the very end", "A\r\nB\r\r\nC\rD\r", "A\r\nB\r\r\nC\rD\r"},
        {"a first byte before a line end is U+FFFD", "\x88\nX", fffd + "\nX"},
        {"a pair before a CR", "\x88\x9F\r", "\xE4\xBA\x9C\r"},  // 亜
        {"line ends at every place in the words of a listing", lines, lines},
    };
    for (const ConversionCase& c : cases) expect_every_cut(c);
}

TEST(Cp932ToUtf8, FirstByteWaitsForTheNextChunk) {
    Utf8Conversion state;
    char out[32];
    EXPECT_EQ(cp932_to_utf8(state, "AB\x88", 3, out), 2u);
    EXPECT_EQ(std::string(out, 2), "AB");
    EXPECT_EQ(cp932_to_utf8(state, "", 0, out), 0u);  // an empty chunk leaves it waiting
    std::size_t length = cp932_to_utf8(state, "\x9F\n", 2, out);
    EXPECT_EQ(std::string(out, length), "\xE4\xBA\x9C\n");  // 亜
    EXPECT_EQ(cp932_to_utf8_finish(state, out), 0u);
}

TEST(Cp932ToUtf8, LongAsciiRunsAroundOtherBytes) {
    std::string ascii(1000, 'x');
    for (std::size_t i = 0; i < ascii.size(); ++i) ascii[i] = static_cast<char>(' ' + i % 95);
    std::string cp932 = ascii + "\x88\x9F" + ascii.substr(3) + "\xB1" + ascii.substr(7, 13);
    std::string utf8 = ascii + "\xE4\xBA\x9C" + ascii.substr(3) + "\xEF\xBD\xB1" + ascii.substr(7, 13);
    EXPECT_EQ(to_utf8(cp932), utf8);
    EXPECT_EQ(to_utf8(cp932, {1001, 1002}), utf8);
}

TEST(Cp932ToUtf8, NeverWritesPastTheRoom) {
    // The output buffers are exactly utf8_room() long, so a write past them
    // is caught by the address sanitizer; the length is checked everywhere.
    std::mt19937 random(932);
    const unsigned char worst[] = {0xB1, 0xFF, 0x81, 0x88, 0x9F, 0x20, 0x0A, 0x0D, 0xFC};
    for (int round = 0; round < 3000; ++round) {
        Utf8Conversion state;
        std::size_t chunks = 1 + random() % 4;
        for (std::size_t k = 0; k < chunks; ++k) {
            std::string chunk(random() % 40, '\0');
            for (char& c : chunk)
                c = static_cast<char>(random() % 2 ? worst[random() % sizeof worst] : random() % 256);
            std::vector<char> out(utf8_room(chunk.size()));
            ASSERT_LE(cp932_to_utf8(state, chunk.data(), chunk.size(), out.data()), out.size());
        }
        std::vector<char> out(utf8_room(0));
        ASSERT_LE(cp932_to_utf8_finish(state, out.data()), out.size());
    }
    // The worst case itself: a waiting first byte, then a byte that is no
    // second byte and not a character either.
    Utf8Conversion state;
    char out[utf8_room(1)];
    cp932_to_utf8(state, "\x81", 1, out);
    EXPECT_EQ(cp932_to_utf8(state, "\xFD", 1, out), utf8_room(1));
}

#ifdef VORN_HAVE_ICONV

TEST(Cp932ToUtf8, AsTheSystemIconvOnEveryCharacter) {
    if (iconv_to_utf8("a") != "a") {
        GTEST_SKIP() << "iconv has no CP932 converter here";
    }
    std::string every;
    for (unsigned byte = 0; byte < 0x100; ++byte) {
        std::string one(1, static_cast<char>(byte));
        if (is_lead_byte(static_cast<unsigned char>(byte))) continue;
        if (cp932_byte_character(static_cast<unsigned char>(byte)) == replacement_character)
            EXPECT_EQ(iconv_to_utf8(one), "refused") << std::hex << byte;
        else
            every += one;
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
            if (cp932_pair_character(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)) !=
                replacement_character) {
                every += static_cast<char>(lead);
                every += static_cast<char>(trail);
            }
    EXPECT_EQ(to_utf8(every), iconv_to_utf8(every));
}

#endif

TEST(Cp932Characters, SingleBytesAndCodes) {
    EXPECT_EQ(cp932_byte_character(0x00), U'\0');
    EXPECT_EQ(cp932_byte_character(0x5C), U'\\');
    EXPECT_EQ(cp932_byte_character(0x7E), U'~');
    EXPECT_EQ(cp932_byte_character(0xA1), U'\xFF61');
    EXPECT_EQ(cp932_byte_character(0xDF), U'\xFF9F');
    for (unsigned byte : {0x80u, 0x81u, 0x9Fu, 0xA0u, 0xE0u, 0xFCu, 0xFDu, 0xFEu, 0xFFu})
        EXPECT_EQ(cp932_byte_character(static_cast<unsigned char>(byte)), replacement_character) << byte;
    EXPECT_EQ(cp932_pair_character(0x88, 0x9F), U'\x4E9C');  // 亜
    EXPECT_EQ(cp932_pair_character(0x88, 0x3F), replacement_character);
    EXPECT_EQ(cp932_pair_character(0xA1, 0x40), replacement_character);

    EXPECT_EQ(cp932_code(U'A'), 0x41);
    EXPECT_EQ(cp932_code(U'\xFF71'), 0xB1);    // ｱ
    EXPECT_EQ(cp932_code(U'\x4E9C'), 0x889F);  // 亜
    EXPECT_EQ(cp932_code(U'\xE757'), 0xF9FC);  // the last of the user area
    // Characters that several pairs give.
    EXPECT_EQ(cp932_code(U'\x2170'), 0xFA40);  // ⅰ, also 0xEEEF
    EXPECT_EQ(cp932_code(U'\x2252'), 0x81E0);  // ≒, also 0x8790 and 0xFA5B
    EXPECT_EQ(cp932_code(U'\x2160'), 0x8754);  // Ⅰ, also 0xFA4A
    EXPECT_EQ(cp932_code(U'\xFFE2'), 0x81CA);  // ￢, also 0xEEF9 and 0xFA54
    EXPECT_EQ(cp932_code(U'\x7E8A'), 0xFA5C);  // 纊, also 0xED40
    // Characters code page 932 lacks.
    EXPECT_EQ(cp932_code(U'\x0080'), -1);
    EXPECT_EQ(cp932_code(U'\x3099'), -1);   // combining voiced mark
    EXPECT_EQ(cp932_code(U'\xFFFD'), -1);
    EXPECT_EQ(cp932_code(U'\x20BB7'), -1);  // 𠮷
}

TEST(Utf8Validity, WellFormedOnly) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"SONG.RCP", true},
        {std::string("a\0b", 3), true},
        {"\xC2\x80", true},                  // U+0080
        {"\xE3\x83\x94\xE3\x82\xA2", true},  // ピア
        {"\xED\x9F\xBF", true},              // U+D7FF
        {"\xEE\x80\x80", true},              // U+E000
        {"\xEF\xBF\xBF", true},              // U+FFFF
        {"\xF0\xA0\xAE\xB7", true},          // 𠮷
        {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF
        {"\xC0\x80", false},                 // overlong forms
        {"\xC1\xBF", false},
        {"\xE0\x80\x80", false},
        {"\xE0\x9F\xBF", false},
        {"\xF0\x80\x80\x80", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xED\xA0\x80", false},  // surrogates
        {"\xED\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"a\x80", false},            // a continuation byte alone
        {"\xE3\x83", false},         // cut short
        {"\xE3\x83" "A", false},
        {"\xC3", false},
        {"\xF0\xA0\xAE", false},
        {"\x95\x5C\x8E\xA6", false},  // 表示 in Shift_JIS
        {"\x83\x73\x83\x41", false},  // ピア in Shift_JIS
    };
    for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(ComposedCharacters, KanaWithAFollowingMark) {
    struct Case {
        std::string utf8;
        char32_t character;
        std::size_t length;  // bytes taken
    };
    const Case cases[] = {
        {"\xE3\x83\x8F\xE3\x82\x99", U'\x30D0', 6},  // ハ + voiced mark: バ
        {"\xE3\x83\x8F\xE3\x82\x9A", U'\x30D1', 6},  // ハ + semi-voiced mark: パ
        {"\xE3\x81\x8B\xE3\x82\x99", U'\x304C', 6},  // か: が
        {"\xE3\x81\xA4\xE3\x82\x99", U'\x3065', 6},  // つ: づ
        {"\xE3\x82\xA6\xE3\x82\x99", U'\x30F4', 6},  // ウ: ヴ
        {"\xE3\x83\xAF\xE3\x82\x99", U'\x30F7', 6},  // ワ: ヷ
        {"\xE3\x83\xBD\xE3\x82\x99", U'\x30FE', 6},  // ヽ: ヾ
        // The last kana of each row that composes.
        {"\xE3\x81\xA1\xE3\x82\x99", U'\x3062', 6},  // ち: ぢ
        {"\xE3\x83\x81\xE3\x82\x99", U'\x30C2', 6},  // チ: ヂ
        {"\xE3\x81\xA8\xE3\x82\x99", U'\x3069', 6},  // と: ど
        {"\xE3\x83\x88\xE3\x82\x99", U'\x30C9', 6},  // ト: ド
        {"\xE3\x81\xBB\xE3\x82\x99", U'\x307C', 6},  // ほ: ぼ
        {"\xE3\x83\x9B\xE3\x82\x9A", U'\x30DD', 6},  // ホ: ポ
        {"\xE3\x83\xB2\xE3\x82\x99", U'\x30FA', 6},  // ヲ: ヺ
        {"\xE3\x81\x8B\xE3\x82\x9A", U'\x304B', 3},  // か has no semi-voiced form
        {"\xE3\x82\xA2\xE3\x82\x99", U'\x30A2', 3},  // ア has no voiced form
        {"\xE3\x83\x90", U'\x30D0', 3},              // バ already composed
        {"a\xE3\x82\x99", U'a', 1},
        {"\xE3\x82\x99", U'\x3099', 3},
        {"\xF0\xA0\xAE\xB7", U'\x20BB7', 4},
    };
    for (const Case& c : cases) {
        std::size_t at = 0;
        EXPECT_EQ(next_composed_character(c.utf8, at), c.character) << testing::PrintToString(c.utf8);
        EXPECT_EQ(at, c.length) << testing::PrintToString(c.utf8);
    }
}

TEST(ShownName, InCodePage932) {
    struct Case {
        const char* what;
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"ASCII", "SONG.RCP", "SONG.RCP"},
        {"ASCII with \\ and ~", "a\\b~.rcp", "a\\b~.rcp"},
        {"Shift_JIS with 0x5C second byte", "\x95\x5C\x8E\xA6.R36", "\x95\x5C\x8E\xA6.R36"},  // 表示
        {"UTF-8 NFC", "\xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E.RCP", "\x83\x73\x83\x41\x83\x6D.RCP"},  // ピアノ
        {"UTF-8 NFD", "\xE3\x83\x8F\xE3\x82\x99\xE3\x82\xA4\xE3\x82\xAA\xE3\x83\xAA\xE3\x83\xB3.RCP",
         "\x83\x6F\x83\x43\x83\x49\x83\x8A\x83\x93.RCP"},                                         // バイオリン
        {"UTF-8 NFD semi-voiced", "\xE3\x83\x8F\xE3\x82\x9A", "\x83\x70"},                        // パ
        {"kanji outside code page 932", "\xF0\xA0\xAE\xB7\xE9\x87\x8E\xE5\xAE\xB6.RCP",
         "?\x96\xEC\x89\xC6.RCP"},                                                               // 𠮷野家
        {"composed kana outside code page 932", "\xE3\x83\xAF\xE3\x82\x99", "?"},                 // ヷ
        {"the last of the wa row outside code page 932", "\xE3\x83\xB2\xE3\x82\x99", "?"},      // ヺ
        {"the last of the ka row, hiragana", "\xE3\x81\xA1\xE3\x82\x99", "\x82\xC0"},           // ぢ
        {"the last of the ka row, katakana", "\xE3\x83\x81\xE3\x82\x99", "\x83\x61"},           // ヂ
        {"mark that combines with nothing", "a\xE3\x82\x99.RCP", "a?.RCP"},
        {"half-width katakana", "\xEF\xBD\xB1.RCP", "\xB1.RCP"},                                  // ｱ
        {"several pairs for one character", "\xE2\x85\xB0\xE2\x89\x92\xE2\x85\xA0\xEF\xBF\xA2",
         "\xFA\x40\x81\xE0\x87\x54\x81\xCA"},                                                    // ⅰ≒Ⅰ￢
        {"user area", "\xEE\x80\x80", "\xF0\x40"},
        // The six characters of JIS-based systems at their JIS positions;
        // the code points of Windows for the same positions beside them.
        {"wave dash", "\xE5\xA4\x8F\xE3\x80\x9C\xE7\xA7\x8B.RCP", "\x89\xC4\x81\x60\x8F\x48.RCP"},  // 夏〜秋
        {"JIS-based variants", "\xE2\x80\x96\xE2\x88\x92\xC2\xA2\xC2\xA3\xC2\xAC",
         "\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA"},
        {"Windows forms", "\xEF\xBD\x9E\xE2\x88\xA5\xEF\xBC\x8D\xEF\xBF\xA0\xEF\xBF\xA1\xEF\xBF\xA2",
         "\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA"},
        {"not UTF-8: Latin-1", "caf\xE9.rcp", "caf\xE9.rcp"},
        {"not UTF-8: a lone first byte", "\x95.RCP", "\x95.RCP"},
        {"ESC in ASCII", "a\x1B[2Jb.RCP", "a?[2Jb.RCP"},
        {"LF and BEL in ASCII", "\nA\x07.RCP", "?A?.RCP"},
        {"DEL and NUL", std::string("\x7F" "A\0B", 4), "?A?B"},
        {"ESC in UTF-8", "\xE3\x83\x94\x1B\xE3\x82\xA2", "\x83\x73?\x83\x41"},
        {"LF after a Shift_JIS first byte", "\x95\n.RCP", "\x95?.RCP"},
        {"ESC after a Shift_JIS first byte", "\x95\x1B\x8E\xA6", "\x95?\x8E\xA6"},
    };
    for (const Case& c : cases) EXPECT_EQ(name_in_cp932(c.name), c.shown) << c.what;
}


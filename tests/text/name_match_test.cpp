// The wildcard matcher of the directory search, character by character in
// UTF-8 and in Shift_JIS names.
#include <gtest/gtest.h>

#include <string>

#include "text/name_match.h"

namespace {

// UTF-8 spellings of the names used below.
const std::string hyouji = "\xE8\xA1\xA8\xE7\xA4\xBA";              // 表示
const std::string piano = "\xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E";   // ピアノ
const std::string ano = "\xE3\x82\xA2\xE3\x83\x8E";                 // アノ
const std::string violin = "\xE3\x83\x90\xE3\x82\xA4\xE3\x82\xAA\xE3\x83\xAA\xE3\x83\xB3";  // バイオリン
const std::string violin_decomposed =
    "\xE3\x83\x8F\xE3\x82\x99\xE3\x82\xA4\xE3\x82\xAA\xE3\x83\xAA\xE3\x83\xB3";  // ハ U+3099 イオリン
const std::string iorin = "\xE3\x82\xA4\xE3\x82\xAA\xE3\x83\xAA\xE3\x83\xB3";    // イオリン
// Shift_JIS spellings.
const std::string hyouji_sjis = "\x95\x5C\x8E\xA6";  // 表示
const std::string hyou_sjis = "\x95\x5C";            // 表

struct Case {
    std::string pattern;
    std::string name;
    bool matches;
};

const Case cases[] = {
    // Plain names, "*" and "?".
    {"SONG.RCP", "SONG.RCP", true},
    {"SONG.RCP", "SONG.R36", false},
    {"A?C.RCP", "ABC.RCP", true},
    {"A?C.RCP", "AC.RCP", false},
    {"A*C.RCP", "AC.RCP", true},
    {"A*C.RCP", "AXYZC.RCP", true},
    {"A*C.RCP", "AXYZ.RCP", false},
    {"*.*", "ANY.RCP", true},
    {"*.R??", "ANY.R36", true},
    {"*.R?", "ANY.R36", false},
    // ASCII letters in either case, other bytes exactly.
    {"*.RCP", "song.rcp", true},
    {"song.rcp", "SONG.RCP", true},
    {"\xEF\xBD\x81.RCP", "\xEF\xBC\xA1.RCP", false},  // full-width a and A
    // Base name and extension split at the last ".".
    {"*.RCP", "a.b.rcp", true},
    {"a.*", "a.b.rcp", false},
    {"a.b.*", "a.b.rcp", true},
    {"*.*", "README", true},  // "*" takes the empty extension
    {"*", "README", true},
    {"*", "SONG.RCP", false},  // no "." in the pattern: the extension must be empty
    {"*.", "README", true},
    {"SONG*.*", "SONG.X", true},
    {"SONG**.*", "SONG.X", true},
    {"SONG**.*", "SONGBOOK.RCP", true},
    {"SONG**", "SONGS", true},
    {"SONG**", "SONG.X", false},
    {"S*N*G*.*", "SING.RCP", true},
    {"S*N*G*.*", "SIGN.RCP", false},
    // UTF-8 names: one character per sequence.
    {"??.R36", hyouji + ".R36", true},
    {"?.R36", hyouji + ".R36", false},
    {"???.R36", hyouji + ".R36", false},
    {"?" + ano + ".*", piano + ".RCP", true},
    {"*.RCP", piano + ".rcp", true},
    {piano + ".*", piano + ".RCP", true},
    {"?" + ano + ".*", ano + ".RCP", false},
    // Composed and decomposed kana are one character.
    {violin + ".RCP", violin_decomposed + ".RCP", true},
    {violin_decomposed + ".RCP", violin + ".RCP", true},
    {"?" + iorin + ".RCP", violin_decomposed + ".RCP", true},
    {"??" + iorin + ".RCP", violin_decomposed + ".RCP", false},
    {"?.RCP", "a\xE3\x82\x99.RCP", false},  // a mark that combines with nothing is a character
    {"??.RCP", "a\xE3\x82\x99.RCP", true},
    // Shift_JIS names: a pair is one character, its 0x5C second byte included.
    {"?.RCP", hyou_sjis + ".RCP", true},
    {"??.R36", hyouji_sjis + ".R36", true},
    {hyou_sjis + "*.R36", hyouji_sjis + ".R36", true},
    {"*\\.RCP", hyou_sjis + ".RCP", false},  // the star never ends inside a pair
    {"*\\.RCP", hyou_sjis + "\\.RCP", true},
    {"?.RCP", "\x95.RCP", true},               // a first byte before "." stands alone
    {"?.RCP", "\xE9.RCP", true},               // a Latin-1 byte
    {"?\x95*.RCP", "A\x95.RCP", true},  // "*" never taken as a second byte
    // Each text is read by its own kind, and characters are compared by
    // their code page 932 form: 表 in UTF-8 is 表 in Shift_JIS.
    {hyou_sjis + ".RCP", "\xE8\xA1\xA8.RCP", true},
    {"\xE8\xA1\xA8*.R36", hyouji_sjis + ".R36", true},
    {hyouji + ".R36", hyouji_sjis + ".R36", true},
    {hyouji + ".R36", hyou_sjis + "\x8E\xA7.R36", false},  // 表 and the pair after 示
    {"??.RCP", hyou_sjis + "A.RCP", true},
    // Half-width katakana: one byte each in Shift_JIS, ｱｲ in UTF-8 too.
    {"??.RCP", "\xB1\xB2.RCP", true},
    {"?.RCP", "\xB1\xB2.RCP", false},
    {"\xEF\xBD\xB1\xEF\xBD\xB2.RCP", "\xB1\xB2.RCP", true},
    {"\xB1*.RCP", "\xEF\xBD\xB1\xEF\xBD\xB2.RCP", true},
    {"\xEF\xBD\xB1.RCP", "\xB2.RCP", false},
    // A character that code page 932 lacks is only itself, never the "?" it shows as.
    {"\xF0\xA0\xAE\xB7.RCP", "?.RCP", false},
    {"\xF0\xA0\xAE\xB7.RCP", "\xF0\xA0\xAE\xB7.RCP", true},
    {"?.RCP", "\xF0\xA0\xAE\xB7.RCP", true},
    // The wave dash of JIS-based systems (U+301C) is the one of Windows
    // (U+FF5E): both are 0x81 0x60.
    {"\xE3\x80\x9C.RCP", "\xEF\xBD\x9E.RCP", true},
    {"\x81\x60.RCP", "\xE3\x80\x9C.RCP", true},
    {"\xE3\x80\x9C.RCP", "\x81\x61.RCP", false},
};

}  // namespace

TEST(NameMatch, EachCase) {
    for (const Case& c : cases)
        EXPECT_EQ(name_matches(c.pattern, c.name), c.matches)
            << testing::PrintToString(c.pattern) << " against " << testing::PrintToString(c.name);
}

TEST(NameMatch, DoubledStarsMatchAsOneStar) {
    const char* names[] = {"SONG", "SONGS", "SONG1", "SON", "XSONG", "SONGBOOK"};
    for (const char* name : names) {
        EXPECT_EQ(name_matches("SONG**", name), name_matches("SONG*", name)) << name;
        EXPECT_EQ(name_matches("**SONG", name), name_matches("*SONG", name)) << name;
    }
}

TEST(NameMatch, ManyStarsOnALongNameEndWithoutMatching) {
    // A matcher that tries every split of the name between the stars would
    // not end on this; one that retries only the last star does at once.
    std::string name(5000, 'a');
    EXPECT_FALSE(name_matches("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b.RCP", name + ".RCP"));
    EXPECT_TRUE(name_matches("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*.RCP", name + ".RCP"));
}

// Every ASCII letter equals its other case, in the base name and in the
// extension, in ASCII, UTF-8 and Shift_JIS names alike; nothing else folds.
TEST(NameMatch, EveryAsciiLetterMatchesInEitherCase) {
    const std::string others[] = {"", piano, "\x83\x73"};
    for (char lower = 'a'; lower <= 'z'; ++lower) {
        const char upper = static_cast<char>(lower - 'a' + 'A');
        for (const std::string& other : others) {
            const std::string small = other + lower + "." + lower;
            const std::string capital = other + upper + "." + upper;
            EXPECT_TRUE(name_matches(small, capital)) << testing::PrintToString(small);
            EXPECT_TRUE(name_matches(capital, small)) << testing::PrintToString(capital);
            EXPECT_TRUE(name_matches(small, small)) << testing::PrintToString(small);
            EXPECT_FALSE(name_matches(small, other + static_cast<char>(upper + 1) + "." + upper))
                << testing::PrintToString(small);
        }
    }
    // The bytes beside the letters, which differ from each other by 0x20 as
    // the cases do, and Shift_JIS pairs whose second bytes are such letters.
    const std::pair<std::string, std::string> unlike[] = {
        {"@", "`"}, {"[", "{"}, {"\\", "|"}, {"]", "}"}, {"^", "~"}, {"_", "\x7F"},
        {"\x82\x60", "\x82\x81"}, {"\x83\x41", "\x83\x61"}, {"\x83\x5A", "\x83\x7A"},
    };
    for (const auto& [one, other] : unlike) {
        EXPECT_FALSE(name_matches(one + ".RCP", other + ".RCP")) << testing::PrintToString(one);
        EXPECT_FALSE(name_matches(other + ".RCP", one + ".RCP")) << testing::PrintToString(other);
        EXPECT_FALSE(name_matches("A." + one, "A." + other)) << testing::PrintToString(one);
    }
}

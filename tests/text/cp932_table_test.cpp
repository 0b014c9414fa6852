// The committed code page 932 table: every block held in full, the reverse
// choice of pair where several give one character, and both directions
// against the system's iconv "CP932", where there is one, so that the
// table cannot drift from the converter it was generated from.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "text/cp932_table.h"
#include "text/sjis.h"

#ifdef VORN_HAVE_ICONV
#include <iconv.h>
#endif

namespace {

// The pair's table entry, 0 where there is none.
unsigned table_value(unsigned code) {
    // A pair is its lead byte in the high half and its trail in the low half: 0x889F gives row
    // cp932_row(0x88), column 0x9F - 0x40 = 0x5F. The byte checks must come first, since the
    // unsigned subtraction would wrap for a trail below 0x40 and index far outside the row.
    unsigned lead = code >> 8;
    unsigned trail = code & 0xFF;
    if (!is_lead_byte(static_cast<unsigned char>(lead)) || !is_trail_byte(static_cast<unsigned char>(trail)))
        return 0;
    return cp932_pair_rows[cp932_row(static_cast<unsigned char>(lead))][trail - 0x40];
}

// Every pair with its character, in rising order of the pair.
std::map<unsigned, unsigned> all_pairs() {
    std::map<unsigned, unsigned> pairs;
    // The range also crosses codes whose low byte is no trail, such as 0x8100; table_value gives 0
    // for them, so they are left out of the map.
    for (unsigned code = 0x8100; code <= 0xFCFF; ++code)
        if (unsigned value = table_value(code); value != 0) pairs[code] = value;
    return pairs;
}

#ifdef VORN_HAVE_ICONV
// Owns one iconv descriptor. Copying is deleted because two owners would close the same descriptor
// twice. Callers check usable() before they pass it to convert().
struct Converter {
    iconv_t handle;
    Converter(const char* to, const char* from) : handle(iconv_open(to, from)) {}
    ~Converter() {
        if (usable()) iconv_close(handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as -1 cast to iconv_t, not as a null pointer.
    bool usable() const { return handle != reinterpret_cast<iconv_t>(-1); }
};

// All of `in` converted, or "" when the converter refuses any of it.
std::string convert(const Converter& converter, const std::string& in) {
    // Null buffers return the descriptor to its initial state, so an input refused in an earlier
    // call cannot affect this one.
    iconv(converter.handle, nullptr, nullptr, nullptr, nullptr);
    std::string copy = in;
    char* in_at = copy.data();
    std::size_t in_left = copy.size();
    char out[32];
    char* out_at = out;
    std::size_t out_left = sizeof out;
    // An incomplete or invalid sequence and a full output buffer all return -1. Other results
    // count irreversible conversions and are accepted.
    if (iconv(converter.handle, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) return "";
    // The length comes from the room used up, as UTF-32 output contains zero bytes that would end
    // a C string early.
    return std::string(out, sizeof out - out_left);
}

// Little-endian without a byte order mark: 0x4E9C becomes 9C 4E 00 00.
std::string utf32(unsigned value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16), '\0'};
}
#endif

}  // namespace

TEST(Cp932Table, EveryBlockHeldInFull) {
    struct Block {
        const char* name;
        unsigned first;
        unsigned last;
        int count;
    };
    // JIS X 0208 has 524 non-kanji, 2965 level 1 and 3390 level 2 kanji; the
    // row 13, the extension rows and the ten user rows of 188 complete code page 932.
    const Block blocks[] = {
        {"JIS X 0208 non-kanji", 0x8140, 0x84BE, 524},
        {"row 13", 0x8740, 0x879C, 83},
        {"JIS X 0208 level 1", 0x889F, 0x9872, 2965},
        {"JIS X 0208 level 2", 0x989F, 0xEAA4, 3390},
        {"extension rows 0xED-0xEE", 0xED40, 0xEEFC, 374},
        {"user area", 0xF040, 0xF9FC, 1880},
        {"extension rows 0xFA-0xFC", 0xFA40, 0xFC4B, 388},
    };
    int in_blocks = 0;
    for (const Block& block : blocks) {
        int count = 0;
        // Codes with an invalid trail inside a range add 0, so the user area counts 10 leads of
        // 188 trails, 1880.
        for (unsigned code = block.first; code <= block.last; ++code) count += table_value(code) != 0;
        EXPECT_EQ(count, block.count) << block.name;
        in_blocks += block.count;
    }
    // The blocks do not overlap and their expected counts add up to 9604. A larger map means an
    // entry lies in a gap between them.
    EXPECT_EQ(static_cast<int>(all_pairs().size()), in_blocks) << "pairs outside the blocks";
}

TEST(Cp932Table, UserAreaInOrderFromE000) {
    unsigned expected = 0xE000;
    for (unsigned lead = 0xF0; lead <= 0xF9; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            // The skip leaves `expected` alone, so the characters run on across the gap: 0xF07E
            // gives U+E03E and 0xF080 gives U+E03F.
            if (trail == 0x7F) continue;
            ASSERT_EQ(table_value(lead << 8 | trail), expected) << std::hex << lead << " " << trail;
            ++expected;
        }
    // After the loops `expected` is one past the last character: 0xE000 + 1880 - 1 is 0xE757.
    EXPECT_EQ(expected - 1, 0xE757u);
}

TEST(Cp932Table, ReverseKeepsTheLowestPairOutsideTheDuplicateExtensionRows) {
    std::map<unsigned, std::vector<unsigned>> pairs_of;
    // all_pairs() is walked in rising order, so each vector is sorted and its front is the lowest
    // pair.
    for (const auto& [code, value] : all_pairs()) pairs_of[value].push_back(code);

    ASSERT_EQ(cp932_reverse_count, pairs_of.size());
    for (std::size_t i = 0; i < cp932_reverse_count; ++i) {
        if (i > 0) {
            // Strictly rising order also rules out a character listed twice.
            ASSERT_LT(cp932_reverse[i - 1].unicode, cp932_reverse[i].unicode);
        }
        const std::vector<unsigned>& codes = pairs_of[cp932_reverse[i].unicode];
        // The lowest pair stands only if all of them lie in 0xED40-0xEEFC. U+2252 has 0x81E0,
        // 0x8790 and 0xFA5B and keeps 0x81E0; U+7E8A has 0xED40 and 0xFA5C and takes 0xFA5C.
        unsigned wanted = codes.front();
        for (unsigned code : codes) {
            if (code < 0xED40 || code > 0xEEFC) {
                wanted = code;
                break;
            }
        }
        ASSERT_EQ(cp932_reverse[i].code, wanted) << "U+" << std::hex << cp932_reverse[i].unicode;
    }
}

#ifdef VORN_HAVE_ICONV

TEST(Cp932Table, PairsAsTheSystemIconvReadsThem) {
    Converter converter("UTF-32LE", "CP932");
    if (!converter.usable()) {
        GTEST_SKIP() << "iconv has no CP932 converter here";
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!is_lead_byte(static_cast<unsigned char>(lead))) continue;
        // Trails run over all 256 values, so the converter must also refuse the pairs that
        // table_value rejects, not just agree on the assigned ones.
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            std::string got = convert(converter, {static_cast<char>(lead), static_cast<char>(trail)});
            unsigned value = table_value(lead << 8 | trail);
            ASSERT_EQ(got, value != 0 ? utf32(value) : "") << std::hex << lead << " " << trail;
        }
    }
}

TEST(Cp932Table, ReverseAsTheSystemIconvWritesIt) {
    Converter converter("CP932", "UTF-32LE");
    if (!converter.usable()) {
        GTEST_SKIP() << "iconv has no CP932 converter here";
    }
    for (std::size_t i = 0; i < cp932_reverse_count; ++i) {
        unsigned code = cp932_reverse[i].code;
        std::string pair = {static_cast<char>(code >> 8), static_cast<char>(code)};
        // Where several pairs give one character, this holds the table to the very pair iconv
        // picks.
        ASSERT_EQ(convert(converter, utf32(cp932_reverse[i].unicode)), pair)
            << "U+" << std::hex << cp932_reverse[i].unicode;
    }
}

#endif

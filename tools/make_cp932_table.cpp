// Writes src/text/cp932_table.cpp, the double-byte part of code page 932
// in both directions, from the C library's iconv converter "CP932":
//   c++ -std=c++20 -O2 -Wall -Wextra -o make_cp932_table tools/make_cp932_table.cpp
//   ./make_cp932_table > src/text/cp932_table.cpp
// It refuses to write a table unless the converter maps the single bytes as
// code page 932 does and holds every block of pairs in full (counts below).
// Where several pairs give one character, the reverse table keeps the lowest
// pair that is not in 0xED40-0xEEFC, as Windows writes code page 932.
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#ifdef __GLIBC__
#include <gnu/libc-version.h>
#endif

namespace {

struct Block {
    const char* name;
    unsigned first;
    unsigned last;
    int count;  // assigned pairs the block holds in code page 932
};

constexpr Block blocks[] = {
    {"JIS X 0208 non-kanji", 0x8140, 0x84BE, 524},
    {"row 13", 0x8740, 0x879C, 83},
    {"JIS X 0208 level 1 kanji", 0x889F, 0x9872, 2965},
    {"JIS X 0208 level 2 kanji", 0x989F, 0xEAA4, 3390},
    {"extension rows 0xED-0xEE", 0xED40, 0xEEFC, 374},
    {"user area", 0xF040, 0xF9FC, 1880},
    {"extension rows 0xFA-0xFC", 0xFA40, 0xFC4B, 388},
};

bool is_lead(unsigned c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_trail(unsigned c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }
bool in_duplicate_extension_rows(unsigned code) { return code >= 0xED40 && code <= 0xEEFC; }

// The one character that `length` bytes convert to in full, or -1.
long convert(iconv_t converter, const unsigned char* bytes, std::size_t length) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {static_cast<char>(bytes[0]), length > 1 ? static_cast<char>(bytes[1]) : '\0'};
    char* in_at = in;
    std::size_t in_left = length;
    unsigned char out[16];
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    iconv(converter, &in_at, &in_left, &out_at, &out_left);
    if (in_left != 0 || sizeof out - out_left != 4) return -1;
    return static_cast<long>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<unsigned long>(out[3]) << 24);
}

int row_of(unsigned lead) { return lead <= 0x9F ? static_cast<int>(lead - 0x81) : static_cast<int>(lead - 0xE0 + 31); }

}  // namespace

int main() {
    iconv_t converter = iconv_open("UTF-32LE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "make_cp932_table: iconv has no CP932 converter\n");
        return 1;
    }
    bool sound = true;

    for (unsigned byte = 0; byte < 0x100; ++byte) {
        if (is_lead(byte)) continue;
        unsigned char in[1] = {static_cast<unsigned char>(byte)};
        long got = convert(converter, in, 1);
        long want = byte < 0x80 ? static_cast<long>(byte)
                    : (byte >= 0xA1 && byte <= 0xDF) ? static_cast<long>(0xFF61 + byte - 0xA1)
                                                     : -1;
        if (got == want) continue;
        if (byte < 0x80) {
            std::fprintf(stderr, "note: iconv maps 0x%02X to U+%04lX; code page 932 keeps ASCII\n", byte, got);
        } else {
            std::fprintf(stderr, "make_cp932_table: byte 0x%02X gives %ld\n", byte, got);
            sound = false;
        }
    }

    std::vector<std::array<std::uint16_t, 189>> rows(60);
    std::map<long, std::vector<unsigned>> codes_of;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!is_lead(lead)) continue;
        for (unsigned trail = 0; trail < 0x100; ++trail) {
            unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            long got = convert(converter, in, 2);
            if (got < 0) continue;
            bool out_of_table = !is_trail(trail) || got > 0xFFFF || got < 0x80 || got == 0xFFFD ||
                                (got >= 0xFF61 && got <= 0xFF9F);
            if (out_of_table) {
                std::fprintf(stderr, "make_cp932_table: pair %02X %02X gives U+%04lX\n", lead, trail, got);
                sound = false;
                continue;
            }
            rows[row_of(lead)][trail - 0x40] = static_cast<std::uint16_t>(got);
            codes_of[got].push_back(lead << 8 | trail);
        }
    }
    iconv_close(converter);

    int total = 0;
    for (const Block& block : blocks) {
        int count = 0;
        for (unsigned code = block.first; code <= block.last; ++code)
            if (is_lead(code >> 8) && is_trail(code & 0xFF) && rows[row_of(code >> 8)][(code & 0xFF) - 0x40] != 0) ++count;
        std::fprintf(stderr, "%-28s %04X-%04X: %4d pairs\n", block.name, block.first, block.last, count);
        if (count != block.count) {
            std::fprintf(stderr, "make_cp932_table: %s holds %d pairs, not %d\n", block.name, count, block.count);
            sound = false;
        }
        total += block.count;
    }
    int mapped = 0;
    for (const auto& [unicode, codes] : codes_of) mapped += static_cast<int>(codes.size());
    if (mapped != total) {
        std::fprintf(stderr, "make_cp932_table: %d pairs in all, %d of them in the blocks\n", mapped, total);
        sound = false;
    }
    if (!sound) return 1;

    std::printf("// Code page 932 pairs, both ways. Generated by tools/make_cp932_table.cpp\n");
#ifdef __GLIBC__
    std::printf("// from the iconv converter \"CP932\" of the C library %s; do not edit, rerun it.\n", gnu_get_libc_version());
#else
    std::printf("// from the C library's iconv converter \"CP932\"; do not edit, rerun it.\n");
#endif
    std::printf("#include \"text/cp932_table.h\"\n\n");
    std::printf("const std::uint16_t cp932_pair_rows[cp932_row_count][cp932_trail_count] = {\n");
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!is_lead(lead)) continue;
        const std::array<std::uint16_t, 189>& row = rows[row_of(lead)];
        bool empty = true;
        for (int i = 0; i < 189; ++i) empty = empty && row[i] == 0;
        if (empty) {
            std::printf("    {},  // 0x%02X: unassigned\n", lead);
            continue;
        }
        std::printf("    // 0x%02X\n    {", lead);
        for (int i = 0; i < 189; ++i) {
            if (i > 0) std::printf(i % 12 == 0 ? ",\n     " : ", ");
            std::printf("0x%04X", row[i]);
        }
        std::printf("},\n");
    }
    std::printf("};\n\n");

    std::printf("const Cp932Reverse cp932_reverse[] = {\n");
    int in_line = 0;
    for (const auto& [unicode, codes] : codes_of) {
        // The codes come in rising order.
        unsigned chosen = codes.front();
        for (unsigned code : codes) {
            if (!in_duplicate_extension_rows(code)) {
                chosen = code;
                break;
            }
        }
        std::printf(in_line == 0 ? "    " : " ");
        std::printf("{0x%04lX, 0x%04X},", unicode, chosen);
        if (++in_line == 8) {
            std::printf("\n");
            in_line = 0;
        }
    }
    if (in_line != 0) std::printf("\n");
    std::printf("};\n\n");
    std::printf("const std::size_t cp932_reverse_count = sizeof cp932_reverse / sizeof cp932_reverse[0];\n");
    return 0;
}

// Damaged song files listed as a whole, in-process, the way the program lists
// a found file: a song cut at every length, byte flips of it, and the bodies
// that the format leaves open (no end record, a partial record, chains of a
// thousand records, sixteen thousand nested repeats, out-of-table keys).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/parse_options.h"
#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "song_builder/rcp_builder.h"

namespace {

const std::string song_name = "SONG.RCP";

// A song file in a directory of its own, listed in-process with the switches
// of a command line. The entry stays the same whatever the bytes, so that the
// file lines of all listings agree.
struct SongFile {
    std::string directory = make_temp_dir() + "/";
    std::uint32_t entry_size = 0;

    std::string path() const { return directory + song_name; }

    Captured list(const Bytes& bytes, const std::vector<std::string>& switches) const {
        write_file(path(), bytes);
        std::vector<const char*> argv = {"vorn"};
        for (const std::string& s : switches) argv.push_back(s.c_str());
        argv.push_back(song_name.c_str());
        const CommandLine command = parse_options(static_cast<int>(argv.size()), argv.data());
        EXPECT_FALSE(command.show_usage);
        FindEntry entry;
        entry.name = song_name;
        entry.shown_name = song_name;
        entry.size = entry_size;
        entry.date = (12 << 9) | (3 << 5) | 5;      // 1992-03-05
        entry.time = (14 << 11) | (7 << 5) | 15;    // 14:07:30
        return capture_output(command.options, [&](Run& run) { list_file(run, directory, entry); });
    }
};

Bytes first_bytes(const Bytes& bytes, std::size_t length) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// Where each track block lies in the file, read from the size words.
struct Block {
    std::size_t start;
    std::size_t end;
    std::size_t body_length;
};

std::vector<Block> blocks_of(const Bytes& song, std::size_t count) {
    std::vector<Block> blocks;
    std::size_t at = 1414;
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t size = song.at(at) | song.at(at + 1) << 8;
        blocks.push_back({at, at + size, size - 44});
        at += size;
    }
    return blocks;
}

// Where the output of each block begins in a whole listing, and where its
// event lines begin: the full header block opens with its "Truck No." line
// and ends with the underline of the column heading; the compact header of
// /M opens with its "TR." line and is written by the walk itself. A block
// with no output of its own begins where the next one does.
struct Layout {
    std::vector<std::size_t> begins;       // index k - 1 for block k
    std::vector<std::size_t> event_lines;  // index k - 1 for block k
};

Layout layout_of(const std::string& listing, std::size_t count, bool measure_range) {
    Layout layout;
    layout.begins.assign(count + 1, listing.size());
    layout.event_lines.assign(count, listing.size());
    for (std::size_t k = count; k-- > 0;) {
        char marker[64];
        if (measure_range)
            std::snprintf(marker, sizeof marker, "\r\n\r\n======== TR. %2zu === CH.", k + 1);
        else
            std::snprintf(marker, sizeof marker, "\r\n\r\n=======  Truck No.%3zu  ======= ", k + 1);
        std::size_t at = listing.find(marker);
        layout.begins[k] = at == std::string::npos ? layout.begins[k + 1] : at;
        layout.event_lines[k] = layout.begins[k];
        if (!measure_range && at != std::string::npos) {
            const std::string underline = "------------------------------ \r\n";
            std::size_t rule = listing.find(underline, at);
            if (rule != std::string::npos && rule < layout.begins[k + 1])
                layout.event_lines[k] = rule + underline.size();
        }
    }
    return layout;
}

struct CutResult {
    std::size_t listed;  // bytes of the whole listing that the cut file lists
    bool message;        // the cannot-read message follows
};

// What a file cut after `length` bytes must list. The song header is read
// whole or the file is not listed; each track header (all of them lie before
// the 18th block here) is read whole or the listing ends with the message; a
// selected body of more than 4 bytes is read whole, after its header block,
// or the listing ends with the message. Every other block is passed by a
// seek, which succeeds beyond the end of a file.
CutResult expected_cut(const std::vector<Block>& blocks, const Layout& layout, std::size_t whole,
                       int track, std::size_t length) {
    if (length < 1414) return {0, true};
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const bool selected = track == 0 || track == static_cast<int>(k + 1);
        if (length < blocks[k].start + 44) return {layout.begins[k], true};
        if (!selected) continue;
        if (blocks[k].body_length > 4 && length < blocks[k].end) return {layout.event_lines[k], true};
        if (track != 0) break;  // the one selected block ends the file's listing
    }
    return {whole, false};
}

const std::size_t demo_blocks = 5;  // the demo song's track count byte

void sweep_cuts(const std::vector<std::string>& switches, int track, bool measure_range) {
    const Bytes song = demo_song();
    SongFile file;
    file.entry_size = static_cast<std::uint32_t>(song.size());
    const Captured whole = file.list(song, switches);
    ASSERT_EQ(whole.errors, "");
    const std::vector<Block> blocks = blocks_of(song, demo_blocks);
    ASSERT_EQ(blocks.back().end, song.size());
    const Layout layout = layout_of(whole.listing, demo_blocks, measure_range);
    // Blocks 1-4 are walked and have output of their own; block 5 has an empty body.
    for (std::size_t k = 0; k < 4; ++k) {
        if (track == 0 || track == static_cast<int>(k + 1)) {
            ASSERT_LT(layout.begins[k], whole.listing.size()) << "block " << k + 1;
        }
    }

    for (std::size_t length = 0; length <= song.size(); ++length) {
        const Captured cut = file.list(first_bytes(song, length), switches);
        const CutResult expected = expected_cut(blocks, layout, whole.listing.size(), track, length);
        ASSERT_EQ(cut.listing, whole.listing.substr(0, expected.listed)) << "cut after " << length << " bytes";
        ASSERT_EQ(cut.errors, expected.message ? cannot_read(file.path()) : "")
            << "cut after " << length << " bytes";
    }
}

TEST(DamagedFiles, EveryCutListsWhatComesBeforeIt) {
    SCOPED_TRACE("no switches");
    sweep_cuts({}, 0, false);
}

TEST(DamagedFiles, EveryCutUnderHexColumn) {
    SCOPED_TRACE("/D /S");
    sweep_cuts({"/D", "/S"}, 0, false);
}

TEST(DamagedFiles, EveryCutWithOneTrackSelected) {
    SCOPED_TRACE("/T3");
    sweep_cuts({"/T3"}, 3, false);
}

TEST(DamagedFiles, EveryCutUnderMeasureRange) {
    SCOPED_TRACE("/M1-2 /D");
    sweep_cuts({"/M1-2", "/D"}, 0, true);
}

// ---- Byte flips.

struct Random {
    std::uint32_t state;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    std::size_t below(std::size_t n) { return next() % n; }
};

TEST(DamagedFiles, FlipsInsideABodyChangeOnlyThatTrack) {
    const Bytes song = demo_song();
    const std::vector<Block> blocks = blocks_of(song, demo_blocks);
    SongFile file;
    file.entry_size = static_cast<std::uint32_t>(song.size());
    Random random{0x2545F491};
    for (const std::vector<std::string>& switches : {std::vector<std::string>{}, {"/D"}}) {
        const Captured whole = file.list(song, switches);
        const Layout layout = layout_of(whole.listing, demo_blocks, false);
        for (int trial = 0; trial < 60; ++trial) {
            const std::size_t k = random.below(4);  // blocks 1-4 have bodies that are walked
            Bytes flipped = song;
            std::string where = "block " + std::to_string(k + 1) + ", bytes";
            for (std::size_t n = 1 + random.below(4); n > 0; --n) {
                std::size_t at = blocks[k].start + 44 + random.below(blocks[k].body_length);
                flipped[at] ^= static_cast<std::uint8_t>(1 + random.below(255));
                // Two appends: GCC 12 warns falsely (-Wrestrict) on " " + std::string.
                where += ' ';
                where += std::to_string(at);
            }
            SCOPED_TRACE(where + (switches.empty() ? "" : ", /D"));
            const Captured first = file.list(flipped, switches);
            const Captured second = file.list(flipped, switches);
            EXPECT_EQ(first.listing, second.listing);
            EXPECT_EQ(first.errors, second.errors);
            EXPECT_EQ(first.errors, "");
            // Everything up to the block's first event line, and everything from the next block on.
            const std::size_t before = layout.event_lines[k];
            const std::size_t after = whole.listing.size() - layout.begins[k + 1];
            ASSERT_GE(first.listing.size(), before + after);
            EXPECT_EQ(first.listing.substr(0, before), whole.listing.substr(0, before));
            EXPECT_EQ(first.listing.substr(first.listing.size() - after), whole.listing.substr(layout.begins[k + 1]));
        }
    }
}

TEST(DamagedFiles, FlipsAnywhereGiveTheSameOutputTwice) {
    const Bytes song = demo_song();
    SongFile file;
    file.entry_size = static_cast<std::uint32_t>(song.size());
    Random random{0x9E3779B9};
    for (int trial = 0; trial < 120; ++trial) {
        Bytes flipped = song;
        std::string where = "bytes";
        for (std::size_t n = 1 + random.below(8); n > 0; --n) {
            // A quarter of the flips go to the song header's first bytes and
            // the size words, where they change the most.
            std::size_t at = random.below(song.size());
            if (random.below(4) == 0) {
                const std::size_t hot[] = {0, 31, 0x1C4, 0x1E6, 1414, 1415};
                at = hot[random.below(6)];
            }
            flipped[at] ^= static_cast<std::uint8_t>(1 + random.below(255));
            where += ' ';
            where += std::to_string(at);
        }
        const std::vector<std::string> switches = trial % 3 == 0   ? std::vector<std::string>{"/D"}
                                                  : trial % 3 == 1 ? std::vector<std::string>{"/M2-3"}
                                                                   : std::vector<std::string>{};
        SCOPED_TRACE(where);
        const Captured first = file.list(flipped, switches);
        const Captured second = file.list(flipped, switches);
        EXPECT_EQ(first.listing, second.listing);
        EXPECT_EQ(first.errors, second.errors);
        const std::string path = file.path();
        EXPECT_TRUE(first.errors.empty() || first.errors == cannot_read(path) ||
                    first.errors == foreign(path))
            << first.errors;
        if (first.errors == foreign(path))
            EXPECT_EQ(first.listing, "");
        else
            EXPECT_EQ(first.listing.rfind("\r\nFILE NAME :SONG.RCP ", 0), 0u);
    }
}

// ---- Size words below 44.

TEST(DamagedFiles, SizeWordBelowFortyFourEndsTheFileBeforeThatBlock) {
    const Bytes song = demo_song();
    const std::size_t third = blocks_of(song, demo_blocks)[2].start;
    SongFile file;
    file.entry_size = static_cast<std::uint32_t>(song.size());
    struct Case {
        std::vector<std::string> switches;
        bool measure_range;
        bool block_read;  // block 3 is reached: /T2 ends the file's listing before it
    };
    const std::vector<Case> cases = {
        {{}, false, true}, {{"/D"}, false, true}, {{"/M1-2"}, true, true},
        {{"/T4"}, false, true},  // read though not selected
        {{"/T2"}, false, false},
    };
    for (unsigned size_word : {0u, 1u, 43u}) {
        Bytes damaged = song;
        damaged[third] = static_cast<std::uint8_t>(size_word);
        damaged[third + 1] = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE("size word " + std::to_string(size_word) + " " +
                         (c.switches.empty() ? "" : c.switches[0]));
            const Captured whole = file.list(song, c.switches);
            const Captured listed = file.list(damaged, c.switches);
            if (!c.block_read) {
                EXPECT_EQ(listed.listing, whole.listing);
                EXPECT_EQ(listed.errors, "");
                continue;
            }
            const Layout layout = layout_of(whole.listing, demo_blocks, c.measure_range);
            EXPECT_EQ(listed.listing, whole.listing.substr(0, layout.begins[2]));
            EXPECT_EQ(listed.errors, cannot_read(file.path()));
        }
    }
}

// ---- Bodies that the format leaves open, in a whole file.

// The walk's lines of block 1: what follows the underline of its column heading.
std::string event_lines_of_first_track(const std::string& listing) {
    const std::string underline = "------------------------------ \r\n";
    std::size_t rule = listing.find(underline);
    if (rule == std::string::npos) return "(no column heading)";
    return listing.substr(rule + underline.size());
}

std::string hex(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    char text[16];
    std::snprintf(text, sizeof text, "%4.2X%3.2X%3.2X%3.2X", a, b, c, d);
    return text;
}

const std::string end_line = std::string(10, ' ') + ";***  Truck End  ***";
const std::string note_60 = "          :C 4  60  48  40 100 ";  // note 60, step 48, gate 40, velocity 100

TEST(DamagedFiles, BodyWithAPartialRecordAndNoEndRecordInAFile) {
    // Block 1 ends with the first two bytes of a measure end; block 2 follows it.
    SongBuilder song;
    song.track_count(2);
    TrackBuilder& first = song.add_track();
    first.note(60, 48, 40, 100).measure_end().note(62, 30, 20, 90);
    first.body.push_back(0xFD);
    first.body.push_back(0x00);
    TrackBuilder& second = song.add_track();
    second.note(64, 12, 10, 80).end();
    for (bool hex_column : {false, true}) {
        SCOPED_TRACE(hex_column ? "/D" : "no switches");
        SongFile file;
        const Captured listed = file.list(song.bytes(), hex_column ? std::vector<std::string>{"/D"}
                                                                   : std::vector<std::string>{});
        EXPECT_EQ(listed.errors, "");
        // Under /D the line end carries the record's bytes, and its offset while
        // the measure column is shown.
        auto raw = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, const char* offset) {
            return hex_column ? hex(a, b, c, d) + offset + " " : std::string();
        };
        // The half record is no measure end: one measure is closed, of 48 steps,
        // and the end line has no record to show.
        const std::string expected_first =
            "   1    1 :C 4  60  48  40 100 " + raw(60, 48, 40, 100, "    002C") + "\r\n" +
            "          :------   48 ------- " + raw(0xFD, 0, 0, 0, "") + "\r\n" +
            "   2    1 :D 4  62  30  20  90 " + raw(62, 30, 20, 90, "    0034") + "\r\n" +
            end_line + " \r\n";
        const std::string lines = event_lines_of_first_track(listed.listing);
        const std::size_t second_block = lines.find("\r\n\r\n=======  Truck No.  2  ======= ");
        ASSERT_NE(second_block, std::string::npos);
        EXPECT_EQ(lines.substr(0, second_block), expected_first);
        EXPECT_EQ(event_lines_of_first_track(lines.substr(second_block)),
                  "   1    1 :E 4  64  12  10  80 " + raw(64, 12, 10, 80, "    002C") + "\r\n" + end_line +
                      " " + raw(0xFE, 0, 0, 0, "") + "\r\n");
    }
}

struct ChainCase {
    std::string what;
    bool hex_column;
    bool closed;  // a note and an end record follow the chain; else it runs to the body's end
};

const std::vector<ChainCase> chain_cases = {
    {"to the body end", false, false},
    {"to the body end, /D", true, false},
    {"then a note", false, true},
    {"then a note, /D", true, true},
};

// What follows a chain: the note and the end line, or the end line of a body
// that ends with the chain, which has no record to show.
std::string lines_after_chain(const ChainCase& c) {
    if (!c.closed) return end_line + " \r\n";
    return note_60 + (c.hex_column ? hex(60, 48, 40, 100) + " " : "") + "\r\n" + end_line + " " +
           (c.hex_column ? hex(0xFE, 0, 0, 0) + " " : "") + "\r\n";
}

Bytes song_with_body(const Bytes& body) {
    SongBuilder song;
    song.track_count(1);
    song.add_track().body = body;
    return song.bytes();
}

TEST(DamagedFiles, CommentOfAThousandContinuationRecords) {
    TrackBuilder chain;
    chain.event(0xF6, 0, 'L', 'o');
    for (int i = 0; i < 1000; ++i) chain.event(0xF7, 0, 'n', 'g');
    for (const ChainCase& c : chain_cases) {
        SCOPED_TRACE(c.what);
        Bytes body = chain.body;
        if (c.closed) body.insert(body.end(), {60, 48, 40, 100, 0xFE, 0, 0, 0});
        else body.insert(body.end(), {0xFE, 0});  // a partial record, never read
        SongFile file;
        const Captured listed =
            file.list(song_with_body(body), c.hex_column ? std::vector<std::string>{"/D"} : std::vector<std::string>{});
        EXPECT_EQ(listed.errors, "");
        // The comment record and its first ten continuation records: 22 bytes, not padded.
        std::string expected = "   1    1 ;Lo" + std::string("ngngngngngngngngngng");
        if (c.hex_column) {
            expected += hex(0xF6, 0, 'L', 'o') + "    002C \r\n";
            for (int i = 0; i < 1000; ++i) expected += std::string(30, ' ') + " " + hex(0xF7, 0, 'n', 'g') + " \r\n";
        } else {
            expected += "\r\n";
        }
        expected += lines_after_chain(c);
        EXPECT_EQ(event_lines_of_first_track(listed.listing), expected);
    }
}

TEST(DamagedFiles, ExclusiveOfAThousandContinuationRecords) {
    TrackBuilder chain;
    chain.event(0x98, 0, 1, 2);
    std::vector<std::uint8_t> data;
    for (int i = 0; i < 1000; ++i) {
        const auto b2 = static_cast<std::uint8_t>(i % 0x70);
        const auto b3 = static_cast<std::uint8_t>((i * 7 + 3) % 0x70);
        chain.event(0xF7, 0, b2, b3);
        data.push_back(b2);
        data.push_back(b3);
    }
    for (const ChainCase& c : chain_cases) {
        SCOPED_TRACE(c.what);
        Bytes body = chain.body;
        if (c.closed) body.insert(body.end(), {60, 48, 40, 100, 0xFE, 0, 0, 0});
        SongFile file;
        const Captured listed =
            file.list(song_with_body(body), c.hex_column ? std::vector<std::string>{"/D"} : std::vector<std::string>{});
        EXPECT_EQ(listed.errors, "");
        std::string expected = "   1    1 :Tr.Excl       1   2";
        if (c.hex_column) {
            expected += " " + hex(0x98, 0, 1, 2) + "    002C \r\n";
            for (int i = 0; i < 1000; ++i)
                expected += std::string(30, ' ') + " " + hex(0xF7, 0, data[2 * i], data[2 * i + 1]) + " \r\n";
        } else {
            // 319 data bytes, then the F7 of the fill: twenty full rows of sixteen cells.
            for (int row = 0; row < 20; ++row) {
                if (row != 0) expected += std::string(30, ' ');
                expected += " ";
                for (int cell = 0; cell < 16; ++cell) {
                    const int index = row * 16 + cell;
                    char text[8];
                    std::snprintf(text, sizeof text, " %2.2X", index < 319 ? data[index] : 0xF7);
                    expected += text;
                }
                expected += "\r\n";
            }
        }
        expected += lines_after_chain(c);
        EXPECT_EQ(event_lines_of_first_track(listed.listing), expected);
    }
}

// ---- Sixteen thousand nested repeats, listed on a thread with a small stack.

struct DeepListing {
    Captured listed;
};

void* list_deep_song(void* argument) {
    auto& result = *static_cast<DeepListing*>(argument);
    TrackBuilder track;
    for (int i = 0; i < 16000; ++i) track.event(0xF9, 0, 0, 0);
    track.note(60, 3, 2, 100).measure_end().end();
    SongFile file;
    result.listed = file.list(song_with_body(track.body), {});
    return nullptr;
}

TEST(DamagedFiles, SixteenThousandNestedRepeatsInAFile) {
    // 256 KiB of stack: far too little for one machine frame per open repeat.
    DeepListing result;
    ASSERT_TRUE(run_on_small_stack(256 * 1024, list_deep_song, &result));

    EXPECT_EQ(result.listed.errors, "");
    const std::string bracket = "      [" + std::string(12, ' ');
    std::string expected = "   1    1 :" + bracket + " \r\n";
    for (int i = 1; i < 16000; ++i) expected += "          :" + bracket + " \r\n";
    expected += "          :C 4  60   3   2 100 \r\n";
    // The repeats are never closed: the note's 3 steps count once.
    expected += "          :------    3 ------- \r\n";
    expected += end_line + " \r\n";
    EXPECT_EQ(event_lines_of_first_track(result.listed.listing), expected);
}

// ---- Key numbers beyond the key-name table.

TEST(DamagedFiles, SongKeyBeyondTheTableSpellsByItsRow) {
    // Key 43 has no name and spells as key 11 (43 mod 16): Db, not C#.
    SongBuilder song;
    song.key(43).track_count(1).rhythm(0, "Rim", 61, 5);
    TrackBuilder& track = song.add_track();
    track.note(61, 0, 20, 90).event(0xF5, 200, 0, 0).note(70, 48, 40, 80).end();
    SongFile file;
    const Captured listed = file.list(song.bytes(), {});
    EXPECT_EQ(listed.errors, "");
    EXPECT_NE(listed.listing.find("\r\nKEY         :?? Minor\r\n"), std::string::npos);
    EXPECT_NE(listed.listing.find("\r\nRim            Db4  61   5\r\n"), std::string::npos);
    // Key 200 spells as key 8 (200 mod 16): Bb.
    EXPECT_EQ(event_lines_of_first_track(listed.listing),
              "   1    1 :Db4  61      20  90 \r\n"
              "          :Music Key ?? Minor  \r\n"
              "          :Bb4  70  48  40  80 \r\n" +
                  end_line + " \r\n");
}

}  // namespace

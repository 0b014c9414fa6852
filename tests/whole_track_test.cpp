// One track with every kind of event line, listed whole with and without the
// hexadecimal column. The expected listing was worked out by hand, record by
// record; the comments beside the records give the state that each line shows.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "fixture/walk_harness.h"
#include "layout/line_layout.h"
#include "rcp/records.h"
#include "song_builder/rcp_builder.h"
#include "track/measure_table.h"
#include "track/walk_track.h"

namespace {

// Song key 0, track channel 0 (M 1). Record i lies at offset 0x2C + 4i of the block.
Bytes rich_body() {
    TrackBuilder t;
    // Measure 1.
    t.event(0xF5, 11, 0, 0);            // 0x2C  key Eb major; byte 1 is no step
    t.event(0xE6, 0, 2, 0);             // 0x30  channel M 2
    t.event(0xEC, 0, 25, 7);            // 0x34  PROGRAM, one value
    t.event(0xEB, 0, 7, 100);           // 0x38  VOLUME
    t.event(0xEB, 0, 10, 64);           // 0x3C  PANPOT
    t.event(0xE7, 0, 120, 64);          // 0x40  TEMPO
    t.note(63, 24, 48, 100);            // 0x44  tied to the next note
    t.note(63, 24, 20, 90);             // 0x48  step >= gate: no look-ahead
    t.comment_event("Verse");           // 0x4C  and two continuation records
    t.event(0xE5, 12, 64, 0);           // 0x58  key scan
    t.event(0xEE, 12, 0x00, 0x20);      // 0x5C  pitch bend -4096
    t.event(0xEA, 0, 40, 0);            // 0x60  AFTER C., one value
    t.note(61, 12, 24, 90);             // 0x64  tied across the measure end
    t.measure_end();                    // 0x68  total 24 + 24 + 12 + 12 + 12 = 84
    // Measure 2.
    t.event(0xF9, 0, 0, 0);             // 0x6C  repeat start
    t.note(61, 12, 10, 80);             // 0x70
    t.note(60, 0, 0, 0);                // 0x74  no name
    t.event(0xF8, 2, 0, 0);             // 0x78  repeat end
    t.exclusive(6, 10, 20, {0x41, 0x10, 0x83, 0xF7});  // 0x7C, 0x80, 0x84
    t.event(0x80, 0, 1, 2);             // 0x88  unnamed
    t.event(0xFA, 0, 0, 0);             // 0x8C  unnamed
    t.event(0x90, 0, 3, 4);             // 0x90  UsrExc0
    t.event(0xEB, 0, 2, 5);             // 0x94  controller without a name
    t.event(0xFC, 0x2F, 0, 0);          // 0x98  same-measure record, shows 48
    // Measure 3.
    t.note(67, 48, 96, 110);            // 0x9C  nothing of its number follows
    t.event(0xE6, 0, 17, 0);            // 0xA0  channel R 1
    t.end();                            // 0xA4
    return t.body;
}

std::vector<std::string> list_rich_body(bool hex_column, WalkState* state_after = nullptr) {
    const Bytes body = rich_body();
    WalkSetup setup;
    setup.comment = "Rich";
    setup.options.hex_column = hex_column;
    Captured captured = walk_body(body, setup, state_after);
    EXPECT_EQ(captured.errors, "");
    return split_crlf(captured.listing);
}

const std::string pad36(36, ' ');
const std::string indent30(30, ' ');

TEST(WholeTrack, Listing) {
    const std::vector<std::string> expected = {
        "   1    1 :Music Key Eb Major  ",
        "          :MIDI CH.    M 2     ",
        "          :PROGRAM      25     ",
        "          :VOLUME        7 100 ",
        "          :PANPOT       10  64 ",
        "          :TEMPO       120  64 ",
        "          :Eb4  63  24  48*100 ",
        "        2 :Eb4  63  24  20  90 ",
        "        3 ;Verse               ",
        "          :KeyScan  12  64     ",
        "        4 :PITCH    12   -4096 ",
        "        5 :AFTER C.     40     ",
        "          :Db4  61  12  24* 90 ",
        "          :------   84 ------- ",
        "   2    1 :      [             ",
        "          :Db4  61  12  10  80 ",
        "        2 :     60       0   0 ",
        "          :      ]   2         ",
        "          :Tr.Excl   6  10  20  41 10 cs F7" + pad36,
        "        3 :??  80H       1   2 ",
        "          :??  FAH       0   0 ",
        "          :UsrExc0       3   4 ",
        "          :CONTROL       2   5 ",
        "          :======== 48 ======= ",
        "   3    1 :G 4  67  48  96 110 ",
        "        2 :MIDI CH.    R 1     ",
        "          ;***  Truck End  *** ",
        "",
    };
    WalkState state_after;
    EXPECT_EQ(list_rich_body(false, &state_after), expected);
    EXPECT_EQ(state_after.current_channel, 16);
    EXPECT_EQ(state_after.current_key, 11);
}

TEST(WholeTrack, ListingWithHexColumn) {
    const std::vector<std::string> expected = {
        "   1    1 :Music Key Eb Major    F5 0B 00 00    002C ",
        "          :MIDI CH.    M 2       E6 00 02 00 ",
        "          :PROGRAM      25       EC 00 19 07 ",
        "          :VOLUME        7 100   EB 00 07 64 ",
        "          :PANPOT       10  64   EB 00 0A 40 ",
        "          :TEMPO       120  64   E7 00 78 40 ",
        "          :Eb4  63  24  48*100   3F 18 30 64 ",
        "        2 :Eb4  63  24  20  90   3F 18 14 5A ",
        "        3 ;Verse                 F6 00 56 65 ",
        indent30 + "   F7 00 72 73 ",
        indent30 + "   F7 00 65 20 ",
        "          :KeyScan  12  64       E5 0C 40 00 ",
        "        4 :PITCH    12   -4096   EE 0C 00 20 ",
        "        5 :AFTER C.     40       EA 00 28 00 ",
        "          :Db4  61  12  24* 90   3D 0C 18 5A ",
        "          :------   84 -------   FD 00 00 00 ",
        "   2    1 :      [               F9 00 00 00    006C ",
        "          :Db4  61  12  10  80   3D 0C 0A 50 ",
        "        2 :     60       0   0   3C 00 00 00 ",
        "          :      ]   2           F8 02 00 00 ",
        "          :Tr.Excl   6  10  20   98 06 0A 14 ",
        indent30 + "   F7 00 41 10 ",
        indent30 + "   F7 00 83 F7 ",
        "        3 :??  80H       1   2   80 00 01 02 ",
        "          :??  FAH       0   0   FA 00 00 00 ",
        "          :UsrExc0       3   4   90 00 03 04 ",
        "          :CONTROL       2   5   EB 00 02 05 ",
        "          :======== 48 =======   FC 2F 00 00 ",
        "   3    1 :G 4  67  48  96 110   43 30 60 6E    009C ",
        "        2 :MIDI CH.    R 1       E6 00 11 00 ",
        "          ;***  Truck End  ***   FE 00 00 00 ",
        "",
    };
    EXPECT_EQ(list_rich_body(true), expected);
}

}  // namespace

/*
 * Checks how note and key numbers turn into text: a note becomes a two-character spelling plus a
 * two-character octave, a key becomes a two-character name and a mode word. Expected texts come
 * from hand-picked cases and from a table of sixteen spelling rows, and wide sweeps then compare
 * results with each other over the byte range. Spelling repeats every 16 keys, but key names tell
 * 32 keys apart and the mode changes once, at 16, so the three lookups treat large keys
 * differently.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "song/note_names.h"

namespace {

// note_name's text lives in a shared buffer: copy it before the next call.
std::string note_text(unsigned note, unsigned key) { return std::string(note_name(note, key)); }

// One-letter names keep their trailing space, as in "B ".
std::string key_text(unsigned key) { return std::string(key_name(key), 2); }

struct NoteCase {
    unsigned note;
    unsigned key;
    const char* expected;
};

TEST(NoteNames, NoteNameTable) {
    // The octave is note / 12 - 1, moved by one when the spelling crosses C. Note 60 gives 4, but
    // key 4 spells it B#, hence "B#3 "; note 131 gives 9, but key 15 spells it Cb, hence "Cb10"
    // with no room for a space.
    const std::vector<NoteCase> cases = {
        {60, 0, "C 4 "},   {61, 0, "C#4 "},   {61, 11, "Db4 "},  {60, 4, "B#3 "},
        {71, 13, "Cb5 "},  {64, 14, "Fb4 "},  {65, 3, "E#4 "},   {70, 0, "Bb4 "},
        {70, 1, "A#4 "},   {0, 0, "C -1"},    {0, 4, "B#-2"},    {127, 0, "G 9 "},
        {12, 4, "B#-1"},   {11, 13, "Cb0 "},  {11, 0, "B -1"},   {131, 0, "B 9 "},
        {131, 15, "Cb10"}, {132, 0, "C 10"},  {132, 7, "B#9 "},  {255, 0, "D#20"},
        {255, 9, "Eb20"},  {251, 14, "Cb20"}, {252, 5, "B#19"},  {240, 6, "B#18"},
        {63, 9, "Eb4 "},   {68, 10, "Ab4 "},  {66, 12, "Gb4 "},  {65, 8, "F 4 "},
        // Minor keys and keys above 31 take the row of key mod 16.
        {60, 20, "B#3 "},  {71, 29, "Cb5 "},  {70, 200, "Bb4 "}, {66, 255, "Gb4 "},
    };
    for (const NoteCase& c : cases)
        EXPECT_EQ(note_text(c.note, c.key), c.expected) << "note " << c.note << " key " << c.key;
}

// The sixteen spelling rows, two characters per pitch class 0 (C) to 11 (B).
const char* const spelling_rows[16] = {
    "C C#D D#E F F#G G#A BbB ", "C C#D D#E F F#G G#A A#B ", "C C#D D#E F F#G G#A A#B ",
    "C C#D D#E E#F#G G#A A#B ", "B#C#D D#E E#F#G G#A A#B ", "B#C#D D#E E#F#G G#A A#B ",
    "B#C#D D#E E#F#G G#A A#B ", "B#C#D D#E E#F#G G#A A#B ", "C C#D D#E F F#G G#A BbB ",
    "C C#D EbE F F#G G#A BbB ", "C C#D EbE F F#G AbA BbB ", "C DbD EbE F F#G AbA BbB ",
    "C DbD EbE F GbG AbA BbB ", "C DbD EbE F GbG AbA BbCb", "C DbD EbFbF GbG AbA BbCb",
    "C DbD EbFbF GbG AbA BbCb",
};

TEST(NoteNames, EveryRowSpellsOctaveFourAsItsTableSays) {
    for (unsigned key = 0; key < 16; ++key) {
        for (unsigned pc = 0; pc < 12; ++pc) {
            // Key 9 with pc 3 reads the two characters at offset 6, "Eb", so note 63 must give
            // "Eb4 ".
            std::string name(spelling_rows[key] + 2 * pc, 2);
            // B# belongs to the octave below, Cb to the one above.
            std::string octave = name == "B#" ? "3 " : name == "Cb" ? "5 " : "4 ";
            EXPECT_EQ(note_text(60 + pc, key), name + octave) << "key " << key << " pc " << pc;
        }
    }
}

TEST(NoteNames, KeysSpellAsTheirValueModSixteen) {
    for (unsigned note = 0; note < 256; ++note) {
        std::string key0 = note_text(note, 0);
        std::string key15 = note_text(note, 15);
        std::string key8 = note_text(note, 8);
        EXPECT_EQ(note_text(note, 16), key0) << "note " << note;
        EXPECT_EQ(note_text(note, 31), key15) << "note " << note;
        EXPECT_EQ(note_text(note, 200), key8) << "note " << note;
    }
    for (unsigned key = 16; key < 256; ++key)
        for (unsigned note = 0; note < 256; ++note) {
            // The base is a copy; the next note_text call overwrites the buffer it came from.
            std::string base = note_text(note, key % 16);
            // ASSERT ends the test at the first mismatch, as one wrong row could otherwise report
            // thousands.
            ASSERT_EQ(note_text(note, key), base) << "note " << note << " key " << key;
        }
}

TEST(NoteNames, EveryNoteInEveryKeyIsFourCharacters) {
    for (unsigned key = 0; key < 256; ++key)
        for (unsigned note = 0; note < 256; ++note)
            ASSERT_EQ(std::strlen(note_name(note, key)), 4u) << "note " << note << " key " << key;
}

TEST(NoteNames, KeyNamesOfTheThirtyTwoKeys) {
    // Two characters per key: the first 32 are keys 0 to 15, the rest keys 16 to 31. Key 18 reads
    // offset 36, "B ".
    const std::string names = "C G D A E B F#C#C F BbEbAbDbGbCbA E B F#C#G#D#A#A D G C F BbEbAb";
    for (unsigned key = 0; key < 32; ++key)
        EXPECT_EQ(key_text(key), names.substr(2 * key, 2)) << "key " << key;
    EXPECT_EQ(key_text(6), "F#");
    EXPECT_EQ(key_text(18), "B ");
    EXPECT_EQ(key_text(15), "Cb");
    EXPECT_EQ(key_text(31), "Ab");
}

TEST(NoteNames, KeyNumbersAboveThirtyOneHaveNoName) {
    // Unlike note spelling, names do not wrap at high keys; the placeholder is also two characters
    // wide.
    for (unsigned key = 32; key < 256; ++key) EXPECT_EQ(key_text(key), "??") << "key " << key;
}

TEST(NoteNames, KeyModeIsMajorBelowSixteen) {
    for (unsigned key = 0; key < 256; ++key)
        EXPECT_STREQ(key_mode_name(key), key < 16 ? "Major" : "Minor") << "key " << key;
}

}  // namespace

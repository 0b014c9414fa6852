#include "song/note_names.h"

#include <cstring>

namespace {

constexpr char key_names[] = "C G D A E B F#C#C F BbEbAbDbGbCbA E B F#C#G#D#A#A D G C F BbEbAb";

// One row of twelve two-character names per key mod 16, pitch class 0 (C) first.
constexpr const char* spelling_rows[16] = {
    "C C#D D#E F F#G G#A BbB ",  // 0
    "C C#D D#E F F#G G#A A#B ",  // 1
    "C C#D D#E F F#G G#A A#B ",  // 2
    "C C#D D#E E#F#G G#A A#B ",  // 3
    "B#C#D D#E E#F#G G#A A#B ",  // 4
    "B#C#D D#E E#F#G G#A A#B ",  // 5
    "B#C#D D#E E#F#G G#A A#B ",  // 6
    "B#C#D D#E E#F#G G#A A#B ",  // 7
    "C C#D D#E F F#G G#A BbB ",  // 8
    "C C#D EbE F F#G G#A BbB ",  // 9
    "C C#D EbE F F#G AbA BbB ",  // 10
    "C DbD EbE F F#G AbA BbB ",  // 11
    "C DbD EbE F GbG AbA BbB ",  // 12
    "C DbD EbE F GbG AbA BbCb",  // 13
    "C DbD EbFbF GbG AbA BbCb",  // 14
    "C DbD EbFbF GbG AbA BbCb",  // 15
};

struct NoteNames {
    char texts[16][256][6];
};

// Every name of every note in every spelling row, made at compile time: the
// name's two characters and the octave as "%c%c%-2i" would write them.
constexpr NoteNames make_note_names() {
    NoteNames made{};
    for (unsigned row = 0; row < 16; ++row) {
        for (unsigned note = 0; note < 256; ++note) {
            unsigned pitch = note % 12;
            int octave = static_cast<int>(note / 12) - 1;
            const char* name = spelling_rows[row] + 2 * pitch;
            if (pitch == 0 && name[0] == 'B') octave -= 1;   // B# belongs to the octave below
            if (pitch == 11 && name[0] == 'C') octave += 1;  // Cb belongs to the octave above
            char* text = made.texts[row][note];
            text[0] = name[0];
            text[1] = name[1];
            if (octave < 0) {
                text[2] = '-';
                text[3] = static_cast<char>('0' - octave);
            } else if (octave < 10) {
                text[2] = static_cast<char>('0' + octave);
                text[3] = ' ';
            } else {
                text[2] = static_cast<char>('0' + octave / 10);
                text[3] = static_cast<char>('0' + octave % 10);
            }
        }
    }
    return made;
}

constexpr NoteNames note_names = make_note_names();

}  // namespace

const char* note_name(unsigned note, unsigned key) { return note_names.texts[key % 16][note & 0xFF]; }

const char* key_name(unsigned key) {
    if (key >= 32) return "??";
    return key_names + 2 * key;
}

const char* key_mode_name(unsigned key) { return key < 16 ? "Major" : "Minor"; }

KeyText key_text(unsigned key) {
    KeyText result;
    const char* name = key_name(key);
    const char* mode = key_mode_name(key);
    result.text[0] = name[0];
    result.text[1] = name[1];
    result.text[2] = ' ';
    std::memcpy(result.text + 3, mode, std::strlen(mode) + 1);
    return result;
}

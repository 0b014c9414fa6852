#pragma once

// Note spelling by key, and key names. Key numbers 0-15 are major keys,
// 16-31 minor; spelling uses the key's value mod 16.

// Four characters: name and octave, as "%c%c%-2i". The text lives in a
// constant table and stays valid.
const char* note_name(unsigned note, unsigned key);
// Two characters (not zero-terminated); "??" for key numbers 32 and above.
const char* key_name(unsigned key);
const char* key_mode_name(unsigned key);

struct KeyText {
    char text[12];
};
// "%c%c %s" of the key's two letters and its mode: "B  Minor".
KeyText key_text(unsigned key);

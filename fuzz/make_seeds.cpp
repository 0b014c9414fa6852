// Writes the seed corpus of the listing fuzzer: make_seeds DIRECTORY
// Every seed is 4 switch bytes (see list_song_fuzzer.cpp) and a song file
// made by the project's song builder: the demo song, songs with every kind
// of record, damaged headers and blocks, and the long and deep bodies that
// the listing must bear.

#include <cstdio>
#include <string>
#include <vector>

#include "song_builder/rcp_builder.h"

namespace {

struct Seed {
    std::string name;
    Bytes file;
};

Bytes cut(Bytes bytes, std::size_t length) {
    if (bytes.size() > length) bytes.resize(length);
    return bytes;
}

// The bytes with another size word in the block that starts at block_offset.
Bytes with_size_word(Bytes bytes, std::size_t block_offset, unsigned size_word) {
    bytes.at(block_offset) = static_cast<std::uint8_t>(size_word & 0xFF);
    bytes.at(block_offset + 1) = static_cast<std::uint8_t>(size_word >> 8);
    return bytes;
}

// Start of block k (1-based) of a song file, found through the size words.
std::size_t block_start(const Bytes& file, std::size_t k) {
    std::size_t at = 1414;
    for (std::size_t i = 1; i < k; ++i) at += file.at(at) | file.at(at + 1) << 8;
    return at;
}

// One track with every command code and the notes, chains and repeats that
// reach every branch of the walk and the decoders.
SongBuilder every_record_song() {
    SongBuilder song;
    song.title("Every record").key(3).track_count(3);
    song.rhythm(0, "Kick", 36, 1).user_exclusive(0, "Markers", {0x41, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0xF7});

    TrackBuilder& all = song.add_track();
    all.comment = "all codes";
    for (unsigned code = 0x80; code <= 0xFB; ++code) {
        if (code == 0x98 || code == 0xF6) continue;
        all.event(static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code & 0x0F), 0x40, 0x7F);
    }
    all.measure_end();
    all.note(60, 0, 0, 0).note(60, 24, 48, 100).note(60, 24, 24, 90);   // a tie
    all.note(62, 10, 30, 80).event(0xF8, 40, 0, 0).note(62, 10, 10, 80);  // repeat end steps not counted
    all.note(64, 24, 60, 80).measure_end().note(64, 10, 10, 80);         // tie over a measure end
    all.note(65, 24, 60, 80).event(0xFC, 0xFF, 0xFF, 0).note(65, 10, 10, 80);  // no tie over 0xFC
    all.note(67, 0, 10, 100).event(0xF7, 3, 0, 0);                      // a lone 0xF7
    all.comment_event("Hi");
    all.comment_event("A comment longer than twenty-two bytes");
    all.event(0xF6, 0, 'A', 0).event(0xF7, 0, 'B', 'C');                 // a zero inside the text
    all.exclusive(0, 100, 64, {0x41, 0x10, 0x42, 0x12, 0x80, 0x83, 0x85, 0xF7});
    all.exclusive(5, 1, 2, {});
    Bytes long_data;
    for (int i = 0; i < 340; ++i) long_data.push_back(static_cast<std::uint8_t>(i % 0x7F));
    all.exclusive(0, 1, 2, long_data);
    all.event(0xF9, 0, 0, 0).event(0xF9, 0, 0, 0).note(48, 10, 5, 60);
    all.event(0xF8, 2, 0, 0).event(0xF8, 3, 0, 0).measure_end();
    for (unsigned c : {0u, 1u, 7u, 64u, 100u, 127u, 128u, 200u, 255u}) all.event(0xEB, 1, static_cast<std::uint8_t>(c), 5);
    for (unsigned key : {0u, 15u, 16u, 31u, 32u, 200u}) all.event(0xF5, static_cast<std::uint8_t>(key), 0, 0).note(61, 1, 2, 3);
    all.event(0xEE, 0, 0x00, 0x00).event(0xEE, 0, 0x7F, 0x7F).event(0xEE, 0, 0xFF, 0xFF).event(0xEE, 6, 0x7F, 0x3F);
    all.measure_end().measure_end().event(0xFC, 0, 0, 0);
    all.end();

    TrackBuilder& channels = song.add_track();
    channels.channel = 17;
    channels.key_shift = 0x40;
    channels.step_shift = 0x80;
    channels.mode = 7;
    channels.track_number = 9;
    for (unsigned v : {0u, 1u, 16u, 17u, 32u, 33u, 100u, 255u}) channels.event(0xE6, 2, static_cast<std::uint8_t>(v), 0);
    channels.measure_end();
    channels.end();

    TrackBuilder& no_end = song.add_track();  // its body has no end record
    no_end.channel = 0xFF;
    no_end.note(60, 48, 40, 100).measure_end().note(62, 48, 40, 100);
    no_end.body.push_back(0xFE);  // half a record
    no_end.body.push_back(0x00);
    return song;
}

// A track of `starts` repeat starts, a note and `ends` repeat ends.
SongBuilder deep_repeats(int starts, int ends) {
    SongBuilder song;
    song.track_count(1);
    TrackBuilder& track = song.add_track();
    for (int i = 0; i < starts; ++i) track.event(0xF9, 0, 0, 0);
    track.note(60, 3, 2, 100);
    for (int i = 0; i < ends; ++i) track.event(0xF8, 2, 0, 0);
    track.measure_end();
    track.end();
    return song;
}

// Zero-step notes of every number with gate 255: the widest tie look-ahead.
SongBuilder tie_flood() {
    SongBuilder song;
    song.track_count(1);
    TrackBuilder& track = song.add_track();
    for (int round = 0; round < 40; ++round)
        for (int note = 0; note < 128; ++note)
            track.note(static_cast<std::uint8_t>(note), 0, 255, 100);
    track.note(60, 1, 255, 100).end();
    return song;
}

SongBuilder long_chains() {
    SongBuilder song;
    song.track_count(1);
    TrackBuilder& track = song.add_track();
    track.event(0xF6, 0, 'L', 'o');
    for (int i = 0; i < 1000; ++i) track.event(0xF7, 0, 'n', 'g');
    track.event(0x98, 0, 1, 2);
    for (int i = 0; i < 1000; ++i) track.event(0xF7, 0, static_cast<std::uint8_t>(i), 0x10);
    track.note(60, 48, 40, 100).end();
    return song;
}

// Texts whose bytes after the first control byte, which the cleaning blanks,
// are controls, line ends and bytes that begin no character: what a
// terminal is not given.
SongBuilder control_texts() {
    SongBuilder song;
    song.track_count(1);
    song.title("\x01" "A\x1B[2J\nB\rC\tD\x7F\x80\xA0\xFD\xFF\x82\xA0\xB1\x81");
    song.memo(0, "\x01\n\n\x81\n\x9B" "1m\xE0");
    song.text(0x1C6, 16, "\x01\r\n\x1B]0;x\x07\x9B");
    song.rhythm(0, "\x01\r\n\t\x7F\xFD" "ab", 60, 10);
    song.user_exclusive(0, "\x01\x1B[H\n\xA0\xFF", {0x41, 0xF7});
    TrackBuilder& track = song.add_track();
    track.comment = "\x01\t\r\n\x7F\x9B" "2J\x82\xA0";
    track.comment_event("\x01\x1B[2K\rX\n\xFE").note(60, 48, 40, 100).end();
    return song;
}

SongBuilder many_tracks(int count, std::uint8_t count_byte) {
    SongBuilder song;
    song.track_count(count_byte);
    for (int k = 1; k <= count; ++k) {
        TrackBuilder& track = song.add_track();
        for (int i = 0; i < k; ++i) track.note(static_cast<std::uint8_t>(48 + i), 12, 10, 90);
        track.measure_end();
        track.end();
    }
    return song;
}

std::vector<Seed> songs() {
    std::vector<Seed> seeds;
    const Bytes demo = demo_song();
    seeds.push_back({"demo", demo});

    const SongBuilder every = every_record_song();
    seeds.push_back({"every-record", every.bytes()});

    // Damaged headers and blocks.
    const std::size_t block2 = block_start(demo, 2);
    const std::size_t block3 = block_start(demo, 3);
    for (unsigned size_word : {0u, 1u, 20u, 43u, 44u, 45u, 47u, 48u, 52u, 0xFFFFu})
        seeds.push_back({"size-word-" + std::to_string(size_word), with_size_word(demo, block2, size_word)});
    seeds.push_back({"cut-in-song-header", cut(demo, 1413)});
    seeds.push_back({"song-header-only", cut(demo, 1414)});
    seeds.push_back({"cut-in-track-header", cut(demo, block3 + 20)});
    seeds.push_back({"cut-in-body", cut(demo, block2 + 60)});
    Bytes foreign = demo;
    foreign.at(31) = 1;
    seeds.push_back({"foreign", foreign});
    Bytes promise36 = demo;
    promise36.at(0x1E6) = 36;
    seeds.push_back({"promises-36", promise36});
    Bytes promise0 = demo;
    promise0.at(0x1E6) = 0;
    seeds.push_back({"promises-18", promise0});
    Bytes odd_key = demo;
    odd_key.at(0x1C4) = 200;
    seeds.push_back({"song-key-200", odd_key});

    seeds.push_back({"control-texts", control_texts().bytes()});
    seeds.push_back({"many-tracks-18", many_tracks(18, 0).bytes()});
    seeds.push_back({"many-tracks-20-of-36", many_tracks(20, 36).bytes()});
    seeds.push_back({"many-tracks-40", many_tracks(40, 40).bytes()});

    const Bytes every_bytes = every.bytes();
    seeds.push_back({"every-record-cut", cut(every_bytes, block_start(every_bytes, 2) + 30)});

    // Long and deep bodies, each within one block of at most 65,535 bytes.
    seeds.push_back({"deep-repeats", deep_repeats(8000, 8000).bytes()});
    seeds.push_back({"deep-open-repeats", deep_repeats(16000, 0).bytes()});
    seeds.push_back({"tie-flood", tie_flood().bytes()});
    seeds.push_back({"long-chains", long_chains().bytes()});
    return seeds;
}

struct Switches {
    const char* name;
    std::uint8_t bytes[4];
};

const Switches switch_sets[] = {
    {"plain", {0x00, 0, 0, 0}},
    {"D", {0x01, 0, 0, 0}},
    {"S-M2-3", {0x06, 2, 3, 0}},
    {"D-T2", {0x09, 0, 0, 2}},
    {"dash-m1", {0x54, 1, 0, 0}},
};

bool write_seed(const std::string& path, const Switches& switches, const Bytes& file) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    bool ok = std::fwrite(switches.bytes, 1, sizeof switches.bytes, out) == sizeof switches.bytes &&
              (file.empty() || std::fwrite(file.data(), 1, file.size(), out) == file.size());
    return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    int written = 0;
    for (const Seed& seed : songs()) {
        for (const Switches& switches : switch_sets) {
            std::string path = directory + "/" + seed.name + "." + switches.name;
            if (!write_seed(path, switches, seed.file)) {
                std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
                return 1;
            }
            ++written;
        }
    }
    std::printf("make_seeds: %d seeds in %s\n", written, directory.c_str());
    return 0;
}

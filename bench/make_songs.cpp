// Writes the benchmark songs into a directory: make_songs OUTPUT_DIR
//
//   LARGEST.RCP    36 tracks, each body as large as a size word allows, of
//                  ordinary music: melodies, chords, bass and drums with ties,
//                  controllers, pitch bends, exclusives, comments, repeats,
//                  key and channel changes
//   FLOOD.RCP      36 tracks of zero-step notes with gate 255, every note
//                  number in play, so each note's tie look-ahead runs far
//   NESTED.RCP     36 tracks, each opening 16,000 nested repeats
//   EMPTYMEAS.RCP  36 tracks of nothing but measure ends
//   EMPTY.RCP      one track with only its end record (the memory baseline)
//   archive/       3,000 typical songs, S0001.RCP to S3000.RCP: 18 blocks, of
//                  which 6 to 9 hold music and the rest only their end record,
//                  about 1,300 records and 7 KB each, every header table filled
//
// and songs.tsv: name, tracks, records (whole records up to and including
// each track's end record, summed), file bytes; for the archive one line
// named "archive/" with the songs' totals. Everything is derived from fixed
// seeds, so every run writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "song_builder/rcp_builder.h"

namespace {

// A size word of 65535 leaves a body of 65,491 bytes: 16,372 whole records
// (the last one the end record) and 3 bytes of a partial record.
constexpr std::size_t max_body_bytes = 65535 - 44;
constexpr std::size_t max_body_records = max_body_bytes / 4;
constexpr std::size_t max_event_records = max_body_records - 1;
constexpr int song_tracks = 36;

struct Random {
    std::uint32_t state;
};

std::uint32_t next_random(Random& random) {
    // xorshift32: fixed sequence for a fixed seed on every platform
    std::uint32_t x = random.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    random.state = x;
    return x;
}

// A number from 0 to limit - 1.
int pick(Random& random, int limit) {
    return static_cast<int>(next_random(random) % static_cast<std::uint32_t>(limit));
}

bool chance(Random& random, int one_in) { return pick(random, one_in) == 0; }

std::uint8_t u8(int value) { return static_cast<std::uint8_t>(value); }

std::size_t record_count(const TrackBuilder& track) { return track.body.size() / 4; }

// Ends an event list with the end record and the partial record that fills
// the body to its largest size; the event list must already hold
// max_event_records records.
void finish_max_body(TrackBuilder& track) {
    track.end();
    track.body.insert(track.body.end(), {0, 0, 0});
    if (track.body.size() != max_body_bytes) {
        std::fprintf(stderr, "make_songs: body of %zu bytes\n", track.body.size());
        std::exit(1);
    }
}

void append(TrackBuilder& track, const TrackBuilder& piece) {
    track.body.insert(track.body.end(), piece.body.begin(), piece.body.end());
}

// ---- LARGEST.RCP -----------------------------------------------------------

enum class Role { melody, chords, bass, drums };
const char* const role_names[4] = {"Melody", "Chords", "Bass", "Drums"};

// Time base 48 in 4/4: 192 steps to a measure.
constexpr int measure_steps = 192;

const int scale[7] = {0, 2, 4, 5, 7, 9, 11};

int scale_note(Random& random, int low_octave, int octaves) {
    return 12 * (low_octave + pick(random, octaves)) + scale[pick(random, 7)];
}

void melody_measure(TrackBuilder& piece, Random& random) {
    static const int lengths[6] = {12, 24, 24, 48, 48, 96};
    int left = measure_steps;
    int last_note = -1;
    while (left > 0) {
        int step = lengths[pick(random, 6)];
        if (step > left) step = left;
        int note = scale_note(random, 5, 2);
        int gate = step * (6 + pick(random, 4)) / 10;
        if (last_note >= 0 && chance(random, 4)) {
            // a repeated note struck while the previous one still sounds: a tie
            note = last_note;
        }
        if (chance(random, 5)) gate = step + 6 + pick(random, 30);  // legato, ties into the next
        if (gate > 255) gate = 255;
        if (gate < 1) gate = 1;
        if (chance(random, 8)) {
            // a bend up and back, in the time of the note
            piece.event(0xEE, 0, 0x00, u8(0x48 + pick(random, 0x30)));
            piece.note(u8(note), u8(step), u8(gate), u8(70 + pick(random, 50)));
            piece.event(0xEE, 0, 0x00, 0x40);
        } else {
            piece.note(u8(note), u8(step), u8(gate), u8(70 + pick(random, 50)));
        }
        if (chance(random, 10)) piece.event(0xEB, 0, 11, u8(80 + pick(random, 47)));  // EXPRESSION
        last_note = note;
        left -= step;
    }
}

void chord_measure(TrackBuilder& piece, Random& random, int previous_root) {
    int left = measure_steps;
    int root = previous_root;
    while (left > 0) {
        int step = chance(random, 2) ? 96 : 48;
        if (step > left) step = left;
        if (!chance(random, 3)) root = 48 + scale[pick(random, 7)];
        int gate = chance(random, 3) ? step + 12 : step - 4;  // held chords tie into the next
        int notes[4] = {root, root + 4, root + 7, root + 12};
        int count = chance(random, 2) ? 3 : 4;
        int velocity = 60 + pick(random, 40);
        for (int i = 0; i < count; ++i)
            piece.note(u8(notes[i]), u8(i + 1 < count ? 0 : step), u8(gate), u8(velocity - 4 * i));
        left -= step;
    }
    if (chance(random, 6)) piece.event(0xEB, 0, 64, chance(random, 2) ? 127 : 0);  // PEDAL
}

void bass_measure(TrackBuilder& piece, Random& random) {
    int left = measure_steps;
    int root = 36 + scale[pick(random, 7)];
    while (left > 0) {
        int step = chance(random, 3) ? 24 : 48;
        if (step > left) step = left;
        int note = chance(random, 4) ? root + 7 : root;
        piece.note(u8(note), u8(step), u8(step - 6), u8(90 + pick(random, 30)));
        left -= step;
    }
    if (chance(random, 12)) piece.event(0xEA, 0, u8(pick(random, 100)), 0);  // AFTER C.
}

void drum_measure(TrackBuilder& piece, Random& random) {
    if (chance(random, 3)) {
        // a one-beat figure played four times
        piece.event(0xF9, 0, 0, 0);
        piece.note(36, 0, 1, 120).note(42, 24, 1, 80).note(38, 0, 1, 100).note(42, 24, 1, 70);
        piece.event(0xF8, 4, 0, 0);
        return;
    }
    for (int beat = 0; beat < 4; ++beat) {
        int main_drum = beat % 2 == 0 ? 36 : 38;
        piece.note(u8(main_drum), 0, 1, u8(100 + pick(random, 27)));
        piece.note(42, 12, 1, u8(60 + pick(random, 40)));
        if (chance(random, 3)) piece.note(46, 0, 1, 70);
        piece.note(42, 36, 1, u8(50 + pick(random, 40)));
    }
}

const char* const section_names[8] = {"Intro",   "Verse A",  "Verse B", "Bridge to the chorus",
                                      "Chorus",  "Interlude", "Solo",   "Ending, slower"};

TrackBuilder largest_track(int index) {
    Random random{0x9E3779B9u ^ static_cast<std::uint32_t>(index * 7919 + 1)};
    TrackBuilder track;
    Role role = static_cast<Role>(index % 4);
    track.track_number = u8(index + 1);
    track.channel = u8(index % 32);  // 0-15 the first port, 16-31 the second
    track.rhythm_flag = role == Role::drums ? 1 : 0;
    track.comment = std::string(role_names[static_cast<int>(role)]) + " " + std::to_string(index + 1);

    TrackBuilder opening;
    opening.comment_event("Track " + std::to_string(index + 1) + " set-up");
    opening.event(0xEC, 0, u8(pick(random, 128)), 0);  // PROGRAM
    opening.event(0xEB, 0, 7, u8(90 + pick(random, 30)));  // VOLUME
    opening.event(0xEB, 0, 10, u8(pick(random, 128)));  // PANPOT
    opening.event(0xEB, 0, 91, 40);
    if (index == 0) opening.event(0xE7, 0, 120, 64);  // TEMPO
    append(track, opening);

    int measure = 0;
    int chord_root = 48;
    int repeat_close = -1;
    while (true) {
        TrackBuilder piece;
        if (measure % 16 == 0) piece.comment_event(section_names[(measure / 16) % 8]);
        if (measure % 32 == 8) {
            // a parameter change for this track's channel: address, value, marks, end
            Bytes data = {0x41, 0x10, 0x42, 0x12, 0x83, 0x40, u8(0x10 + index % 16), 0x15,
                          u8(pick(random, 128)), 0x81, 0x80, 0xF7};
            piece.exclusive(0, u8(pick(random, 128)), u8(pick(random, 128)), data);
        }
        if (measure % 64 == 40) piece.event(0xF5, u8(pick(random, 32)), 0, 0);  // key change
        if (measure % 48 == 20) piece.event(0xE6, 0, u8(index % 32 + 1), 0);  // channel (unchanged)
        if (index == 0 && measure % 32 == 16) piece.event(0xE7, 0, u8(100 + pick(random, 40)), 64);
        if (measure % 24 == 4) {
            piece.event(0xF9, 0, 0, 0);  // repeat the next four measures
            repeat_close = measure + 3;
        }
        bool closes_repeat = measure == repeat_close;
        if (measure % 40 == 39) {
            if (closes_repeat) piece.event(0xF8, 2, 0, 0);
            piece.event(0xFC, u8(measure % 256), u8(measure / 256 % 4), 0);  // same as an earlier measure
        } else {
            switch (role) {
            case Role::melody: melody_measure(piece, random); break;
            case Role::chords: chord_measure(piece, random, chord_root); break;
            case Role::bass: bass_measure(piece, random); break;
            case Role::drums: drum_measure(piece, random); break;
            }
            if (closes_repeat) piece.event(0xF8, 2, 0, 0);
            piece.measure_end();
        }
        if (record_count(track) + record_count(piece) > max_event_records) break;
        append(track, piece);
        ++measure;
    }
    // fill up to the largest body with plain measures of four quarter notes
    int fill = 0;
    while (record_count(track) < max_event_records) {
        if (fill % 5 == 4)
            track.measure_end();
        else
            track.note(u8(60 + fill % 5), 48, 44, 90);
        ++fill;
    }
    finish_max_body(track);
    return track;
}

SongBuilder largest_song() {
    SongBuilder song;
    song.title("Benchmark: the largest song, 36 full tracks");
    song.memo(0, "36 tracks of 65,491 bytes");
    song.memo(1, "notes, chords, ties, bends");
    song.memo(2, "exclusives, comments, repeats");
    // ベンチマーク用の曲
    song.memo(3, "\x83\x78\x83\x93\x83\x60\x83\x7d\x81\x5b\x83\x4e\x97\x70\x82\xcc\x8b\xc8");
    song.time_base(48).tempo(120).beat(4, 4).key(0).track_count(song_tracks);
    song.text(0x1C6, 16, "BENCH.CTL").text(0x1D6, 16, "BENCH.GSD");
    for (std::size_t i = 0; i < 16; ++i) song.byte(0x1F6 + i, u8(i * 17));
    song.rhythm(0, "Bass Drum", 36, 1).rhythm(1, "Snare Drum", 38, 1).rhythm(2, "Closed HH", 42, 1);
    song.rhythm(3, "Open HH", 46, 1);
    song.user_exclusive(0, "System Reset", {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
    song.user_exclusive(1, "Master Volume", {0x7F, 0x7F, 0x04, 0x01, 0x81, 0x82, 0xF7});
    for (int i = 0; i < song_tracks; ++i) song.tracks.push_back(largest_track(i));
    return song;
}

// ---- adversarial songs ------------------------------------------------------

SongBuilder plain_song(const std::string& title) {
    SongBuilder song;
    song.title(title);
    song.time_base(48).tempo(120).beat(4, 4).key(0).track_count(song_tracks);
    return song;
}

TrackBuilder& plain_track(SongBuilder& song, const std::string& comment) {
    TrackBuilder& track = song.add_track();
    track.channel = u8((song.tracks.size() - 1) % 32);
    track.comment = comment;
    return track;
}

// Zero-step notes with gate 255, every note number 0-127 in a shuffled order
// that repeats: each note's look-ahead runs past the 127 other numbers until
// its own comes round again.
SongBuilder flood_song() {
    SongBuilder song = plain_song("Benchmark: zero-step note flood, gate 255");
    Random random{12345};
    int order[128];
    for (int i = 0; i < 128; ++i) order[i] = i;
    for (int i = 127; i > 0; --i) std::swap(order[i], order[pick(random, i + 1)]);
    for (int t = 0; t < song_tracks; ++t) {
        TrackBuilder& track = plain_track(song, "Note flood");
        for (std::size_t i = 0; i < max_event_records; ++i)
            track.note(u8(order[i % 128]), 0, 255, u8(1 + i % 127));
        finish_max_body(track);
    }
    return song;
}

// 16,000 repeat starts in a row, nested ever deeper, then notes, then repeat
// ends for what room is left.
SongBuilder nested_song() {
    SongBuilder song = plain_song("Benchmark: 16,000 nested repeats");
    constexpr std::size_t opens = 16000;
    constexpr std::size_t notes = (max_event_records - opens) / 2;
    for (int t = 0; t < song_tracks; ++t) {
        TrackBuilder& track = plain_track(song, "Nested repeats");
        for (std::size_t i = 0; i < opens; ++i) track.event(0xF9, 0, 0, 0);
        for (std::size_t i = 0; i < notes; ++i) track.note(u8(48 + i % 24), 12, 10, 100);
        while (record_count(track) < max_event_records) track.event(0xF8, 2, 0, 0);
        finish_max_body(track);
    }
    return song;
}

// Nothing but measure ends: 16,371 empty measures a track.
SongBuilder empty_measures_song() {
    SongBuilder song = plain_song("Benchmark: empty measures");
    for (int t = 0; t < song_tracks; ++t) {
        TrackBuilder& track = plain_track(song, "Empty measures");
        for (std::size_t i = 0; i < max_event_records; ++i) track.measure_end();
        finish_max_body(track);
    }
    return song;
}

// The smallest valid song: one track whose body is its end record.
SongBuilder empty_song() {
    SongBuilder song;
    song.title("Benchmark: empty");
    song.track_count(1);
    song.add_track().end();
    return song;
}

// ---- the archive of typical songs ------------------------------------------

constexpr int archive_songs = 3000;

const char* const drum_names[32] = {
    "Bass Drum 1", "Bass Drum 2", "Side Stick",  "Snare Drum 1", "Hand Clap",   "Snare Drum 2",
    "Low Tom 2",   "Closed HH",   "Low Tom 1",   "Pedal HH",     "Mid Tom 2",   "Open HH",
    "Mid Tom 1",   "High Tom 2",  "Crash Cym 1", "High Tom 1",   "Ride Cym 1",  "China Cym",
    "Ride Bell",   "Tambourine",  "Splash Cym",  "Cowbell",      "Crash Cym 2", "Vibra-slap",
    "Ride Cym 2",  "High Bongo",  "Low Bongo",   "Mute Conga",   "Open Conga",  "Low Conga",
    "High Timbale", "Low Timbale"};

// One of the songs a user keeps by the thousand: a short piece on a few
// tracks, the other blocks of the 18 empty, the header tables filled as a
// sequencer leaves them.
SongBuilder typical_song(int number) {
    Random random{0x2545F491u ^ static_cast<std::uint32_t>(number * 40503 + 17)};
    SongBuilder song;
    char name[32];
    std::snprintf(name, sizeof name, "Archive song %04d", number);
    song.title(name);
    song.memo(0, "From the archive");
    song.memo(1, "Arranged for a sound module");
    song.time_base(48).tempo(u8(80 + pick(random, 80))).beat(4, 4).key(u8(pick(random, 32)));
    song.track_count(18);
    song.text(0x1C6, 16, "SONG.CM6").text(0x1D6, 16, "SONG.GSD");
    for (std::size_t i = 0; i < 16; ++i) song.byte(0x1F6 + i, u8(pick(random, 256)));
    for (std::size_t i = 0; i < 32; ++i) song.rhythm(i, drum_names[i], u8(35 + i), 1);
    for (std::size_t i = 0; i < 8; ++i) {
        std::snprintf(name, sizeof name, "User exclusive %zu", i + 1);
        song.user_exclusive(i, name, {0x41, 0x10, 0x42, 0x12, 0x83, 0x40, u8(i), 0x15, 0x81, 0x80, 0xF7});
    }

    const int active = 6 + pick(random, 4);
    const std::size_t target = static_cast<std::size_t>(1250 + pick(random, 100)) - 18;
    for (int t = 0; t < 18; ++t) {
        TrackBuilder& track = song.add_track();
        track.channel = u8(t % 16);
        if (t >= active) {
            track.end();
            continue;
        }
        Role role = static_cast<Role>(t % 4);
        track.rhythm_flag = role == Role::drums ? 1 : 0;
            track.comment = role_names[t % 4];
        track.comment_event("Part " + std::to_string(t + 1));
        track.event(0xEC, 0, u8(pick(random, 128)), 0);  // PROGRAM
        track.event(0xEB, 0, 7, u8(90 + pick(random, 30)));  // VOLUME
        int chord_root = 48;
        while (record_count(track) < target / static_cast<std::size_t>(active)) {
            switch (role) {
            case Role::melody: melody_measure(track, random); break;
            case Role::chords: chord_measure(track, random, chord_root); break;
            case Role::bass: bass_measure(track, random); break;
            case Role::drums: drum_measure(track, random); break;
            }
            track.measure_end();
        }
        track.end();
    }
    return song;
}

// Whole records up to and including the end record of each track: what the
// listing walks.
std::size_t walked_records(const SongBuilder& song) {
    std::size_t total = 0;
    for (const TrackBuilder& track : song.tracks) {
        std::size_t whole = track.body.size() / 4;
        for (std::size_t i = 0; i < whole; ++i) {
            ++total;
            if (track.body[4 * i] >= 0xFE) break;
        }
    }
    return total;
}

void write_song(const std::string& dir, const std::string& name, const SongBuilder& song,
                std::FILE* manifest) {
    Bytes bytes = song.bytes();
    write_file(dir + "/" + name, bytes);
    std::fprintf(manifest, "%s\t%zu\t%zu\t%zu\n", name.c_str(), song.tracks.size(),
                 walked_records(song), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_songs OUTPUT_DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    std::string manifest_path = dir + "/songs.tsv";
    std::FILE* manifest = std::fopen(manifest_path.c_str(), "w");
    if (manifest == nullptr) {
        std::fprintf(stderr, "make_songs: cannot write %s\n", manifest_path.c_str());
        return 1;
    }
    std::fprintf(manifest, "song\ttracks\trecords\tbytes\n");
    write_song(dir, "LARGEST.RCP", largest_song(), manifest);
    write_song(dir, "FLOOD.RCP", flood_song(), manifest);
    write_song(dir, "NESTED.RCP", nested_song(), manifest);
    write_song(dir, "EMPTYMEAS.RCP", empty_measures_song(), manifest);
    write_song(dir, "EMPTY.RCP", empty_song(), manifest);

    std::string archive = dir + "/archive";
    std::error_code error;
    std::filesystem::create_directories(archive, error);
    if (error) {
        std::fprintf(stderr, "make_songs: cannot make %s\n", archive.c_str());
        return 1;
    }
    std::size_t records = 0;
    std::size_t bytes = 0;
    for (int number = 1; number <= archive_songs; ++number) {
        SongBuilder song = typical_song(number);
        Bytes file = song.bytes();
        char name[16];
        std::snprintf(name, sizeof name, "S%04d.RCP", number);
        write_file(archive + "/" + name, file);
        records += walked_records(song);
        bytes += file.size();
    }
    std::fprintf(manifest, "archive/\t%d\t%zu\t%zu\n", 18 * archive_songs, records, bytes);
    if (std::fclose(manifest) != 0) {
        std::fprintf(stderr, "make_songs: cannot write %s\n", manifest_path.c_str());
        return 1;
    }
    return 0;
}

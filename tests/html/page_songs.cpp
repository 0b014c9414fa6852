// Writes the songs whose pages tests/html/check_pages.py measures in the
// browser into FOLDER: page_songs FOLDER
//   MARKS.RCP   five comments at one step, a key change and a long comment
//               beside them, ties, and a track muted
//   RAMPS.RCP   a conductor track of tempo and program changes alone, and a
//               track of volume, expression and bend ramps under its notes
//   MEASURES.RCP  two tracks whose measures differ in length, with a
//               same-measure record
#include <cstdio>
#include <string>

#include "song_builder/rcp_builder.h"

namespace {

Bytes crowded_marks() {
    SongBuilder song;
    song.track_count(2).time_base(48).tempo(120).beat(4, 4).title("Marks");
    TrackBuilder& first = song.add_track();
    first.comment = "Crowded";
    for (const char* text : {"One", "Two", "Three", "Four", "Five"}) first.comment_event(text);
    first.note(60, 24, 48, 100).note(60, 24, 20, 90).event(0xF5, 11, 0, 0);
    first.comment_event("A comment longer").comment_event("Next");
    for (int k = 0; k < 16; ++k) first.note(static_cast<std::uint8_t>(55 + k), 12, 10, static_cast<std::uint8_t>(8 * k + 4));
    first.measure_end().end();
    TrackBuilder& muted = song.add_track();
    muted.mode = 1;
    muted.comment = "Muted";
    muted.note(48, 48, 40, 100).note(52, 48, 40, 100).measure_end().end();
    return song.bytes();
}

Bytes ramps() {
    SongBuilder song;
    song.track_count(2).time_base(96).tempo(100).beat(3, 4).title("Ramps");
    TrackBuilder& conductor = song.add_track();
    conductor.event(0xE7, 96, 100, 64).event(0xEC, 96, 5, 0).event(0xE7, 96, 140, 64).measure_end();
    conductor.event(0xE7, 240, 80, 64).measure_end().end();
    TrackBuilder& track = song.add_track();
    track.note(60, 0, 250, 100).note(64, 0, 250, 80);
    for (int v = 0; v <= 127; v += 16) track.event(0xEB, 12, 7, static_cast<std::uint8_t>(v));
    track.event(0xEB, 0, 11, 127).event(0xEB, 96, 11, 40).measure_end();
    for (int b = 0; b < 8; ++b) track.event(0xEE, 12, 0, static_cast<std::uint8_t>(b * 18));
    track.note(67, 192, 90, 60).measure_end().end();
    return song.bytes();
}

Bytes measures() {
    SongBuilder song;
    song.track_count(2).time_base(48).tempo(120).beat(4, 4).title("Measures");
    song.add_track().note(60, 48, 24, 100).measure_end().event(0xFC, 0, 0, 0);
    song.tracks[0].note(62, 96, 24, 100).measure_end().note(64, 96, 24, 100).measure_end().end();
    TrackBuilder& second = song.add_track();
    second.note(67, 192, 24, 100).measure_end().note(69, 48, 24, 100).measure_end();
    second.note(71, 192, 24, 100).measure_end().end();
    return song.bytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: page_songs FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    write_file(folder + "/MARKS.RCP", crowded_marks());
    write_file(folder + "/RAMPS.RCP", ramps());
    write_file(folder + "/MEASURES.RCP", measures());
    return 0;
}

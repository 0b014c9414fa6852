// The JSON Lines of --json, read back with a JSON parser: every field of the
// file, song and track objects, one event of every kind, the walk's numbers
// across repeats and measure ranges, the escapes of strings, /T and /M, and a
// damaged file. Expected values are worked out from the built songs.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/messages.h"
#include "driver/parse_options.h"
#include "fixture/capture.h"
#include "fixture/expected_messages.h"
#include "output/json_writer.h"
#include "song_builder/rcp_builder.h"
#include "system/input_file.h"

namespace {

using nlohmann::json;

struct JsonListing {
    std::vector<json> objects;
    std::string errors;
};

// Lists `song` in-process as SONG.RCP with --json and the switches; every
// line must be one JSON object ending in LF alone.
JsonListing list_json(const Bytes& song, std::vector<std::string> switches = {}) {
    std::vector<const char*> argv = {"vorn", "--json"};
    for (const std::string& s : switches) argv.push_back(s.c_str());
    argv.push_back("SONG.RCP");
    const Options options = parse_options(static_cast<int>(argv.size()), argv.data()).options;
    FindEntry entry;
    entry.name = "SONG.RCP";
    entry.shown_name = entry.name;
    entry.size = static_cast<std::uint32_t>(song.size());
    entry.date = (12 << 9) | (3 << 5) | 5;    // 1992-03-05
    entry.time = (14 << 11) | (7 << 5) | 15;  // 14:07:30
    const Captured captured = capture_output(options, [&](Run& run) {
        InputFile memory = open_memory_input(song.data(), song.size());
        list_open_file(run, memory, "songs/SONG.RCP", entry);
    });
    JsonListing result{{}, captured.errors};
    std::size_t at = 0;
    while (at < captured.listing.size()) {
        std::size_t end = captured.listing.find('\n', at);
        EXPECT_NE(end, std::string::npos) << "the last line has no LF";
        if (end == std::string::npos) break;
        std::string line = captured.listing.substr(at, end - at);
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        EXPECT_EQ(line.rfind("{\"type\":\"", 0), 0u) << "\"type\" stands first: " << line;
        result.objects.push_back(json::parse(line));
        at = end + 1;
    }
    return result;
}

std::vector<json> of_type(const std::vector<json>& objects, const std::string& type) {
    std::vector<json> found;
    for (const json& object : objects)
        if (object.at("type") == type) found.push_back(object);
    return found;
}

// A song of one track with the given body, its end record added.
Bytes one_track_song(const std::vector<std::array<std::uint8_t, 4>>& records, bool end_record = true) {
    SongBuilder song;
    song.track_count(1);
    TrackBuilder& track = song.add_track();
    track.comment = "Track";
    for (const auto& r : records) track.event(r[0], r[1], r[2], r[3]);
    if (end_record) track.end();
    return song.bytes();
}

// Upper-case hexadecimal, two digits a byte.
std::string hex_of(std::initializer_list<std::uint8_t> bytes) {
    std::string hex;
    for (std::uint8_t byte : bytes) {
        hex += "0123456789ABCDEF"[byte >> 4];
        hex += "0123456789ABCDEF"[byte & 0x0F];
    }
    return hex;
}

std::vector<json> events_of(const Bytes& song, std::vector<std::string> switches = {}) {
    JsonListing listing = list_json(song, std::move(switches));
    EXPECT_EQ(listing.errors, "");
    return of_type(listing.objects, "event");
}

TEST(JsonOutput, FileObjectHasEveryField) {
    SongBuilder song;
    song.track_count(1);
    song.add_track().end();
    JsonListing listing = list_json(song.bytes());
    ASSERT_FALSE(listing.objects.empty());
    EXPECT_EQ(listing.objects[0], json::parse(R"({"type":"file","format":1,"name":"SONG.RCP",
        "path":"songs/SONG.RCP","size":1462,"time":"1992-03-05T14:07:30"})"));
}

// The bytes of a string of upper-case hexadecimal pairs.
std::string unhex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// The whole file at `path`, a path of UTF-8 or of the system's bytes.
std::string file_at(const std::string& path) {
    std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// "path" opens the file again: a UTF-8 path as it is stored, whatever code
// page 932 makes of it in "name"; any other path as its bytes.
TEST(JsonOutput, PathOfTheFileObjectOpensTheFileAgain) {
    struct Case {
        std::string stored;  // the file's path below the folder, as stored
        std::string argument;
        std::string name;        // the FILE NAME line's name, in UTF-8
        std::string path;        // "path"
        std::string path_bytes;  // "path_bytes"; empty: none
        bool posix_only;         // Windows stores no such name
        bool recursive = false;  // under --recursive
    };
    const Case cases[] = {
        {"ピアノ.RCP", "ピアノ.RCP", "ピアノ.RCP", "ピアノ.RCP", "", false},
        // Decomposed, as macOS stores it: shown composed, opened as stored.
        {"ヒ\u309Aアノ.RCP", "ヒ\u309Aアノ.RCP", "ピアノ.RCP", "ヒ\u309Aアノ.RCP", "", false},
        // The JIS forms of six characters: shown as code page 932 has them.
        {"夏\u301C秋.RCP", "夏\u301C秋.RCP", "夏\uFF5E秋.RCP", "夏\u301C秋.RCP", "", false},
        {"\u2016.RCP", "\u2016.RCP", "\u2225.RCP", "\u2016.RCP", "", false},
        {"\u2212.RCP", "\u2212.RCP", "\uFF0D.RCP", "\u2212.RCP", "", false},
        {"\u00A2.RCP", "\u00A2.RCP", "\uFFE0.RCP", "\u00A2.RCP", "", false},
        {"\u00A3.RCP", "\u00A3.RCP", "\uFFE1.RCP", "\u00A3.RCP", "", false},
        {"\u00AC.RCP", "\u00AC.RCP", "\uFFE2.RCP", "\u00AC.RCP", "", false},
        {"曲集/ピアノ.RCP", "曲集/ピアノ.RCP", "ピアノ.RCP", "曲集/ピアノ.RCP", "", false},
        {"曲集/ピアノ.RCP", "曲集/*", "ピアノ.RCP", "曲集/ピアノ.RCP", "", false},
        // Found by the tree walk, below the folder named and below the current one.
        {"曲集/ピアノ.RCP", "曲集", "ピアノ.RCP", "曲集/ピアノ.RCP", "", false, true},
        {"曲集/ヒ\u309Aアノ.RCP", "*.RCP", "曲集/ピアノ.RCP", "曲集/ヒ\u309Aアノ.RCP", "", false, true},
        // ピアノ.RCP in Shift_JIS bytes, typed and found.
        {"\x83\x73\x83\x41\x83\x6d.RCP", "\x83\x73\x83\x41\x83\x6d.RCP", "ピアノ.RCP", "ピアノ.RCP",
         "83738341836D2E524350", true},
        {"\x83\x73\x83\x41\x83\x6d.RCP", "*.RCP", "ピアノ.RCP", "ピアノ.RCP", "83738341836D2E524350", true},
        // A folder 曲 in Shift_JIS, a name in UTF-8: the whole path is not UTF-8.
        {"\x8b\xc8/ピアノ.RCP", "\x8b\xc8/ピアノ.RCP", "ピアノ.RCP", "曲/ピアノ.RCP",
         "8BC82FE38394E382A2E3838E2E524350", true},
        // A control character stays in "path", escaped there.
        {"a\nb.RCP", "a\nb.RCP", "a?b.RCP", "a\nb.RCP", "", true},
        // U+009B (CSI) too; code page 932 lacks it, so the name shows "?".
        {"a\u009Bb.RCP", "a\u009Bb.RCP", "a?b.RCP", "a\u009Bb.RCP", "", false},
        {"\u009B/\u0080.RCP", "\u009B/*", "?.RCP", "\u009B/\u0080.RCP", "", false},
        // Not UTF-8 as a whole: 0xC2 0x82 0xA0 is ﾂあ in code page 932.
        {"\xC2\x82\xA0.RCP", "*.RCP", "\uFF82\u3042.RCP", "\uFF82\u3042.RCP", "C282A02E524350", true},
    };
    const Bytes bytes = one_track_song({});
    const std::string contents(bytes.begin(), bytes.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
#ifdef _WIN32
        if (c.posix_only) continue;
#endif
        const std::string dir = make_temp_dir();
        const std::filesystem::path stored(std::u8string(c.stored.begin(), c.stored.end()));
        std::filesystem::path at = std::filesystem::path(dir) / stored;
        std::filesystem::create_directories(at.parent_path());
        std::ofstream(at, std::ios::binary) << contents;
        const RunResult run =
            c.recursive ? run_vorn({"--json", "--recursive", c.argument}, dir) : run_vorn({"--json", c.argument}, dir);
        ASSERT_EQ(run.err, "");
        // No string carries U+0080-U+009F raw: a terminal would take it as a control.
        for (std::size_t i = 0; i + 1 < run.out.size(); ++i)
            EXPECT_FALSE(static_cast<unsigned char>(run.out[i]) == 0xC2 &&
                         (static_cast<unsigned char>(run.out[i + 1]) & 0xE0) == 0x80)
                << "at " << i;
        const json file = json::parse(run.out.substr(0, run.out.find('\n')));
        // The walk joins the folders with the system's own separator.
        auto joined = [recursive = c.recursive](std::string path) {
#ifdef _WIN32
            if (recursive) std::replace(path.begin(), path.end(), '/', '\\');
#else
            (void)recursive;
#endif
            return path;
        };
        EXPECT_EQ(file["name"], joined(c.name));
        EXPECT_EQ(file["path"], joined(c.path));
        EXPECT_EQ(file.contains("path_bytes") ? file["path_bytes"].get<std::string>() : "", c.path_bytes);
        // Opened by what the object says, as a program would.
        const std::string opened = file.contains("path_bytes") ? unhex(file["path_bytes"]) : file["path"].get<std::string>();
        EXPECT_EQ(file_at(dir + "/" + opened), contents);
    }
}

// Standard input is "-", with nothing else to open.
TEST(JsonOutput, PathOfStandardInputIsADash) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/SONG.RCP", one_track_song({}));
    ChildSetup setup;
#ifdef _WIN32
    setup.input_fd = _open((dir + "/SONG.RCP").c_str(), _O_RDONLY | _O_BINARY);
#else
    setup.input_fd = open((dir + "/SONG.RCP").c_str(), O_RDONLY);
#endif
    ASSERT_GE(setup.input_fd, 0);
    const RunResult run = run_vorn({"--json", "-"}, dir, setup);
    const json file = json::parse(run.out.substr(0, run.out.find('\n')));
    EXPECT_EQ(file["name"], "-");
    EXPECT_EQ(file["path"], "-");
    EXPECT_FALSE(file.contains("path_bytes"));
}

TEST(JsonOutput, SongObjectHasEveryFieldOfTheHeaderListing) {
    SongBuilder song;
    song.title("Sample Song").memo(0, "First memo line").memo(1, "\x83\x81\x83\x82");  // メモ
    song.time_base(480).tempo(120).beat(3, 4).key(18).track_count(1);
    song.byte(0x1C5, 7);  // play bias
    song.text(0x1C6, 16, "SETUP");
    song.text(0x1D6, 16, "SOUND.GSD");
    song.byte(0x1F6 + 9, 0x10).byte(0x1F6 + 15, 0xFF);
    song.rhythm(0, "Bass Drum", 36, 1).rhythm(1, "Snare Drum", 38, 2);
    song.user_exclusive(0, "Sample", {0x7F, 0x7F, 0x04, 0x01, 0x81, 0x82, 0xF7, 0x55});
    Bytes long_data;
    for (std::uint8_t b = 1; b <= 24; ++b) long_data.push_back(b);
    song.user_exclusive(1, "Long", long_data);
    for (std::size_t i = 2; i < 8; ++i) song.user_exclusive(i, "", {0xF7});
    song.add_track().end();

    const std::vector<json> songs = of_type(list_json(song.bytes()).objects, "song");
    ASSERT_EQ(songs.size(), 1u);
    const json& s = songs[0];
    EXPECT_EQ(s["title"], "Sample Song");
    json memo = json::array({"First memo line", "メモ"});
    for (int i = 2; i < 12; ++i) memo.push_back("");
    EXPECT_EQ(s["memo"], memo);
    EXPECT_EQ(s["time_base"], 480);
    EXPECT_EQ(s["tempo"], 120);
    EXPECT_EQ(s["beat"], json::parse("[3,4]"));
    EXPECT_EQ(s["key"], 18);
    EXPECT_EQ(s["key_name"], "B  Minor");
    EXPECT_EQ(s["play_bias"], 7);
    EXPECT_EQ(s["tracks"], 1);
    EXPECT_EQ(s["control_file"], "SETUP");
    EXPECT_EQ(s["gsd_file"], "SOUND.GSD");
    EXPECT_EQ(s["tones"], json::parse("[[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,16],"
                                      "[1,1,1,1,1,1,1,1,1,2,1,1,1,1,1,16]]"));
    ASSERT_EQ(s["rhythms"].size(), 32u);
    EXPECT_EQ(s["rhythms"][0], json::parse(R"({"name":"Bass Drum","note":36,"gate":1})"));
    EXPECT_EQ(s["rhythms"][1], json::parse(R"({"name":"Snare Drum","note":38,"gate":2})"));
    EXPECT_EQ(s["rhythms"][31], json::parse(R"({"name":"","note":0,"gate":0})"));
    // The data as the listing shows it after F0: up to and with the first
    // F7, or all 24 bytes and the F7 that the listing adds.
    ASSERT_EQ(s["user_exclusives"].size(), 8u);
    EXPECT_EQ(s["user_exclusives"][0], json::parse(R"({"name":"Sample","data":"7F7F04018182F7"})"));
    EXPECT_EQ(s["user_exclusives"][1]["data"], "0102030405060708090A0B0C0D0E0F101112131415161718F7");
    EXPECT_EQ(s["user_exclusives"][7], json::parse(R"({"name":"","data":"F7"})"));
    EXPECT_EQ(s.size(), 15u) << s.dump();
}

TEST(JsonOutput, SongObjectUnderMeasureRangeHoldsTheTitleAlone) {
    SongBuilder song;
    song.title("Only This").track_count(1);
    song.add_track().end();
    const std::vector<json> songs = of_type(list_json(song.bytes(), {"/M1-2"}).objects, "song");
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0], json::parse(R"({"type":"song","title":"Only This"})"));
}

TEST(JsonOutput, TrackObjectHasEveryFieldOfTheHeaderBlock) {
    struct Case {
        std::uint8_t rhythm, channel, key_shift, step_shift, mode;
        int size;  // -1: 44 + the body
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, 0x00, 0x00, 0, -1,
         R"({"rhythm":false,"channel":0,"key_shift":0,"step_shift":0,"mode":"PLAY","records":1})"},
        {1, 0x10, 0x0C, 0x05, 1, -1,
         R"({"rhythm":true,"channel":16,"key_shift":12,"step_shift":5,"mode":"MUTE","records":1})"},
        {2, 0xFF, 0x74, 0xFE, 2, -1,
         R"({"rhythm":true,"channel":255,"key_shift":-12,"step_shift":-2,"mode":"MIX","records":1})"},
        {0, 0x20, 0x80, 0x00, 3, -1,
         R"({"rhythm":false,"channel":32,"key_shift":null,"step_shift":0,"mode":"REC","records":1})"},
        {0, 0, 0x40, 0x00, 4, 48,
         R"({"rhythm":false,"channel":0,"key_shift":-64,"step_shift":0,"mode":"????","records":0})"},
        {0, 0, 0x8C, 0x00, 0, 44,
         R"({"rhythm":false,"channel":0,"key_shift":12,"step_shift":0,"mode":"PLAY","records":-1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        SongBuilder song;
        song.track_count(1);
        TrackBuilder& track = song.add_track();
        track.rhythm_flag = c.rhythm;
        track.channel = c.channel;
        track.key_shift = c.key_shift;
        track.step_shift = c.step_shift;
        track.mode = c.mode;
        track.comment = "\x83\x73\x83\x41\x83\x6d Piano";  // ピアノ Piano
        track.note(60, 48, 40, 100).end();
        track.size_override = c.size;
        Bytes bytes = song.bytes();
        if (c.size >= 0) bytes.resize(1414 + static_cast<std::size_t>(c.size));
        const std::vector<json> tracks = of_type(list_json(bytes).objects, "track");
        ASSERT_EQ(tracks.size(), 1u);
        json expected = json::parse(c.expected);
        expected["type"] = "track";
        expected["track"] = 1;
        expected["comment"] = "ピアノ Piano";
        EXPECT_EQ(tracks[0], expected);
    }
}

// One event of each kind, each the first record of its track.
TEST(JsonOutput, EventOfEveryKindCarriesItsFields) {
    struct Case {
        std::vector<std::array<std::uint8_t, 4>> records;
        const char* expected;  // the fields beyond the common ones
    };
    const Case cases[] = {
        {{{60, 24, 48, 100}, {60, 24, 24, 90}},
         R"({"kind":"note","bytes":"3C183064","text":"C 4  60  24  48*100","key":60,"note":"C 4",
             "step_time":24,"gate":48,"velocity":100,"tied":true})"},
        {{{61, 0, 0, 90}},
         R"({"kind":"note","bytes":"3D00005A","text":"     61       0  90","key":61,"note":"",
             "step_time":0,"gate":0,"velocity":90,"tied":false})"},
        {{{0xEB, 48, 64, 127}},
         R"({"kind":"controller","bytes":"EB30407F","text":"PEDAL    48  64 127","number":64,
             "name":"PEDAL","value":127})"},
        {{{0xEB, 0, 2, 100}},
         R"({"kind":"controller","bytes":"EB000264","text":"CONTROL       2 100","number":2,
             "name":"CONTROL","value":100})"},
        {{{0xE7, 0, 120, 64}},
         R"({"kind":"command","bytes":"E7007840","text":"TEMPO       120  64","name":"TEMPO",
             "values":[120,64]})"},
        {{{0xEC, 0, 5, 9}},
         R"({"kind":"command","bytes":"EC000509","text":"PROGRAM       5","name":"PROGRAM","values":[5]})"},
        {{{0x80, 0, 1, 2}},
         R"({"kind":"command","bytes":"80000102","text":"??  80H       1   2","name":null,"values":[1,2]})"},
        {{{0xEE, 6, 0x00, 0x20}},
         R"({"kind":"pitch_bend","bytes":"EE060020","text":"PITCH     6   -4096","value":-4096})"},
        {{{0xEE, 0, 0x7F, 0x7F}},
         R"({"kind":"pitch_bend","bytes":"EE007F7F","text":"PITCH          8191","value":8191})"},
        {{{0xE6, 24, 10, 0}},
         R"({"kind":"channel","bytes":"E6180A00","text":"MIDI CH. 24 M10","port":1,"channel":10})"},
        // 16 is the first port's last channel, 17 the second port's first.
        {{{0xE6, 0, 16, 0}},
         R"({"kind":"channel","bytes":"E6001000","text":"MIDI CH.    M16","port":1,"channel":16})"},
        {{{0xE6, 0, 17, 0}},
         R"({"kind":"channel","bytes":"E6001100","text":"MIDI CH.    R 1","port":2,"channel":1})"},
        {{{0xE6, 0, 0, 0}},
         R"({"kind":"channel","bytes":"E6000000","text":"MIDI CH.    OFF","port":null,"channel":null})"},
        {{{0xF5, 31, 0, 0}},
         R"({"kind":"key_change","bytes":"F51F0000","text":"Music Key Ab Minor","key":31,
             "key_name":"Ab Minor"})"},
        {{{0xE5, 12, 64, 0}}, R"({"kind":"key_scan","bytes":"E50C4000","text":"KeyScan  12  64"})"},
        {{{0xF9, 0, 0, 0}}, R"({"kind":"repeat_start","bytes":"F9000000","text":"      ["})"},
        {{{0xF8, 4, 0, 0}}, R"({"kind":"repeat_end","bytes":"F8040000","text":"      ]   4","count":4})"},
        {{{0xFC, 0xFF, 0xFF, 0}}, R"({"kind":"same_measure","bytes":"FCFFFF00","text":"========1024 ======="})"},
        {{{60, 48, 40, 100}, {0xFD, 0, 0, 0}},
         R"({"kind":"note","bytes":"3C302864","text":"C 4  60  48  40 100","key":60,"note":"C 4",
             "step_time":48,"gate":40,"velocity":100,"tied":false})"},
        {{{0xF6, 0, 'I', 'n'}, {0xF7, 0, 't', 'r'}, {0xF7, 0, 'o', ' '}},
         R"({"kind":"comment","bytes":"F600496EF7007472F7006F20","text":"Intro"})"},
        {{{0x98, 0, 100, 64}, {0xF7, 0, 0x41, 0x10}, {0xF7, 0, 0x42, 0x12}, {0xF7, 0, 0x80, 0xF7}},
         R"({"kind":"exclusive","bytes":"98006440F7004110F7004212F70080F7",
             "text":"Tr.Excl     100  64  41 10 42 12 gt F7","data":"4110421280F7"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::vector<json> events = events_of(one_track_song(c.records));
        ASSERT_FALSE(events.empty());
        json expected = json::parse(c.expected);
        for (const auto& [key, value] : expected.items()) EXPECT_EQ(events[0][key], value) << key;
        // The common fields, and nothing beyond them and the kind's own.
        EXPECT_EQ(events[0]["track"], 1);
        EXPECT_EQ(events[0]["measure"], 1);
        EXPECT_EQ(events[0]["step"], 1);
        EXPECT_EQ(events[0]["tick"], 0);
        EXPECT_EQ(events[0]["offset"], 44);
        EXPECT_EQ(events[0].size(), expected.size() + 6) << events[0].dump();
    }
}

TEST(JsonOutput, MeasureEndAndEndEvents) {
    const std::vector<json> events =
        events_of(one_track_song({{60, 48, 40, 100}, {62, 48, 40, 100}, {0xFD, 0, 0, 0}}));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2], json::parse(R"({"type":"event","track":1,"measure":1,"step":3,"tick":96,
        "offset":52,"bytes":"FD000000","kind":"measure_end","text":"------   96 -------","total":96})"));
    EXPECT_EQ(events[3], json::parse(R"({"type":"event","track":1,"measure":2,"step":1,"tick":96,
        "offset":56,"bytes":"FE000000","kind":"end","text":"***  Truck End  ***"})"));
}

TEST(JsonOutput, EndOfABodyWithoutEndRecordHasNoBytes) {
    const std::vector<json> events =
        events_of(one_track_song({{60, 48, 40, 100}, {62, 48, 40, 100}}, false));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], json::parse(R"({"type":"event","track":1,"measure":1,"step":3,"tick":96,
        "offset":null,"bytes":"","kind":"end","text":"***  Truck End  ***"})"));
}

// measure, step and tick of each event: a repeat's records count once, the
// key, repeat and comment records add no tick, nor does 0xFA though its line
// moves the step number; same-measure records close a measure.
TEST(JsonOutput, TicksAndNumbersAcrossRepeatsAndMeasures) {
    const Bytes song = one_track_song({
        {0xF9, 0, 0, 0},      // [          m1 s1 t0
        {60, 24, 20, 100},    // note       m1 s1 t0
        {0xF8, 2, 0, 0},      // ] 2        m1 s2 t24
        {0xF5, 9, 0, 0},      // key        m1 s2 t24
        {0xFA, 10, 0, 0},     // ?? FAH     m1 s2 t24
        {62, 0, 20, 100},     // note       m1 s3 t24
        {64, 12, 20, 100},    // note       m1 s3 t24
        {0xFD, 0, 0, 0},      // ------ 60  m1 s4 t36
        {0xFC, 0, 0, 0},      // same       m2 s1 t36
        {0xF6, 0, 'H', 'i'},  // comment    m3 s1 t36
        {65, 6, 20, 100},     // note       m3 s1 t36
        {0xFD, 0, 0, 0},      // ------ 6   m3 s2 t42
    });
    const std::vector<json> events = events_of(song);
    const std::vector<std::array<int, 3>> expected = {
        {1, 1, 0}, {1, 1, 0}, {1, 2, 24}, {1, 2, 24}, {1, 2, 24}, {1, 3, 24}, {1, 3, 24},
        {1, 4, 36}, {2, 1, 36}, {3, 1, 36}, {3, 1, 36}, {3, 2, 42}, {4, 1, 42}};
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(events[i].dump());
        EXPECT_EQ(events[i]["measure"], expected[i][0]);
        EXPECT_EQ(events[i]["step"], expected[i][1]);
        EXPECT_EQ(events[i]["tick"], expected[i][2]);
        EXPECT_EQ(events[i]["offset"], 44 + 4 * i);
    }
    // The step total counts the repeat twice; the ticks take its records once.
    EXPECT_EQ(events[7]["total"], 60);
    EXPECT_EQ(events[11]["total"], 6);
    EXPECT_EQ(events[6]["note"], "E 4");
}

// Every record below 0xF5 counts its step time, a command's as a note's:
// each event's tick is the sum of those before it.
TEST(JsonOutput, TicksCountTheStepTimesOfCommands) {
    SongBuilder song;
    song.track_count(1);
    song.add_track()
        .event(0xE7, 24, 120, 64)  // TEMPO        t0
        .note(60, 12, 10, 100)     //              t24
        .event(0xEB, 6, 7, 100)    // controller   t36
        .event(0xEE, 3, 0, 64)     // pitch bend   t42
        .exclusive(5, 100, 64, {0x41, 0xF7})  // t45, two records
        .note(62, 0, 10, 100)      //              t50
        .event(0xE6, 2, 1, 0)      // channel      t50
        .event(0xEC, 4, 5, 0)      // program      t52
        .note(64, 8, 10, 100)      //              t56
        .measure_end()             //              t64
        .end();                    //              t64
    const std::vector<json> events = events_of(song.bytes());
    const std::vector<std::pair<std::string, int>> expected = {
        {"command", 0}, {"note", 24}, {"controller", 36}, {"pitch_bend", 42}, {"exclusive", 45}, {"note", 50},
        {"channel", 50}, {"command", 52}, {"note", 56}, {"measure_end", 64}, {"end", 64}};
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(events[i].dump());
        EXPECT_EQ(events[i]["kind"], expected[i].first);
        EXPECT_EQ(events[i]["tick"], expected[i].second);
    }
    EXPECT_EQ(events[9]["total"], 64);
}

// "text" is a comment's first line: an LF that the cleaning kept (it stops
// at the first control byte) ends it, and the spaces before it go.
TEST(JsonOutput, CommentTextStopsAtTheFirstLineEnd) {
    struct Case {
        std::string comment;
        std::string text;
    };
    const Case cases[] = {
        {"A\x01" "B\nC", "A B"},
        {"A\x01\nB", "A"},
        {"A\x01" "B  \n  C\nD", "A B"},
        {"A\x01" "B\rC\nD", "A B\rC"},
        {"A\x01" "B\n\nC", "A B"},
        // The text's last two bytes of 22.
        {"A\x01" + std::string(18, 'b') + "\nC", "A " + std::string(18, 'b')},
        // The first control byte an LF: blanked; the next LF ends the line.
        {"A\nB\nC", "A B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.comment));
        SongBuilder song;
        song.track_count(1);
        song.add_track().comment_event(c.comment).end();
        const std::vector<json> events = events_of(song.bytes());
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0]["kind"], "comment");
        EXPECT_EQ(events[0]["text"], c.text);
    }
}

TEST(JsonOutput, MeasureRangeSelectsAsForTheText) {
    // Four measures of one note each; a channel record in measure 1.
    std::vector<std::array<std::uint8_t, 4>> records = {{0xE6, 0, 3, 0}};
    for (std::uint8_t m = 0; m < 4; ++m) {
        records.push_back({static_cast<std::uint8_t>(60 + m), 48, 40, 100});
        records.push_back({0xFD, 0, 0, 0});
    }
    struct Case {
        const char* range;
        std::vector<int> notes;  // the key numbers listed
        bool end;                // the end event is listed
        bool track;              // the track object is written
    };
    const Case cases[] = {
        {"/M2-3", {61, 62}, false, true},
        {"/M3-", {62, 63}, true, true},
        {"/M9", {}, true, true},
        {"/M0", {60, 61, 62, 63}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        JsonListing listing = list_json(one_track_song(records), {c.range});
        std::vector<int> notes;
        bool end = false;
        for (const json& e : of_type(listing.objects, "event")) {
            if (e["kind"] == "note") notes.push_back(e["key"]);
            if (e["kind"] == "end") end = true;
        }
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(end, c.end);
        const std::vector<json> tracks = of_type(listing.objects, "track");
        ASSERT_EQ(tracks.size(), c.track ? 1u : 0u);
        // Under /M the track object stands where the compact header would.
        if (c.track) {
            EXPECT_EQ(listing.objects[2]["type"], "track");
            EXPECT_EQ(tracks[0]["channel"], 0);
        }
    }
    // The measure numbers and ticks under a range are those of the whole track.
    const std::vector<json> events = events_of(one_track_song(records), {"/M3-3"});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["measure"], 3);
    EXPECT_EQ(events[0]["tick"], 96);
    EXPECT_EQ(events[0]["offset"], 44 + 4 * 5);
}

// Each event's track object stands before it, also where a range lists
// nothing of a track but its end line.
TEST(JsonOutput, UnderMeasureRangeEveryEventFollowsItsTrackObject) {
    SongBuilder song;
    song.track_count(2);
    TrackBuilder& four = song.add_track();  // measures 1-4, its end in measure 5
    for (std::uint8_t m = 0; m < 4; ++m) four.note(static_cast<std::uint8_t>(60 + m), 48, 40, 100).measure_end();
    four.end();
    song.add_track().note(72, 48, 40, 100).measure_end().end();  // measure 1, its end in measure 2
    struct Case {
        const char* range;
        std::vector<std::string> objects;  // after the file and song objects
    };
    const Case cases[] = {
        {"/M2-3", {"track 1", "note 1", "measure_end 1", "note 1", "measure_end 1", "track 2", "end 2"}},
        {"/M3-",
         {"track 1", "note 1", "measure_end 1", "note 1", "measure_end 1", "end 1", "track 2", "end 2"}},
        {"/M9", {"track 1", "end 1", "track 2", "end 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const std::vector<json> objects = list_json(song.bytes(), {c.range}).objects;
        std::vector<std::string> seen;
        for (std::size_t i = 2; i < objects.size(); ++i) {
            const json& o = objects[i];
            const std::string what = o["type"] == "track" ? "track" : o["kind"].get<std::string>();
            seen.push_back(what + " " + std::to_string(o["track"].get<int>()));
        }
        EXPECT_EQ(seen, c.objects);
    }
}

TEST(JsonOutput, TrackSelectionAndSwitchesThatChangeNothing) {
    SongBuilder song;
    song.track_count(3);
    for (std::uint8_t t = 0; t < 3; ++t) {
        TrackBuilder& track = song.add_track();
        track.channel = t;
        track.event(0xE6, 0, 20, 0).note(static_cast<std::uint8_t>(60 + t), 48, 40, 100).end();
    }
    JsonListing second = list_json(song.bytes(), {"/T2"});
    const std::vector<json> tracks = of_type(second.objects, "track");
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0]["track"], 2);
    for (const json& e : of_type(second.objects, "event")) EXPECT_EQ(e["track"], 2);
    EXPECT_EQ(of_type(list_json(song.bytes(), {"/T0"}).objects, "track").size(), 0u);
    // /S and /D change nothing: every object carries the raw data, and each
    // text is the line without them.
    const std::vector<json> plain = list_json(song.bytes()).objects;
    EXPECT_EQ(list_json(song.bytes(), {"/S", "/D"}).objects, plain);
    EXPECT_EQ(of_type(plain, "event")[0]["text"], "MIDI CH.    R 4");
}

TEST(JsonOutput, StringsAreEscapedAndValidUtf8) {
    struct Case {
        std::string field;
        std::string expected;
    };
    // Cleaning turns the first control byte into a space and keeps what
    // follows; the escaper then escapes what is left.
    const Case cases[] = {
        {"say \"hi\"", "say \"hi\""},
        {"back\\slash", "back\\slash"},
        {"a\x01" "b\x02" "c\x7F" "d\te\nf\rg", "a b\x02" "c\x7F" "d\te\nf\rg"},
        {"\x83\x73\x83\x41\x83\x6d", "ピアノ"},
        {"\xB1\xB2", "ｱｲ"},
        {std::string("x\x01\x80\xA0\xFD") + "\x81 z", "x \uFFFD\uFFFD\uFFFD\uFFFD z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        SongBuilder song;
        song.title(c.field).track_count(1);
        song.add_track().end();
        const std::vector<json> songs = of_type(list_json(song.bytes()).objects, "song");
        ASSERT_EQ(songs.size(), 1u);
        EXPECT_EQ(songs[0]["title"], c.expected);
    }
    // The escapes themselves: every control character, quote and backslash.
    const std::string text = std::string("\"\\\b\f\n\r\t\x01\x1F\x7F", 10);
    char out[json_text_room(10)];
    TextLine line = line_in(out, sizeof out);
    put_json_text(line, text.data(), text.size());
    EXPECT_EQ(std::string(out, line.at), "\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001F\\u007F");
}

// Texts and byte strings longer than a line's room go out in pieces: every
// piece must be there, and a pair of code page 932 must not be cut between
// two of them.
TEST(JsonOutput, LongStringsComeOutWhole) {
    // A title of the whole 64 bytes, with ピアノ from byte 40 and a quote near its end.
    const std::string title = std::string(40, 'a') + "\x83\x73\x83\x41\x83\x6d" + "\"" + std::string(17, 'b');
    ASSERT_EQ(title.size(), 64u);
    SongBuilder song;
    song.title(title).track_count(1);
    song.add_track().end();
    const std::vector<json> songs = of_type(list_json(song.bytes()).objects, "song");
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]["title"], std::string(40, 'a') + "ピアノ\"" + std::string(17, 'b'));

    // An exclusive of 71 continuation records: 142 message bytes, the last F7.
    std::vector<std::array<std::uint8_t, 4>> records = {{0x98, 0, 100, 64}};
    std::string data;
    for (int i = 0; i < 70; ++i) {
        const std::uint8_t first = static_cast<std::uint8_t>(i), second = static_cast<std::uint8_t>(0x7F - i);
        records.push_back({0xF7, 0, first, second});
        data += hex_of({first, second});
    }
    records.push_back({0xF7, 0, 0x10, 0xF7});
    data += "10F7";
    std::string bytes;
    for (const auto& r : records) bytes += hex_of({r[0], r[1], r[2], r[3]});
    const std::vector<json> events = events_of(one_track_song(records));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0]["kind"], "exclusive");
    EXPECT_EQ(events[0]["bytes"], bytes);
    EXPECT_EQ(events[0]["data"], data);
}

// Plain ASCII goes eight bytes at a time, and the last bytes of a text as
// the word that ends it: one character that is anything else must come out
// right at every place of a word, in texts of every length around a word.
TEST(JsonOutput, TextEscapesAtEveryPlaceOfTheWordsItIsReadIn) {
    struct Special {
        std::string in;
        std::string out;
    };
    const std::vector<Special> specials = {
        {"", ""},  // plain ASCII alone
        {"\"", "\\\""},
        {"\\", "\\\\"},
        {"\x1F", "\\u001F"},
        {"\x7F", "\\u007F"},
        {"\x82\xA0", "\u3042"},  // a pair: あ
        {"\xB1", "\uFF71"},       // a single byte: ｱ
        {"\x81", "\uFFFD"},       // a first byte at the end of the text, or before a byte that is no second byte
        {" ", " "},
        {"~", "~"},
    };
    for (const Special& special : specials) {
        for (std::size_t length = 0; length <= 24; ++length) {
            for (std::size_t place = 0; place <= length; ++place) {
                // Digits are no second byte of a pair.
                std::string text(length, '5');
                std::string expected = text;
                text.insert(place, special.in);
                expected.insert(place, special.out);
                std::vector<char> room(json_text_room(text.size()) + 1);
                TextLine line = line_in(room.data(), room.size() - 1);
                put_json_text(line, text.data(), text.size());
                ASSERT_EQ(std::string(room.data(), line.at), expected)
                    << "length " << length << ", at " << place << ": " << special.out;
            }
        }
    }
}

TEST(JsonOutput, DamagedFileGivesTheObjectsBeforeTheDamageThenTheMessage) {
    SongBuilder song;
    song.track_count(2);
    song.add_track().note(60, 48, 40, 100).end();
    TrackBuilder& damaged = song.add_track();
    damaged.note(62, 48, 40, 100).end();
    damaged.size_override = 20;
    JsonListing listing = list_json(song.bytes());
    std::vector<std::string> types;
    for (const json& object : listing.objects) types.push_back(object["type"]);
    EXPECT_EQ(types, (std::vector<std::string>{"file", "song", "track", "event", "event", "message"}));
    EXPECT_EQ(listing.objects.back(), json::parse(R"({"type":"message","kind":"cannot_read",
        "name":"songs/SONG.RCP","path":"songs/SONG.RCP","text":"[songs/SONG.RCP]を読み込めません。"})"));
    EXPECT_EQ(listing.errors, cannot_read("songs/SONG.RCP"));
}

void list_from_memory(Run& run, const Bytes& song) {
    FindEntry entry;
    entry.name = entry.shown_name = "S.RCP";
    InputFile file = open_memory_input(song.data(), song.size());
    list_open_file(run, file, "S.RCP", entry);
}

// Every message of a run is an object among the others, where the text
// message stands among the listing's lines; the text still goes to the error
// output.
TEST(JsonOutput, EveryMessageIsAnObjectInItsPlace) {
    const std::string dir = make_temp_dir();
    const Bytes song = one_track_song({});
    write_file(dir + "/A.RCP", song);
    write_file(dir + "/SHORT.RCP", Bytes(100, 0));
    write_file(dir + "/OTHER.RCP", Bytes(2000, 'x'));
    write_file(dir + "/B.RCP", song);
    const RunResult run = run_vorn({"--json", "A.RCP", "SHORT.RCP", "OTHER.RCP", "NONE", "B.RCP"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, cannot_read("SHORT.RCP") + foreign("OTHER.RCP") + not_found("NONE.*"));
    std::vector<json> messages;
    std::vector<std::string> order;
    std::size_t at = 0;
    for (std::size_t end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1) {
        const json object = json::parse(run.out.substr(at, end - at));
        if (object["type"] == "message") messages.push_back(object);
        if (object["type"] == "file" || object["type"] == "message") order.push_back(object["type"]);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"file", "message", "message", "message", "file"}));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], json::parse(R"({"type":"message","kind":"cannot_read","name":"SHORT.RCP",
        "path":"SHORT.RCP","text":"[SHORT.RCP]を読み込めません。"})"));
    EXPECT_EQ(messages[1], json::parse(R"({"type":"message","kind":"foreign","name":"OTHER.RCP",
        "path":"OTHER.RCP","text":"[OTHER.RCP]はＲＣＭ２用のファイルではありません。"})"));
    // A pattern names no file: no path.
    EXPECT_EQ(messages[2], json::parse(R"({"type":"message","kind":"not_found","name":"NONE.*",
        "text":"ＲＣＰファイル[NONE.*]が見つかりません。"})"));

    // The memory message has no name; its object stands where the message
    // was given, between the listings.
    const Captured captured = capture_output(parse_options(2, std::array{"vorn", "--json"}.data()).options,
                                             [&](::Run& run) {
                                                 list_from_memory(run, song);
                                                 report_no_memory(run);
                                                 list_from_memory(run, song);
                                             });
    EXPECT_EQ(captured.errors, no_memory_message());
    const std::string memory_object = "{\"type\":\"message\",\"kind\":\"memory\",\"text\":\"メモリーが足りません。\"}\n";
    const std::size_t place = captured.listing.find(memory_object);
    ASSERT_NE(place, std::string::npos) << captured.listing;
    EXPECT_EQ(captured.listing.rfind("{\"type\":\"file\"", place), 0u);
    EXPECT_EQ(captured.listing.find("{\"type\":\"file\"", place), place + memory_object.size());
}

TEST(JsonOutput, ProgramWritesJsonLinesWhateverTheEncodingSwitches) {
    const std::string dir = make_temp_dir();
    SongBuilder song;
    song.title("\x83\x73\x83\x41\x83\x6d").track_count(1);  // ピアノ
    song.add_track().comment_event("Hi").note(60, 48, 40, 100).end();
    write_file(dir + "/SONG.RCP", song.bytes());
    const RunResult plain = run_vorn({"--json", "SONG.RCP"}, dir);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.out.find('\r'), std::string::npos);
    EXPECT_NE(plain.out.find("\"title\":\"ピアノ\""), std::string::npos);
    for (const char* switches : {"--utf8", "--cp932"}) {
        SCOPED_TRACE(switches);
        EXPECT_EQ(run_vorn({switches, "--json", "SONG.RCP"}, dir).out, plain.out);
    }
}

}  // namespace

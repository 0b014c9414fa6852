// The line writers of the song header and of the track header against the
// formatter: each writes the bytes that its format gives through the
// formatter, every LF as CR LF, over the range of its values. The texts are
// fields cleaned as the listing cleans them, control bytes and LFs included.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fixture/capture.h"
#include "fixture/formatter.h"
#include "platform/format_text.h"
#include "platform/text_line.h"
#include "rcp/clean_text.h"
#include "rcp/note_names.h"
#include "rcp/records.h"
#include "rcp/song_header_listing.h"
#include "track/track_header.h"

namespace {

// What the formatter gives for `format`, with CR LF line ends as the listing carries them.
template <typename... Values>
std::string formatted(const char* format, Values... values) {
    char text[1024];
    format_text(text, sizeof text, format, values...);
    // The LFs are widened after the formatting, so an LF that came in through a value becomes CR
    // LF as well, not just those of the format.
    return crlf(text);
}

// What `writer` wrote, given `values`, into a line of line_room bytes.
template <typename... Parameters, typename... Values>
std::string written(void (*writer)(TextLine&, Parameters...), Values... values) {
    char room[line_room];
    TextLine line = line_in(room, sizeof room);
    // The writer's parameters and the values are deduced as separate packs, so a value may differ
    // in type from its parameter and is converted here as in a direct call.
    writer(line, values...);
    // The text is taken up to line.at and needs no terminator, so a stray zero byte from the
    // writer would make the comparison fail instead of cutting the text short.
    return std::string(room, line.at);
}

// Random fields: mostly text, some control bytes, LFs, zeros and Shift_JIS
// lead bytes, so that cleaning leaves every kind of text behind.
struct FieldMaker {
    // The fixed seed gives the same fields in each run, so a failure can be repeated.
    std::mt19937 random{20240};
    std::uint8_t byte() {
        const std::uint8_t kinds[] = {'A', 'z', ' ', '%', '\n', 0x0C, 0x00, 0x81, 0x9F, 0xE0, 0x40, 0xA5, 0x7F, 0xFD};
        // One byte in three comes from the list of special kinds, the others from 0x20 to 0x7E.
        if (random() % 3 == 0) return kinds[random() % sizeof kinds];
        return static_cast<std::uint8_t>(0x20 + random() % 0x5F);
    }
    std::vector<std::uint8_t> field(std::size_t width) {
        std::vector<std::uint8_t> bytes(width);
        // The + 1 lets the text fill the whole field; a length of 0 leaves nothing but blanks.
        std::size_t text_length = random() % (width + 1);
        for (std::size_t i = 0; i < width; ++i) bytes[i] = i < text_length ? byte() : ' ';
        return bytes;
    }
};

// Cleaned texts of `width`-byte fields, as the listing shows them.
std::vector<std::string> cleaned_texts(std::size_t width, int count) {
    FieldMaker maker;
    // These four skip the cleaning and go to the writers as they stand: an empty text, one of full
    // width, one with an LF inside, and two double-byte characters whose second bytes lie in the
    // lead byte range themselves.
    std::vector<std::string> texts = {"", std::string(width, 'W'), "A\nB", "\x83\x81\x83\x82"};
    for (int i = 0; i < count; ++i) {
        std::vector<std::uint8_t> field = maker.field(width);
        std::vector<char> buffer(width + 2);
        // The new string copies the text, so the buffer may end with this pass.
        texts.emplace_back(field_text(field.data(), width, buffer.data(), buffer.size()));
    }
    return texts;
}

TEST(HeaderLines, DosDateAndTimeForEveryWord) {
    // The counter is wider than 16 bits because a uint16_t could never exceed 0xFFFF and the loop
    // would not end.
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        auto value = static_cast<std::uint16_t>(word);
        // The year takes the upper 7 bits, the month 4, the day 5: 0x5421 gives 42, 1 and 1, hence
        // 2022-01-01. Impossible dates are written as they come, so 0 gives 1980-00-00.
        ASSERT_EQ(std::string(format_dos_date(value).text),
                  formatted("%4i-%2.2i-%2.2i", (value >> 9) + 1980, (value >> 5) & 0x0F, value & 0x1F))
            << word;
        // Seconds are stored halved in the low 5 bits. There is no range check: 0xFFFF gives
        // 31:63:62.
        ASSERT_EQ(std::string(format_dos_time(value).text),
                  formatted("%2.2i:%2.2i:%2.2i", value >> 11, (value >> 5) & 0x3F, (value & 0x1F) * 2))
            << word;
    }
}

TEST(HeaderLines, FileLineAfterTheName) {
    // The fixed sizes lie around the points where the digit count changes, above all 99999999 and
    // 100000000, where the number outgrows its 8 columns.
    std::vector<std::uint32_t> sizes = {0, 1, 9, 10, 99, 12345, 9999999, 10000000, 99999999,
                                        100000000, 999999999, 1000000000, 4294967295u};
    std::mt19937 random(3);
    // The random shift spreads the sizes over all magnitudes; without it most would have ten
    // digits.
    for (int i = 0; i < 200; ++i) sizes.push_back(static_cast<std::uint32_t>(random()) >> (random() % 32));
    const std::size_t name_lengths[] = {0, 1, 11, 12, 13, 600};
    // Every date and every time word, each with sizes and name lengths in turn.
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        auto date = static_cast<std::uint16_t>(word);
        // The factor is odd, so modulo 65536 the product takes each 16-bit value exactly once, and
        // the times are all covered in another order than the dates.
        auto time = static_cast<std::uint16_t>(word * 40503u);
        std::uint32_t size = sizes[word % sizes.size()];
        // The 6 is the number of entries in name_lengths and has to change with it.
        std::size_t name_length = name_lengths[word % 6];
        // Names are filled up to 12 columns: length 11 gets one blank, 12 and above none. The
        // comparison comes first because 12 - 600 would wrap around in unsigned arithmetic.
        const std::string padding(name_length < 12 ? 12 - name_length : 0, ' ');
        ASSERT_EQ(written(put_file_line_end, name_length, size, date, time),
                  padding + formatted("%8lubyte  %-12s%s\n\n", static_cast<unsigned long>(size),
                                      format_dos_date(date).text, format_dos_time(time).text))
            << size << " " << date << " " << time;
    }
}

TEST(HeaderLines, TextLinesOfCleanedFields) {
    // The label goes to the writer, the format to the formatter; the format repeats the label, so
    // the two must be changed together.
    struct Case {
        const char* label;
        const char* format;
        std::size_t width;
    };
    const Case cases[] = {
        {"TITLE:", "TITLE:%s\n", title_width},
        {"CONTROL FILE:", "CONTROL FILE:%s\n", file_name_width},
        {"GSD     FILE:", "GSD     FILE:%s\n", file_name_width},
    };
    for (const Case& c : cases) {
        for (const std::string& text : cleaned_texts(c.width, 3000)) {
            ASSERT_EQ(written(put_text_line, TextGuard::none, c.label, text.c_str()),
                      formatted(c.format, text.c_str()))
                << c.label << text;
        }
    }
    for (const std::string& text : cleaned_texts(memo_line_width, 3000)) {
        // The padding counts an LF as one column, before it is widened: "A\nB" gets 25 blanks, and
        // only then becomes one byte longer. A writer that padded by output bytes would fail here.
        ASSERT_EQ(written(put_memo_line, TextGuard::none, text.c_str()), formatted("|%-28s|\n", text.c_str()))
            << text;
    }
}

TEST(HeaderLines, SettingLinesOverTheirValues) {
    struct Case {
        const char* label;
        const char* format;
        int largest;
    };
    const Case cases[] = {
        {"TIME BASE   :", "TIME BASE   :%i\n", 65535},
        {"TEMPO       :", "TEMPO       :%i\n", 255},
        {"PLAY BIAS   :", "PLAY BIAS   :%i\n", 255},
        {"TRUCK       :", "TRUCK       :%i\n", 255},
    };
    for (const Case& c : cases) {
        for (int value = 0; value <= c.largest; ++value)
            ASSERT_EQ(written(put_number_line, c.label, value), formatted(c.format, value))
                << c.label << value;
    }
    for (int numerator = 0; numerator <= 255; ++numerator) {
        for (int denominator = 0; denominator <= 255; ++denominator)
            ASSERT_EQ(written(put_beat_line, numerator, denominator),
                      formatted("BEAT        :%i/%i\n", numerator, denominator));
    }
    // Of the key name only the first two characters enter the line, each through its own %c.
    for (unsigned key = 0; key <= 255; ++key) {
        const char* name = key_name(key);
        ASSERT_EQ(written(put_key_line, key),
                  formatted("KEY         :%c%c %s\n", name[0], name[1], key_mode_name(key)))
            << key;
    }
}

TEST(HeaderLines, ToneRowsOfEveryEntryValue) {
    const char* labels[] = {"MPU", "RS", "MIDI OUT A", "B"};
    SongHeader header{};
    for (unsigned value = 0; value <= 255; ++value) {
        // Because 7 is odd, each entry runs through all 256 byte values as value does, while i *
        // 31 keeps neighbouring entries different.
        for (std::size_t i = 0; i < tone_name_entry_count; ++i)
            header.raw[song_tone_name_table_offset + i] = static_cast<std::uint8_t>(value * 7 + i * 31);
        for (const char* label : labels) {
            for (int shift : {0, 4}) {
                std::string expected = formatted("%-13s", label);
                for (std::size_t i = 0; i < tone_name_entry_count; ++i) {
                    unsigned entry = header.raw[song_tone_name_table_offset + i];
                    // One byte holds two tone numbers, stored from 0 and shown from 1: 0x26 gives
                    // 7 with shift 0 and 3 with shift 4. The row gets no line end.
                    expected += formatted("%3u", ((entry >> shift) & 0x0F) + 1);
                }
                ASSERT_EQ(written(put_tone_row, header, label, shift), expected)
                    << label << " " << value;
            }
        }
    }
}

TEST(HeaderLines, RhythmLinesOfEveryNoteGateAndKey) {
    const std::vector<std::string> names = cleaned_texts(rhythm_name_width, 60);
    RhythmEntry rhythm{};
    for (unsigned note = 0; note <= 255; ++note) {
        // All combinations would be over 16 million, so only every fifth note meets each gate; the
        // others take 0, 51 and so on up to 255. Keys go in steps of 7 from note % 3.
        for (unsigned gate = 0; gate <= 255; gate += note % 5 == 0 ? 1 : 51) {
            for (unsigned key = note % 3; key <= 255; key += 7) {
                const std::string& name = names[(note + gate + key) % names.size()];
                // The entry is reused from pass to pass, so the name field is blanked first;
                // otherwise the tail of a longer name would stay behind a shorter one.
                std::memset(rhythm.raw, ' ', rhythm_name_width);
                std::memcpy(rhythm.raw, name.data(), name.size() < rhythm_name_width ? name.size() : rhythm_name_width);
                rhythm.raw[rhythm_note_offset] = static_cast<std::uint8_t>(note);
                rhythm.raw[rhythm_gate_offset] = static_cast<std::uint8_t>(gate);
                char shown[rhythm_name_width + 2];
                ASSERT_EQ(written(put_rhythm_line, TextGuard::none, rhythm, key),
                          formatted("%-15s%-4s%3i%4i\n", field_text(rhythm.raw, shown), note_name(note, key),
                                    static_cast<int>(note), static_cast<int>(gate)))
                    << note << " " << gate << " " << key;
            }
        }
    }
}

TEST(HeaderLines, UserExclusiveLinesOfEveryByte) {
    std::mt19937 random(11);
    const std::vector<std::string> names = cleaned_texts(user_exclusive_name_width, 40);
    for (int trial = 0; trial < 6000; ++trial) {
        UserExclusiveEntry entry{};
        const std::string& name = names[static_cast<std::size_t>(trial) % names.size()];
        std::memset(entry.raw, ' ', user_exclusive_name_width);
        std::memcpy(entry.raw, name.data(),
                    name.size() < user_exclusive_name_width ? name.size() : user_exclusive_name_width);
        for (std::size_t b = 0; b < user_exclusive_data_size; ++b) {
            // Every byte value somewhere, markers and 0xF7 often, sometimes no 0xF7 at all.
            unsigned kind = random() % 8;
            // At each position this byte passes through all 256 values as trial grows.
            std::uint8_t byte = static_cast<std::uint8_t>(trial + b * 11);
            if (kind == 0) byte = static_cast<std::uint8_t>(0x80 + random() % 5);
            if (kind == 1 && trial % 4 != 0) byte = 0xF7;
            // This must follow the other choices: in every fourth trial it also replaces a 0xF7
            // that the running value gave, so that the data has no end byte at all.
            if (byte == 0xF7 && trial % 4 == 0) byte = 0xF6;
            entry.raw[user_exclusive_data_offset + b] = byte;
        }
        const int index = trial % 8;
        char shown[user_exclusive_name_width + 2];
        std::string expected = formatted("%1i:%s\n  F0", index, field_text(entry.raw, shown));
        bool ended = false;
        for (std::size_t b = 0; b < user_exclusive_data_size && !ended; ++b) {
            std::uint8_t byte = entry.raw[user_exclusive_data_offset + b];
            // A null name means that the byte is no marker and is shown in hex. Both forms fill 3
            // columns, so 0x05 becomes " 05".
            if (const char* marker = exclusive_marker_name(byte))
                expected += formatted("%3s", marker);
            else
                expected += formatted("%3.2X", static_cast<unsigned>(byte));
            // The 0xF7 is written before it ends the loop, and nothing after it is shown.
            ended = byte == 0xF7;
        }
        // Data that ran to its full size without 0xF7 gets the closing F7 here.
        expected += ended ? crlf("\n") : crlf(" F7\n");
        ASSERT_EQ(written(put_user_exclusive_lines, TextGuard::none, entry, index), expected) << trial;
    }
}

// ---- The track header.

TEST(TrackHeaderLines, ChannelTextOfEveryByte) {
    for (unsigned channel = 0; channel <= 255; ++channel) {
        for (bool smpu : {false, true}) {
            // Channels count from 1 within each group: 0 gives "M 1", 15 "M16", 16 "R 1" and 254
            // "R239". 255 is tested first, or it would come out as R240.
            std::string expected = channel == 255 ? std::string("OFF")
                                   : channel < 16 ? formatted("%c%2i", smpu ? 'A' : 'M', static_cast<int>(channel + 1))
                                                  : formatted("%c%2i", smpu ? 'B' : 'R', static_cast<int>(channel - 15));
            ASSERT_EQ(std::string(channel_text(channel, smpu).text), expected) << channel;
        }
    }
}

TEST(TrackHeaderLines, NumberLinesOverTheirValues) {
    // From 100 on the number outgrows the two columns of the compact line and is written whole.
    for (int position = 0; position <= 999; ++position) {
        ASSERT_EQ(written(put_truck_line, position),
                  formatted("\n\n=======  Truck No.%3i  ======= ", position));
        ASSERT_EQ(written(put_compact_line, position, "R16"),
                  formatted("\n\n======== TR. %2i === CH.%s === \n", position, "R16"));
    }
    for (int stored = 0; stored <= 255; ++stored) {
        // 　ファイル内の登録トラック番号 (the track number stored in the file)
        ASSERT_EQ(written(put_stored_number, stored),
                  formatted("\x81\x40\x83\x74\x83\x40\x83\x43\x83\x8b\x93\xe0\x82\xcc\x93\x6f\x98\x5e\x83"
                            "\x67\x83\x89\x83\x62\x83\x4e\x94\xd4\x8d\x86%4i",
                            stored));
    }
    for (unsigned shift = 0; shift <= 255; ++shift) {
        // 0x80 is tested first, since its low bits would otherwise give +0. Bit 0x40 marks a
        // negative shift in the low 7 bits: 0x7F is -1, 0x40 is -64, 0x3F is +63. In other values
        // the top bit is ignored, so 0x81 gives +1.
        std::string expected = shift == 0x80   ? crlf("KEY   OFF\n")
                               : shift & 0x40 ? formatted("KEY  %c%i\n", '-', static_cast<int>(64 - (shift & 0x3F)))
                                              : formatted("KEY  %c%i\n", '+', static_cast<int>(shift & 0x3F));
        ASSERT_EQ(written(put_key_shift_line, shift), expected) << shift;
    }
    // The sign is always written, for zero too: "+0".
    for (int step_shift = -128; step_shift <= 127; ++step_shift)
        ASSERT_EQ(written(put_step_shift_line, step_shift), formatted("ST   %+i\n", step_shift));
    for (int steps = -32768; steps <= 32767; ++steps)
        ASSERT_EQ(written(put_step_line, steps), formatted("STEP  %i\n", steps));
}

TEST(TrackHeaderLines, TextLinesOfCleanedFields) {
    struct Case {
        const char* label;
        const char* format;
    };
    const Case named[] = {{"RYTHM ", "RYTHM %s\n"}, {"CH.   ", "CH.   %s\n"}, {"MODE  ", "MODE  %s\n"}};
    for (const Case& c : named) {
        for (const char* name : {"ON", "OFF", "M 1", "R239", "PLAY", "????"})
            ASSERT_EQ(written(put_named_line, c.label, name), formatted(c.format, name));
    }
    for (const std::string& comment : cleaned_texts(track_comment_width, 3000)) {
        ASSERT_EQ(written(put_comment_line, TextGuard::none, comment.c_str()),
                  formatted("MEMO |%-36s|\n", comment.c_str()))
            << comment;
        // The width of 26 only pads; a longer comment is expected whole, not cut.
        ASSERT_EQ(written(put_compact_comment_line, TextGuard::none, comment.c_str()),
                  formatted("MEMO:%-26s", comment.c_str()) + crlf("\n"))
            << comment;
    }
}

}  // namespace

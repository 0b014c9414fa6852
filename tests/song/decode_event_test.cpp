// The decoder's fields of each kind of event, the state it leaves in force,
// and a comment's text and first line, made once for every rendering.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "song/decode_event.h"
#include "song/event_record.h"
#include "song/tie_index.h"

namespace {

// A body of `records` and its end record, the room with its tie index, and
// the state in force before its first record.
struct Decoding {
    // The tests' own records in order, with the end record appended last; the tie index is built
    // over this vector, so it must not grow after construction.
    std::vector<EventRecord> body;
    DecodeRoom room;
    WalkState state;

    // The end record is pushed before the tie index is prepared, because a push can move the
    // vector's storage and the index is built from pointers to it.
    explicit Decoding(std::vector<EventRecord> records) : body(std::move(records)) {
        body.push_back({code_end, 0, 0, 0});
        prepare_tie_index(room.ties, body.data(), end());
    }
    // One past the end record, so the range given to the decoder and to the tie index includes
    // that record.
    const EventRecord* end() const { return body.data() + body.size(); }
    // Decodes the record at `index`, which must lie inside the body. Room and state are the
    // members, so what one call changes in the state is still there for the test to check and for
    // a next call.
    DecodedEvent decode(std::size_t index) {
        const EventRecord* record = body.data() + index;
        // Codes below 0x80 are keys, so 60 goes to decode_note; 0x80 itself is already a command.
        if (record->code < 0x80) return decode_note(record, end(), state, room);
        return decode_command(record, end(), state, room);
    }
};

// Writes the bytes as hex pairs with single spaces between them, as in "41 10 42", and gives an
// empty string for a length of 0.
std::string bytes_of(const std::uint8_t* data, std::size_t length) {
    std::string text;
    // Room for the longest cell: a space, two hex digits and the terminating zero.
    char cell[4];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(cell, sizeof cell, i == 0 ? "%02X" : " %02X", data[i]);
        text += cell;
    }
    return text;
}

// The fields of the event's kind, one "name=value" after the other.
std::string fields_of(const DecodedEvent& event) {
    // Each branch assigns the name of the kind first and then appends, since the assignment would
    // wipe out fields added before it. The result is one string, so a single comparison covers
    // kind, fields, their order and the record count.
    std::string text;
    auto add = [&](const char* name, const std::string& value) { text += std::string(" ") + name + "=" + value; };
    // The parameter is a signed long, so a bend below the centre keeps its minus sign.
    auto number = [](long value) { return std::to_string(value); };
    switch (event.kind) {
        case EventKind::note:
            text = "note";
            add("key", number(event.note->key));
            add("step", number(event.note->step));
            add("gate", number(event.note->gate));
            add("velocity", number(event.note->velocity));
            // The name is taken as exactly four characters, without looking for a terminator. "C 4
            // " ends in a space, which is why the expected strings have two spaces before
            // "sounds".
            add("name", std::string(event.name, 4));
            // A note with a gate of 0 or a velocity of 0 is a rest and gives 0 here.
            add("sounds", number(event.sounds));
            // Becomes 1 when the same key is struck again before the gate runs out: with step 24
            // and gate 48, a second 60 comes 24 steps in, while the first still sounds.
            add("tied", number(event.tied));
            break;
        case EventKind::command:
        // Both kinds carry their data in `command`, so they share this branch and differ in the
        // leading word.
        case EventKind::key_scan: {
            text = event.kind == EventKind::command ? "command" : "key_scan";
            add("name", event.command.name);
            char code[4];
            std::snprintf(code, sizeof code, "%02X", event.command.code);
            add("code", code);
            add("step", number(event.command.step));
            std::string values = number(event.command.values[0]);
            // The second value is shown only if the command uses it: PROGRAM with the bytes 5 and
            // 9 gives "values=5", TEMPO with 120 and 64 gives "values=120,64".
            if (event.command.value_count == 2) values += "," + number(event.command.values[1]);
            add("values", values);
            break;
        }
        case EventKind::controller:
            text = "controller";
            add("name", event.controller.name);
            add("step", number(event.controller.step));
            add("number", number(event.controller.number));
            add("value", number(event.controller.value));
            break;
        case EventKind::pitch_bend:
            text = "pitch_bend";
            add("step", number(event.pitch_bend.step));
            // The first data byte counts ones, the second counts 128s, and 8192 is taken off: 0x00
            // 0x20 gives 32 * 128 - 8192 = -4096. The bytes are not masked to seven bits, so 0xFF
            // 0xFF gives 255 + 255 * 128 - 8192 = 24703.
            add("value", number(event.pitch_bend.value));
            break;
        case EventKind::channel:
            text = "channel";
            add("step", number(event.channel.step));
            add("number", number(event.channel.number));
            // Numbers 1 to 16 belong to port 1 and higher ones to port 2, less 16: 17 is channel
            // 1, and 100 is channel 84 as there is no third port. Number 0 means off and gives 0
            // for both.
            add("port", number(event.channel.port));
            add("channel", number(event.channel.port_channel));
            break;
        case EventKind::key_change:
            text = "key_change";
            add("key", number(event.new_key));
            break;
        case EventKind::repeat_start:
            text = "repeat_start";
            break;
        case EventKind::repeat_end:
            text = "repeat_end";
            // The count comes from the record's step byte, as the new key of a key change does.
            add("count", number(event.repeat_count));
            break;
        case EventKind::exclusive:
            text = "exclusive";
            add("step", number(event.exclusive.step));
            add("values", number(event.exclusive.values[0]) + "," + number(event.exclusive.values[1]));
            // The data runs up to and including the first F7. With no continuation records it is a
            // lone F7, so the data is not empty even then.
            add("data", bytes_of(event.exclusive.data, event.exclusive.data_length));
            break;
        case EventKind::comment:
            text = "comment";
            add("text", event.text);
            add("length", number(static_cast<long>(event.comment.length)));
            add("first_line", number(static_cast<long>(event.comment.first_line_length)));
            break;
        default:
            text = "other";
            break;
    }
    // Counts the records the event takes up, continuation records included: an exclusive with
    // three of them gives 4. A tied note still counts 1, for the later note is an event of its
    // own.
    add("records", number(static_cast<long>(event.records)));
    return text;
}

}  // namespace

TEST(DecodeEvent, EachKindMakesItsFields) {
    struct Case {
        const char* name;
        std::vector<EventRecord> records;  // the first is decoded
        std::uint8_t key;                  // the key in force
        std::string fields;
    };
    // A record's four numbers are its code, its step and two data bytes; in a note they are key,
    // step, gate and velocity.
    const Case cases[] = {
        {"note", {{60, 48, 40, 100}}, 0,
         "note key=60 step=48 gate=40 velocity=100 name=C 4  sounds=1 tied=0 records=1"},
        {"note spelled in key 11", {{61, 0, 20, 90}}, 11,
         "note key=61 step=0 gate=20 velocity=90 name=Db4  sounds=1 tied=0 records=1"},
        {"rest: no gate", {{60, 24, 0, 100}}, 0,
         "note key=60 step=24 gate=0 velocity=100 name=C 4  sounds=0 tied=0 records=1"},
        {"rest: no velocity", {{60, 24, 30, 0}}, 0,
         "note key=60 step=24 gate=30 velocity=0 name=C 4  sounds=0 tied=0 records=1"},
        {"note struck again within its gate", {{60, 24, 48, 100}, {60, 24, 24, 90}}, 0,
         "note key=60 step=24 gate=48 velocity=100 name=C 4  sounds=1 tied=1 records=1"},
        {"named command, two values", {{0xE7, 0, 120, 64}}, 0,
         "command name=TEMPO code=E7 step=0 values=120,64 records=1"},
        {"PROGRAM, one value", {{0xEC, 0, 5, 9}}, 0, "command name=PROGRAM code=EC step=0 values=5 records=1"},
        {"AFTER C., one value", {{0xEA, 12, 40, 7}}, 0,
         "command name=AFTER C. code=EA step=12 values=40 records=1"},
        {"AFTER K., two values", {{0xED, 0, 60, 70}}, 0,
         "command name=AFTER K. code=ED step=0 values=60,70 records=1"},
        {"unnamed code", {{0x80, 0, 1, 2}}, 0, "command name= code=80 step=0 values=1,2 records=1"},
        {"lone continuation record", {{0xF7, 3, 0, 0}}, 0, "command name= code=F7 step=3 values=0,0 records=1"},
        {"key scan", {{0xE5, 12, 64, 9}}, 0, "key_scan name=KeyScan code=E5 step=12 values=64 records=1"},
        {"controller with a name", {{0xEB, 48, 64, 127}}, 0,
         "controller name=PEDAL step=48 number=64 value=127 records=1"},
        {"controller without a name", {{0xEB, 0, 2, 100}}, 0,
         "controller name=CONTROL step=0 number=2 value=100 records=1"},
        {"bend centre", {{0xEE, 0, 0x00, 0x40}}, 0, "pitch_bend step=0 value=0 records=1"},
        {"bend lowest", {{0xEE, 0, 0x00, 0x00}}, 0, "pitch_bend step=0 value=-8192 records=1"},
        {"bend highest", {{0xEE, 0, 0x7F, 0x7F}}, 0, "pitch_bend step=0 value=8191 records=1"},
        {"bend below the centre", {{0xEE, 6, 0x00, 0x20}}, 0, "pitch_bend step=6 value=-4096 records=1"},
        {"bend of data bytes above 0x7F", {{0xEE, 0, 0xFF, 0xFF}}, 0, "pitch_bend step=0 value=24703 records=1"},
        {"channel off", {{0xE6, 0, 0, 0}}, 0, "channel step=0 number=0 port=0 channel=0 records=1"},
        {"first channel of the first port", {{0xE6, 24, 1, 0}}, 0,
         "channel step=24 number=1 port=1 channel=1 records=1"},
        {"last channel of the first port", {{0xE6, 0, 16, 0}}, 0,
         "channel step=0 number=16 port=1 channel=16 records=1"},
        {"first channel of the second port", {{0xE6, 0, 17, 0}}, 0,
         "channel step=0 number=17 port=2 channel=1 records=1"},
        {"beyond the second port's channels", {{0xE6, 0, 100, 0}}, 0,
         "channel step=0 number=100 port=2 channel=84 records=1"},
        {"key change", {{0xF5, 18, 0, 0}}, 0, "key_change key=18 records=1"},
        {"repeat start", {{0xF9, 7, 1, 2}}, 0, "repeat_start records=1"},
        {"repeat end", {{0xF8, 4, 0, 0}}, 0, "repeat_end count=4 records=1"},
        {"exclusive ended by its own F7",
         {{0x98, 0, 100, 64}, {0xF7, 0, 0x41, 0x10}, {0xF7, 0, 0x42, 0x12}, {0xF7, 0, 0x80, 0xF7}}, 0,
         "exclusive step=0 values=100,64 data=41 10 42 12 80 F7 records=4"},
        {"exclusive without continuation records", {{0x98, 5, 1, 2}}, 0,
         "exclusive step=5 values=1,2 data=F7 records=1"},
        {"exclusive: the records after an F7 are taken unshown",
         {{0x98, 0, 0, 0}, {0xF7, 0, 0xF7, 0x01}, {0xF7, 0, 0x02, 0x03}}, 0,
         "exclusive step=0 values=0,0 data=F7 records=3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Decoding for each case, so that no state or tie index is carried over from the
        // case before.
        Decoding decoding(c.records);
        // Set before decoding because the key in force decides the spelling: 61 is named Db4 in
        // key 11.
        decoding.state.current_key = c.key;
        EXPECT_EQ(fields_of(decoding.decode(0)), c.fields);
    }
}

TEST(DecodeEvent, ChannelAndKeyRecordsChangeTheStateInForce) {
    struct Case {
        EventRecord record;
        std::uint16_t channel;  // in force after it, from 5
        std::uint16_t key;      // in force after it, from 3
    };
    // The state counts channels from 0, so number 1 leaves 0 and 17 leaves 16, while 0 (off)
    // leaves 255. The controller record shows that other commands leave both values alone.
    const Case cases[] = {
        {{0xE6, 0, 0, 0}, 255, 3},
        {{0xE6, 0, 1, 0}, 0, 3},
        {{0xE6, 0, 17, 0}, 16, 3},
        {{0xF5, 31, 0, 0}, 5, 31},
        {{0xEB, 0, 7, 100}, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>{c.record.code, c.record.step, c.record.byte2}));
        Decoding decoding({c.record});
        // Starting values that differ from zero and from the results of the changing records, so
        // an untouched field can be told from a written one.
        decoding.state.current_channel = 5;
        decoding.state.current_key = 3;
        decoding.decode(0);
        EXPECT_EQ(decoding.state.current_channel, c.channel);
        EXPECT_EQ(decoding.state.current_key, c.key);
    }
}

// A comment's text is gathered from its chain and cleaned; its first line
// runs up to the first LF that the cleaning kept (only bytes after the
// first control byte are kept as they are), its trailing spaces left out.
TEST(DecodeEvent, CommentTextAndFirstLineAreMadeOnce) {
    struct Case {
        std::string bytes;  // two to a record, the comment record's first
        std::string text;
        // Length of the first line without its trailing spaces: in "X  \x02  \nY" the control byte
        // turns into a space, and of the six characters before the LF only the X counts.
        std::size_t first_line;
        // Counts the whole chain, even records whose bytes no longer fit the text: 26 letters take
        // 13 records though only 22 letters are kept.
        std::size_t records;
    };
    const Case cases[] = {
        {"Intro" + std::string(15, ' '), "Intro", 5, 10},
        {"Hi", "Hi", 2, 1},
        {std::string("A\0BC", 4), "A", 1, 2},
        // An LF of its own is the first control byte: a space.
        {"AB\nCD", "AB CD", 5, 3},
        // After a control byte an LF is kept and ends the first line; the
        // spaces before it are no part of the line.
        {"AB\x01\nCD", "AB \nCD", 2, 3},
        {"X  \x02  \nY", "X     \nY", 1, 4},
        {"\x01\nZZ", " \nZZ", 0, 2},
        {"A\x01\nB\nC", "A \nB\nC", 1, 3},
        // A CR is no line end.
        {"A\x01\rB", "A \rB", 4, 2},
        // Spaces after the control byte end the text: they go with it.
        {"AB\x01   ", "AB", 2, 3},
        // 22 bytes fill the text; the records after them are still taken.
        {"ABCDEFGHIJKLMNOPQRSTUV", "ABCDEFGHIJKLMNOPQRSTUV", 22, 11},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUV", 22, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        std::string bytes = c.bytes;
        // A record holds two bytes, so an odd text gets a zero to fill its last one; the five
        // bytes of "AB\nCD" make three records.
        if (bytes.size() % 2 != 0) bytes += '\0';
        std::vector<EventRecord> records;
        for (std::size_t at = 0; at < bytes.size(); at += 2)
            records.push_back({at == 0 ? code_comment : code_continuation, 0, static_cast<std::uint8_t>(bytes[at]),
                               static_cast<std::uint8_t>(bytes[at + 1])});
        // A note after the chain is no part of it.
        records.push_back({60, 0, 10, 10});
        Decoding decoding(records);
        DecodedEvent event = decoding.decode(0);
        // An assertion that ends the test at once, so the comment's fields are not read from an
        // event of another kind.
        ASSERT_EQ(event.kind, EventKind::comment);
        EXPECT_EQ(event.records, c.records);
        EXPECT_EQ(std::string(event.text), c.text);
        EXPECT_EQ(event.comment.length, c.text.size());
        EXPECT_EQ(event.comment.first_line_length, c.first_line);
        // Key, repeat and comment records leave both number columns blank after them.
        EXPECT_FALSE(decoding.state.columns.show_measure);
        EXPECT_FALSE(decoding.state.columns.show_step);
    }
}

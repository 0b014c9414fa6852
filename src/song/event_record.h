#pragma once

#include <cstddef>
#include <cstdint>

// One 4-byte event of a track body, read in place from the loaded body.
struct EventRecord {
    std::uint8_t code;  // a note number below 0x80, else a command
    std::uint8_t step;
    std::uint8_t byte2;
    std::uint8_t byte3;
};
static_assert(sizeof(EventRecord) == 4);

constexpr std::uint8_t code_exclusive = 0x98;
constexpr std::uint8_t code_key_scan = 0xE5;
constexpr std::uint8_t code_channel = 0xE6;
constexpr std::uint8_t code_tempo = 0xE7;
constexpr std::uint8_t code_after_c = 0xEA;
constexpr std::uint8_t code_controller = 0xEB;
constexpr std::uint8_t code_program = 0xEC;
constexpr std::uint8_t code_pitch_bend = 0xEE;
constexpr std::uint8_t code_key = 0xF5;
constexpr std::uint8_t code_comment = 0xF6;
constexpr std::uint8_t code_continuation = 0xF7;
constexpr std::uint8_t code_repeat_end = 0xF8;
constexpr std::uint8_t code_repeat_start = 0xF9;
constexpr std::uint8_t code_same_measure = 0xFC;
constexpr std::uint8_t code_measure_end = 0xFD;
constexpr std::uint8_t code_end = 0xFE;  // 0xFE and above end the body

// Byte 1 of a note or of a command below 0xF5 is a step time that counts
// towards its measure's total and towards a note's gate; the key, comment,
// continuation, repeat and measure records above carry none that counts.
constexpr bool counts_step_time(std::uint8_t code) { return code < code_key; }

// A note with a gate and a velocity sounds; one without either is a rest.
constexpr bool note_sounds(const EventRecord& record) { return record.byte2 != 0 && record.byte3 != 0; }

inline const EventRecord* body_records(const std::uint8_t* body) {
    return reinterpret_cast<const EventRecord*>(body);
}
// Just after the body's last whole record: a partial record at the end is never read.
inline const EventRecord* body_end(const std::uint8_t* body, std::size_t length) {
    return body_records(body) + length / sizeof(EventRecord);
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "song/event_record.h"

// The fixed records of a song file, kept as the raw bytes read from it and
// read field by field at their offsets.

constexpr std::size_t song_header_size = 1414;
constexpr std::size_t track_header_size = 44;

struct SongHeader {
    std::uint8_t raw[song_header_size];
};

struct TrackHeader {
    std::uint8_t raw[track_header_size];
};

struct RhythmEntry {
    std::uint8_t raw[16];
};

struct UserExclusiveEntry {
    std::uint8_t raw[48];
};

// Text field widths.
constexpr std::size_t title_width = 64;
constexpr std::size_t memo_line_width = 28;
constexpr std::size_t memo_line_count = 12;
constexpr std::size_t file_name_width = 16;
constexpr std::size_t rhythm_name_width = 14;
constexpr std::size_t user_exclusive_name_width = 24;
constexpr std::size_t user_exclusive_data_size = 24;
constexpr std::size_t track_comment_width = 36;
constexpr std::size_t rhythm_entry_count = 32;
constexpr std::size_t user_exclusive_entry_count = 8;
constexpr std::size_t tone_name_entry_count = 16;

// SongHeader field offsets.
constexpr std::size_t song_title_offset = 0x020;
constexpr std::size_t song_memo_offset = 0x060;
constexpr std::size_t song_time_base_low_offset = 0x1C0;
constexpr std::size_t song_tempo_offset = 0x1C1;
constexpr std::size_t song_beat_numerator_offset = 0x1C2;
constexpr std::size_t song_beat_denominator_offset = 0x1C3;
constexpr std::size_t song_key_offset = 0x1C4;
constexpr std::size_t song_play_bias_offset = 0x1C5;
constexpr std::size_t song_control_file_offset = 0x1C6;
constexpr std::size_t song_gsd_file_offset = 0x1D6;
constexpr std::size_t song_track_count_offset = 0x1E6;
constexpr std::size_t song_time_base_high_offset = 0x1E7;
constexpr std::size_t song_tone_name_table_offset = 0x1F6;
constexpr std::size_t song_rhythm_table_offset = 0x206;
constexpr std::size_t song_user_exclusive_table_offset = 0x406;

// TrackHeader field offsets.
constexpr std::size_t track_size_offset = 0;
constexpr std::size_t track_number_offset = 2;
constexpr std::size_t track_rhythm_flag_offset = 3;
constexpr std::size_t track_channel_offset = 4;
constexpr std::size_t track_key_shift_offset = 5;
constexpr std::size_t track_step_shift_offset = 6;
constexpr std::size_t track_mode_offset = 7;
constexpr std::size_t track_comment_offset = 8;

bool has_rcp_signature(const SongHeader& header);
std::uint16_t time_base(const SongHeader& header);
std::uint16_t track_block_count(const SongHeader& header);
std::uint16_t block_size(const TrackHeader& header);
std::uint16_t body_length(const TrackHeader& header);
// The two-letter name of a marker byte 0x80-0x84, or nullptr for any other byte.
const char* exclusive_marker_name(std::uint8_t byte);

inline std::uint8_t song_byte(const SongHeader& header, std::size_t offset) {
    return header.raw[offset];
}
inline const std::uint8_t* song_memo_line(const SongHeader& header, std::size_t line) {
    return header.raw + song_memo_offset + memo_line_width * line;
}
inline RhythmEntry rhythm_entry(const SongHeader& header, std::size_t index) {
    RhythmEntry entry;
    std::memcpy(entry.raw, header.raw + song_rhythm_table_offset + sizeof entry.raw * index,
                sizeof entry.raw);
    return entry;
}
inline UserExclusiveEntry user_exclusive_entry(const SongHeader& header, std::size_t index) {
    UserExclusiveEntry entry;
    std::memcpy(entry.raw,
                header.raw + song_user_exclusive_table_offset + sizeof entry.raw * index,
                sizeof entry.raw);
    return entry;
}

// RhythmEntry fields: name (14 bytes), note, gate.
constexpr std::size_t rhythm_note_offset = 14;
constexpr std::size_t rhythm_gate_offset = 15;
// UserExclusiveEntry fields: name (24 bytes), data (24 bytes).
constexpr std::size_t user_exclusive_data_offset = 24;

// The data bytes of a user exclusive that are shown: up to and with the
// first 0xF7, or all of them when none is 0xF7.
inline std::size_t user_exclusive_shown_length(const UserExclusiveEntry& entry) {
    for (std::size_t at = 0; at < user_exclusive_data_size; ++at)
        if (entry.raw[user_exclusive_data_offset + at] == 0xF7) return at + 1;
    return user_exclusive_data_size;
}

// A tone name table entry's number, 1 to 16, for the first port (its low
// four bits, `shift` 0) or the second (its high four bits, `shift` 4).
inline unsigned tone_number(const SongHeader& header, std::size_t index, int shift) {
    return ((header.raw[song_tone_name_table_offset + index] >> shift) & 0x0Fu) + 1;
}

inline std::uint8_t track_byte(const TrackHeader& header, std::size_t offset) {
    return header.raw[offset];
}

// The offset of a record in its track block, which begins with its header.
inline std::uint16_t record_offset(const EventRecord* record, const std::uint8_t* body_start) {
    auto position = reinterpret_cast<const std::uint8_t*>(record);
    return static_cast<std::uint16_t>(position - body_start + track_header_size);
}

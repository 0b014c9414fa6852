/*
 * Checks a song header's signature and puts together 16-bit values from single bytes of the raw
 * records, so the host's byte order does not matter.
 */
#include "song/records.h"

namespace {

// "RCM-PC98V2.0(C)COME ON MUSIC" CR LF, then two zero bytes.
constexpr std::uint8_t rcp_signature[32] = {
    0x52, 0x43, 0x4D, 0x2D, 0x50, 0x43, 0x39, 0x38, 0x56, 0x32, 0x2E, 0x30, 0x28, 0x43, 0x29, 0x43,
    0x4F, 0x4D, 0x45, 0x20, 0x4F, 0x4E, 0x20, 0x4D, 0x55, 0x53, 0x49, 0x43, 0x0D, 0x0A, 0x00, 0x00};

}  // namespace

bool has_rcp_signature(const SongHeader& header) {
    // All 32 bytes must match, the two closing zeros included.
    return std::memcmp(header.raw, rcp_signature, sizeof rcp_signature) == 0;
}

std::uint16_t time_base(const SongHeader& header) {
    // The two bytes lie apart in the header; high 0x01 and low 0xE0 give 480.
    return static_cast<std::uint16_t>(header.raw[song_time_base_high_offset] * 256 +
                                      header.raw[song_time_base_low_offset]);
}

std::uint16_t track_block_count(const SongHeader& header) {
    // Songs saved before the count byte was used hold 0 there, and always 18 blocks.
    std::uint8_t count = header.raw[song_track_count_offset];
    return count == 0 ? 18 : count;
}

std::uint16_t block_size(const TrackHeader& header) {
    return static_cast<std::uint16_t>(header.raw[track_size_offset] |
                                      header.raw[track_size_offset + 1] << 8);
}

std::uint16_t body_length(const TrackHeader& header) {
    // The stored size counts the block's own 44-byte header: 300 leaves a body of 256.
    return static_cast<std::uint16_t>(block_size(header) - track_header_size);
}

const char* exclusive_marker_name(std::uint8_t byte) {
    constexpr const char* names[] = {"gt", "ve", "ch", "cs", "ss"};
    if (byte >= 0x80 && byte <= 0x84) return names[byte - 0x80];
    return nullptr;
}

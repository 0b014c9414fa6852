/*
 * Opens a measure range for either renderer, chosen by overload: compact header text for the
 * listing, the track's object for JSON.
 */
#include "walk/walk_track.h"

#include "render/track_header.h"
#include "render/track_json.h"

void begin_range(TrackListing& listing, const LoadedTrack& track, std::uint16_t channel) {
    write_compact_track_header(listing.out, listing.switches, track.header, track.track_number, channel);
}

// The channel in force is ignored: the object is built from the header.
void begin_range(JsonEvents& json, const LoadedTrack& track, std::uint16_t) {
    write_track_json(json.out, track.header, track.track_number);
}

void begin_end_alone(JsonEvents& json, const LoadedTrack& track) {
    write_track_json(json.out, track.header, track.track_number);
}

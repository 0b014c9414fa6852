#!/usr/bin/env bash
# Writes the song builder's songs (the fuzz seeds: every kind of record,
# damaged headers and blocks, long chains, deep repeats, 40 track blocks)
# into SONG_DIR as NAME.RCP, one for each seed.
#   tests/seed_songs.sh BUILD_DIR SONG_DIR
set -euo pipefail
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
mkdir -p "$2"
"$1/tests/cross_check_songs" "$seeds" >/dev/null
# Each seed is 4 switch bytes and the song.
for seed in "$seeds"/*.plain; do
  tail -c +5 "$seed" >"$2/$(basename "$seed" .plain).RCP"
done

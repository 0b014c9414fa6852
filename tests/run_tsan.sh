#!/usr/bin/env bash
# The suite and the comparison of the archive's listings under
# ThreadSanitizer: any report of it fails the step (its exit status 66).
# Usage: bash tests/run_tsan.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset tsan >/dev/null
# The songs' generator besides the suite, which the preset builds alone.
cmake --build --preset tsan -j6 --target test_suite make_songs
ctest --preset tsan -j6

export TSAN_OPTIONS=halt_on_error=1:exitcode=66
songs=$(mktemp -d)
trap 'rm -rf "$songs"' EXIT
build/tsan/bench/make_songs "$songs" >/dev/null
SONGS=$songs SAME_ONLY=1 MODES="plain --json" bash bench/jobs.sh build/tsan/vorn

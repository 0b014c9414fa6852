#!/usr/bin/env bash
# Builds the listing fuzzer with the preset "fuzz" in build/fuzz/, writes its
# seed corpus and fuzzes for SECONDS (default 60). Exits non-zero on any
# finding: a crash, a sanitizer report, a leak, a hang or an input that runs
# out of memory.
#   fuzz/run.sh [SECONDS]
# New inputs that reach new code are kept in build/fuzz/fuzz/corpus, so a
# later run goes on from there; findings land in build/fuzz/fuzz/findings.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cd "$root"
cmake --preset fuzz
cmake --build --preset fuzz -j"$jobs"

seeds=$build/fuzz/seeds
corpus=$build/fuzz/corpus
findings=$build/fuzz/findings
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$findings"
"$build/fuzz/make_seeds" "$seeds"

before=$(find "$findings" -type f | wc -l)
status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/fuzz/list_song_fuzzer" -max_total_time="$seconds" -max_len=70000 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
  "$corpus" "$seeds" || status=$?
after=$(find "$findings" -type f | wc -l)

if [ "$status" -ne 0 ] || [ "$after" -ne "$before" ]; then
  echo "fuzz/run.sh: the fuzzer found a fault (status $status); inputs in $findings" >&2
  exit 1
fi
echo "fuzz/run.sh: no finding in ${seconds}s"

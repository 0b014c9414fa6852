# Sourced by the bench scripts: the Release build of the program and the
# song generator in build-bench/ (incremental), and the songs in bench/out/,
# which becomes the current folder. Sets root, build, out and vorn.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench
out=$root/bench/out
log=$(mktemp)
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF -DVORN_BENCH=ON &&
       cmake --build "$build" -j"$(nproc)"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
rm -f "$log"
vorn=$build/vorn
mkdir -p "$out"
"$build/bench/make_songs" "$out"
cd "$out"

#!/usr/bin/env bash
# The pages of --html for the demo song and the song builder's songs (the
# fuzz seeds: every kind of record, damaged headers and blocks, deep
# repeats, 40 track blocks), with and without /M and /T: each page valid
# HTML5 by tidy, and opened in headless Chromium by tests/html/check_pages.py;
# and no page holds a script. Leaves screenshots of the demo song's page in
# BUILD_DIR/html-demo.png (and -zoom2, -zoom4, -dark).
#   tests/check_html.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)

fail() {
  echo "check_html.sh: $*" >&2
  exit 1
}

for tool in chromium chromedriver tidy; do
  command -v "$tool" >/dev/null ||
    fail "needs $tool (Debian: bash tests/install_packages.sh html, or bash tests/run_all.sh html)"
done
# Debian's python3, which its python3-selenium belongs to, before one earlier on the PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c 'import selenium' 2>/dev/null || fail "needs python3-selenium (bash tests/install_packages.sh html)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$root/tests/seed_songs.sh" "$build" "$work/songs"
cp "$root/examples/DEMO.RCP" "$work/songs/DEMO.RCP"
# Crowded marks, controller ramps, lanes whose measures differ.
"$build/tests/page_songs" "$work/songs"

status=0
for switches in "" "/M2-3" "/T2"; do
  name=pages${switches//\//-}
  (cd "$work/songs" && "$build/vorn" $switches --html "../$name" '*' >"../$name.out" 2>/dev/null) ||
    fail "vorn $switches --html failed"
  [ ! -s "$work/$name.out" ] || fail "vorn $switches --html wrote to standard output"
  (cd "$work/songs" && "$build/vorn" $switches --json '*' >"../$name.jsonl" 2>/dev/null) || true
  for page in "$work/$name"/*.html; do
    # Errors and warnings alike.
    tidy -q -e "$page" >"$work/tidy.txt" 2>&1 || { echo "tidy: $name/$(basename "$page")"; cat "$work/tidy.txt"; status=1; }
    if grep -qi '<script' "$page"; then echo "a script in $name/$(basename "$page")"; status=1; fi
  done
  # The whole songs are wide enough for the labels' test; a range or one track may not be.
  wide=()
  [ -n "$switches" ] || wide=(--a-roll-scrolls)
  "$python" "$root/tests/html/check_pages.py" "$work/$name" "$work/$name.jsonl" "$work/$name.png" "${wide[@]}" || status=1
done
cp "$work/pages.png" "$build/html-demo.png"
for view in zoom2 zoom4 dark; do cp "$work/pages-$view.png" "$build/html-demo-$view.png"; done
[ "$status" -eq 0 ] && echo "check_html.sh: every page valid HTML5 and right in Chromium; the demo's page in $build/html-demo.png" \
  "(-zoom2, -zoom4 and -dark beside it)"
exit "$status"

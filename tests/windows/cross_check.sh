#!/usr/bin/env bash
# Lists one folder with the native vorn and with vorn.exe under wine and
# compares them byte for byte: listing, messages and exit status, under
# code page 1252 (LANG=C.UTF-8) and 932 (LANG=ja_JP.UTF-8), with and without
# switches; and the pages of --html, page by page. Plain LANG=C would not do: wine then reads the host's file names
# in ASCII, so no name beyond ASCII could be found at all.
#   tests/windows/cross_check.sh [NATIVE_BUILD [WINDOWS_BUILD]]
# (default build/release and build/windows)
set -euo pipefail
cd "$(dirname "$0")/../.."
native=$(cd "${1:-build/release}" && pwd)
windows=$(cd "${2:-build/windows}" && pwd)

for tool in wine wineserver wineboot; do
  command -v "$tool" >/dev/null || {
    echo "cross_check.sh: needs $tool, which is missing here (Debian: apt-get install wine wine64; or bash tests/run_all.sh cross-check, which installs it)" >&2
    exit 1
  }
done
[ -e "$windows/vorn.exe" ] || { echo "cross_check.sh: no $windows/vorn.exe (cmake --build --preset windows)" >&2; exit 1; }

export WINEPREFIX="$windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

work=$(mktemp -d)
mkdir -p "$WINEPREFIX"
# One wine server for all the runs, ended with this script.
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
# A prefix that tests/windows/run.sh has not made yet is made first: made
# by the first program run in it, its messages would be taken for vorn.exe's.
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  wineboot -i >"$work/wineboot.log" 2>&1
fi
songs=$work/songs
mkdir -p "$songs" "$work/seeds"

# Every song of the builder once: each seed is 4 switch bytes and the song.
"$native/tests/cross_check_songs" "$work/seeds" >/dev/null
for seed in "$work/seeds"/*.plain; do
  name=$(basename "$seed" .plain)
  tail -c +5 "$seed" >"$songs/$name.RCP"
done
# A hidden file, a directory with a song's name, an empty and a short file,
# and other extensions that the driver's test on names decides on.
cp "$songs/demo.RCP" "$songs/.hidden.RCP"
mkdir "$songs/X.RCP"
: >"$songs/EMPTY.RCP"
head -c 100 "$songs/demo.RCP" >"$songs/SHORT.RCP"
cp "$songs/demo.RCP" "$songs/lower.rcp"
cp "$songs/demo.RCP" "$songs/OTHER.R36"
cp "$songs/demo.RCP" "$songs/NOTE.TXT"
# Japanese names, each a song of its own: code page 1252 holds none of them,
# so under LANG=C.UTF-8 they match, sort and show as "?" text alike on both.
cp "$songs/demo.RCP" "$songs/ピアノ.RCP"
cp "$songs/every-record.RCP" "$songs/春の小川.rcp"
cp "$songs/long-chains.RCP" "$songs/ソング.R36"
# A tree for --recursive: a folder's own songs, subfolders in their order,
# a Japanese one, a hidden one and one without songs.
mkdir -p "$songs/album/inner" "$songs/album/ピアノ" "$songs/album/.hidden" "$songs/album/none"
cp "$songs/demo.RCP" "$songs/album/A.RCP"
cp "$songs/every-record.RCP" "$songs/album/inner/B.R36"
cp "$songs/demo.RCP" "$songs/album/ピアノ/曲.RCP"
cp "$songs/demo.RCP" "$songs/album/.hidden/H.RCP"
cp "$songs/demo.RCP" "$songs/album/none/NOTE.TXT"
# Last writes on both sides of the daylight saving changes, and before 1980.
touch -d "2026-03-08 06:59:58 UTC" "$songs/every-record.RCP"
touch -d "2026-03-08 07:00:00 UTC" "$songs/deep-repeats.RCP"
touch -d "2026-07-01 12:00:00 UTC" "$songs/long-chains.RCP"
touch -d "1979-12-31 23:00:00 UTC" "$songs/tie-flood.RCP"

passed=0
failed=0
# Under --recursive the paths below the folder are written with the
# system's separator: with unify_separators=1, every "\" of both sides is
# made "/" before they are compared (a second byte 5C of a code page 932
# pair alike on both).
unify_separators=0
# With pages=1 each side writes the pages of --html into a folder of its own,
# and the folders are compared file by file too.
pages=0
compare() {
  local locale=$1
  shift
  local native_status=0 windows_status=0 native_pages=() windows_pages=()
  if [ "$pages" = 1 ]; then
    rm -rf "$work/pages-n" "$work/pages-w"
    native_pages=(--html ../pages-n)
    windows_pages=(--html ../pages-w)
  fi
  (cd "$songs" && LANG=$locale LC_ALL=$locale TZ=$zone "$native/vorn" "${native_pages[@]}" "$@" \
    >"$work/n.out" 2>"$work/n.err") || native_status=$?
  (cd "$songs" && LANG=$locale LC_ALL=$locale TZ=$zone wine "$windows/vorn.exe" "${windows_pages[@]}" "$@" \
    >"$work/w.out" 2>"$work/w.err") || windows_status=$?
  if [ "$unify_separators" = 1 ]; then
    LC_ALL=C sed -i 's|\\|/|g' "$work/n.out" "$work/n.err" "$work/w.out" "$work/w.err"
  fi
  if [ "$native_status" = "$windows_status" ] && cmp -s "$work/n.out" "$work/w.out" &&
    cmp -s "$work/n.err" "$work/w.err" && { [ "$pages" = 0 ] || diff -r "$work/pages-n" "$work/pages-w" >/dev/null; }; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "DIFFERS: LANG=$locale TZ=$zone vorn ${native_pages[*]} $* (status $native_status, windows $windows_status)"
    cmp "$work/n.out" "$work/w.out" || true
    cmp "$work/n.err" "$work/w.err" || true
    [ "$pages" = 0 ] || diff -rq "$work/pages-n" "$work/pages-w" || true
  fi
}

zone=UTC
for locale in C.UTF-8 ja_JP.UTF-8; do
  # The pages of the songs; --recursive is left out, its paths show each system's separator.
  pages=1
  compare "$locale" '*.*'
  compare "$locale" '*.RCP' /M2-3 /T2
  pages=0
  for switches in "" "/D" "/S" "/M2-3" "/T1" "/T2 /D" "/S /M1-1 /T3"; do
    # shellcheck disable=SC2086
    compare "$locale" '*.*' $switches
    # shellcheck disable=SC2086
    compare "$locale" '*.RCP' $switches
  done
  compare "$locale" demo.RCP
  compare "$locale" ピアノ.RCP
  compare "$locale" '春の小川.*' /D
  compare "$locale" 'ソング' /T1
  compare "$locale" '*の*.RCP' /S
  compare "$locale" '???.R*'
  compare "$locale" NONE.RCP
  compare "$locale" '?????.R*'
  compare "$locale" /H
  unify_separators=1
  compare "$locale" --recursive album
  compare "$locale" --recursive album/ /T1
  compare "$locale" --recursive 'album/?.R*'
  compare "$locale" --recursive '*.R36' /S
  compare "$locale" --recursive album/none
  compare "$locale" --recursive nowhere/
  unify_separators=0
done
for zone in America/New_York Europe/Berlin Asia/Tokyo; do
  compare C.UTF-8 '*.RCP' /T0
done

# Under wine a terminal is the program's console: what the console shows
# reaches the terminal in UTF-8. `console_shows SWITCH TEXT WHAT [SONG]`
# lists SONG (ピアノ.RCP unless given) on the console with SWITCH (or none)
# and looks for TEXT.
console=$work/console
mkdir "$console"
cp "$songs/demo.RCP" "$console/ピアノ.RCP"
cp "$songs/control-texts.RCP" "$console/CONTROLS.RCP"
console_shows() {
  (cd "$console" && LANG=C.UTF-8 LC_ALL=C.UTF-8 VORN_EXE="$windows/vorn.exe" SWITCH="$1" SONG="${4:-ピアノ.RCP}" \
    script -q -e -c 'wine "$VORN_EXE" $SWITCH "$SONG" /T0' /dev/null </dev/null >"$work/console.out" 2>&1) || true
  if grep -qF "$2" "$work/console.out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "DIFFERS: $3"
  fi
}
skipped=0
# script gives wine its terminal; a chroot or a container without /dev/pts has none.
if script -q -e -c true /dev/null </dev/null >/dev/null 2>&1; then
  # The characters whatever the console's code page: 1252 could not show ピアノ.
  console_shows "" "FILE NAME :ピアノ.RCP" "the console did not show FILE NAME :ピアノ.RCP"
  # With --cp932 the exact bytes, which code page 1252 shows as the letters
  # of 83 73 83 41 83 6D.
  console_shows --cp932 "FILE NAME :âsâAâm.RCP" "with --cp932 the console did not get the code page 932 bytes"
  # No byte of a song's text reaches the console as a control, with --cp932
  # too: ESC, LF, CR, TAB, DEL and 0x80, 0xA0, 0xFD, 0xFF show as "?".
  for switch in "" --cp932; do
    console_shows "$switch" "TITLE: A?[2J?B?C?D?????" \
      "the console got a control from a title (${switch:-no switch})" CONTROLS.RCP
  done
  # JSON Lines are UTF-8, and the console shows their characters too.
  console_shows --json '"name":"ピアノ.RCP"' "the console did not show the JSON name ピアノ.RCP"
else
  skipped=5
  echo "cross-check: the 5 console cases skipped: script cannot open a pseudo-terminal here (no /dev/pts?)"
fi

echo "cross-check: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]

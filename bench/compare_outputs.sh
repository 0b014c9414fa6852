#!/usr/bin/env bash
# Lists every song under the given folders with two builds of the program, in
# each set of switches, then each folder under a pseudo-terminal (where
# script(1) is there) and the messages of missing, foreign and wrong
# arguments, and fails on any difference of the listing, the messages or the
# exit status. For a change that must leave every output byte
# as it was: build the old program beside the new one and give both.
# Usage: bash bench/compare_outputs.sh OLD_VORN NEW_VORN FOLDER...
set -uo pipefail

old=$1 new=$2
shift 2
switch_sets=("" "/D" "/D /S" "/S" "/M2-3" "/M5-" "/M40-" "/T1" "/T2 /D" "--utf8" "--utf8 /D /S" "--json"
             "--json /D /S" "--json /M2-3" "--json /M40-" "--json /T2" "/D /M1-1" "--cp932")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
compared=0 differ=0
run() {  # program output-prefix switches... file
  local program=$1 prefix=$2
  shift 2
  # shellcheck disable=SC2068
  "$program" $@ >"$prefix.out" 2>"$prefix.err"
  echo $? >"$prefix.rc"
}
for folder in "$@"; do
  while IFS= read -r -d '' song; do
    for switches in "${switch_sets[@]}"; do
      # shellcheck disable=SC2086
      run "$old" "$work/old" $switches "$song"
      # shellcheck disable=SC2086
      run "$new" "$work/new" $switches "$song"
      compared=$((compared + 1))
      for part in out err rc; do
        if ! cmp -s "$work/old.$part" "$work/new.$part"; then
          echo "compare_outputs.sh: $part differs: $switches $song" >&2
          differ=$((differ + 1))
        fi
      done
    done
  done < <(find "$folder" -type f -print0 | sort -z)
done
compare() {  # label, then the arguments of both runs
  local label=$1
  shift
  run "$old" "$work/old" "$@"
  run "$new" "$work/new" "$@"
  compared=$((compared + 1))
  for part in out err rc; do
    if ! cmp -s "$work/old.$part" "$work/new.$part"; then
      echo "compare_outputs.sh: $part differs: $label" >&2
      differ=$((differ + 1))
    fi
  done
}
compare "a missing file" "$work/NOTHERE.RCP"
compare "a foreign file" "$0" "$work/NOTHERE.RCP"
compare "--json messages" --json "$work/NOTHERE.RCP" "$work/nonesuch/"
compare "an unknown switch" /Q
compare "--json and an unknown switch" --json /Q
compare "no file" ""
compare "help" --help
# A terminal: the listing as a terminal is given it (song texts guarded).
if command -v script >/dev/null; then
  for folder in "$@"; do
    for switches in "" "/D" "/D /S" "/M2-3" "--json"; do
      script -qec "$old $switches '$folder/*'" /dev/null </dev/null >"$work/old.tty" 2>&1
      script -qec "$new $switches '$folder/*'" /dev/null </dev/null >"$work/new.tty" 2>&1
      compared=$((compared + 1))
      if ! cmp -s "$work/old.tty" "$work/new.tty"; then
        echo "compare_outputs.sh: terminal differs: $switches $folder" >&2
        differ=$((differ + 1))
      fi
    done
  done
fi
echo "compare_outputs.sh: $compared listings compared, $differ differences"
[ "$differ" -eq 0 ]

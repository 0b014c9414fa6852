#!/usr/bin/env bash
# The layer check against copies of src/ with one fault planted in each: it
# must fail and name the fault, and pass on src/ as it is.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A case: what is planted (a shell command run in the copy's src/), and what
# the check must say.
cases=(
  'echo "#include \"driver/run.h\"" >>text/sjis.h'
  'text/sjis.h includes driver/, a layer above it'
  'echo "#include <driver/run.h>" >>text/sjis.h'
  "text/sjis.h includes the project's <driver/run.h>"
  'echo "  #  include <walk/walk_track.h>" >>song/decoded_event.h'
  "song/decoded_event.h includes the project's <walk/walk_track.h>"
  'mkdir ring && echo "#pragma once" >ring/ring.h'
  'src/ring/ is no layer'
)
failed=0
bash "$here/check_layers.sh" >/dev/null || { echo "check_layers_test.sh: the check fails on src/ as it is"; failed=1; }
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  rm -rf "$scratch/src" && cp -r "$here/../src" "$scratch/src"
  (cd "$scratch/src" && eval "${cases[i]}")
  if said=$(bash "$here/check_layers.sh" "$scratch/src" 2>&1); then
    echo "check_layers_test.sh: passed after: ${cases[i]}"; failed=1
  elif [[ $said != *"${cases[i + 1]}"* ]]; then
    echo "check_layers_test.sh: after: ${cases[i]}"; echo "  it said: $said"; failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "check_layers_test.sh: the layer check finds each of $((${#cases[@]} / 2)) planted faults"
exit "$failed"

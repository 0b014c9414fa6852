#!/usr/bin/env bash
# Each folder of src/ includes only the folders below it:
# driver, html, walk, render, song, output, system, text. Prints every include that
# goes upward, every include of the project's own headers written with <> (which
# would hide it from this check and look in the system's folders first), and every
# folder of src/ that has no rank here, and fails if there is one.
#   tests/check_layers.sh [SRC]     (default: the project's src/)
set -euo pipefail
cd "${1:-$(dirname "$0")/../src}"
layers=(text system output song render walk html driver)
rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[i]}" != "$1" ] || { echo $((i + 1)); return; }
  done
  echo 0
}
faults=0
for folder in */; do
  folder=${folder%/}
  if [ "$(rank "$folder")" -eq 0 ]; then
    echo "check_layers.sh: src/$folder/ is no layer; give it its rank in tests/check_layers.sh" >&2
    faults=1
  fi
done
while read -r file; do
  own=$(rank "${file%%/*}")
  while read -r folder; do
    if [ "$(rank "$folder")" -gt "$own" ]; then
      echo "check_layers.sh: $file includes $folder/, a layer above it" >&2
      faults=1
    fi
  done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([A-Za-z0-9_]*\)/.*|\1|p' "$file")
  while read -r header; do
    if [ -e "$header" ] || [ -d "${header%%/*}" ]; then
      echo "check_layers.sh: $file includes the project's <$header>; write it \"$header\"" >&2
      faults=1
    fi
  done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*|\1|p' "$file")
done < <(find . -mindepth 2 -type f | sed 's|^\./||' | sort)
[ "$faults" -eq 0 ] && echo "check_layers.sh: every include of src/ goes downward"
exit "$faults"

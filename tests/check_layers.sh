#!/usr/bin/env bash
# Each folder of src/ includes only the folders below it:
# driver, html, walk, render, song, output, system, text. Prints every include that
# goes upward and fails if there is one.
set -euo pipefail
cd "$(dirname "$0")/../src"
rank() {
  case $1 in
    driver) echo 8 ;; html) echo 7 ;; walk) echo 6 ;; render) echo 5 ;; song) echo 4 ;;
    output) echo 3 ;; system) echo 2 ;; text) echo 1 ;;
    *) echo 0 ;;
  esac
}
upward=0
for file in */*; do
  own=$(rank "${file%%/*}")
  while read -r folder; do
    if [ "$(rank "$folder")" -gt "$own" ]; then
      echo "check_layers.sh: $file includes $folder/, a layer above it" >&2
      upward=1
    fi
  done < <(sed -n 's|^#include "\([a-z_]*\)/.*|\1|p' "$file")
done
[ "$upward" -eq 0 ] && echo "check_layers.sh: every include of src/ goes downward"
exit "$upward"

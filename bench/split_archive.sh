#!/usr/bin/env bash
# Makes split/ in the current folder, once: the 3,000 songs of archive/
# linked, not copied, into 30 folders of 100, for --recursive.
set -euo pipefail
if [ ! -d split ] || [ "$(find split -name '*.RCP' | wc -l)" -ne 3000 ]; then
  rm -rf split && mkdir split
  for n in $(seq 1 3000); do
    folder=split/$(printf 'D%02d' $(((n - 1) / 100 + 1)))
    mkdir -p "$folder"
    ln "archive/$(printf 'S%04d.RCP' "$n")" "$folder/"
  done
fi

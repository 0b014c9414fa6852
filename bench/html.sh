#!/usr/bin/env bash
# Times --html against the listing and prints the figures with their targets:
#   pages of the archive of 3,000 songs (into an empty folder) vs the listing
#   of the archive into a file                                          <= 2
#   the same pages against copying the finished pages into a new folder
#   (cp -r), the floor for writing them                                 <= 1.5
#   the same pages replacing those of an earlier run (shown, no target)
#   bytes of the page of LARGEST.RCP per record of the song, and the bound
#   of 80 a record, 64 KiB, 4 KiB a lane and 512 bytes a strip (its texts
#   aside)
#   the page of LARGEST.RCP opened in headless Chromium: the time until it
#   has loaded and drawn once (shown, no target)
# Usage: bash bench/html.sh        (RUNS=n sets the minimum runs per command)
# Needs what bench/run.sh needs, and for the last figure the packages of the
# html step of tests/run_all.sh (bash tests/install_packages.sh html).
set -euo pipefail

runs=${RUNS:-20}
source "$(dirname "$0")/make_out.sh"

hyperfine -N --warmup 2 --min-runs "$runs" --export-json html.json \
  -n "pages of the archive" --prepare "rm -rf /tmp/vorn-pages" "$vorn --html /tmp/vorn-pages archive/*" \
  -n "pages replacing an earlier run's" "$vorn --html /tmp/vorn-pages archive/*" >/dev/null
hyperfine --warmup 2 --min-runs "$runs" --export-json listing.json \
  -n "listing of the archive" "$vorn 'archive/*' > /tmp/x" >/dev/null
# The floor for writing the pages: copying the finished ones into a new folder.
hyperfine -N --warmup 2 --min-runs "$runs" --export-json copy.json \
  -n "cp -r of the finished pages" --prepare "rm -rf /tmp/vorn-pages-copy" "cp -r /tmp/vorn-pages /tmp/vorn-pages-copy" >/dev/null
rm -rf /tmp/vorn-pages-copy
rm -rf /tmp/vorn-largest
"$vorn" --html /tmp/vorn-largest LARGEST.RCP
page_bytes=$(wc -c </tmp/vorn-largest/0001.html)
records=$(awk -F'\t' '$1 == "LARGEST.RCP" { print $3 }' songs.tsv)
lanes=$(grep -o '<section class="lane' /tmp/vorn-largest/0001.html | wc -l)
strips=$(grep -o '<g class="strip"' /tmp/vorn-largest/0001.html | wc -l)

opened=""
python=/usr/bin/python3
if [ -x "$python" ] && "$python" -c 'import selenium' 2>/dev/null && command -v chromium >/dev/null; then
  opened=$("$python" "$root/bench/open_page.py" /tmp/vorn-largest/0001.html)
fi

python3 - "$page_bytes" "$records" "$opened" "$lanes" "$strips" <<'PYEOF' | tee html-summary.txt
import json, sys
page_bytes, records, opened = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
lanes, strips = int(sys.argv[4]), int(sys.argv[5])
bound = 80 * records + 65536 + 4096 * lanes + 512 * strips
medians = {}
for name in ("html.json", "listing.json", "copy.json"):
    for result in json.load(open(name))["results"]:
        medians[result["command"]] = result["median"] * 1000
for command, ms in medians.items():
    print(f"| {command} | {ms:.1f} ms |")
ratio = medians["pages of the archive"] / medians["listing of the archive"]
print(f"| pages / listing of the archive | {ratio:.2f} | <= 2 |")
copied = medians["pages of the archive"] / medians["cp -r of the finished pages"]
print(f"| pages / cp -r of the finished pages | {copied:.2f} | <= 1.5 |")
print(f"| page of LARGEST.RCP | {page_bytes} bytes, {page_bytes / records:.1f} a record | <= {bound} bytes |")
if opened:
    print(f"| LARGEST.RCP's page opened in headless Chromium | {opened} ms |")
PYEOF

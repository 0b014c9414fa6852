#!/usr/bin/env bash
# Times the ways of naming many songs side by side in one hyperfine run and
# prints the ratios of the medians against the targets:
#   the shell's *.RCP of the archive of 3,000 songs vs the quoted '*.RCP'  <= 1.2
#   the same for a folder of 20,000 songs                                  <= 1.2
#   --recursive over the archive split into 30 folders vs the flat archive <= 1.2
# bench/run.sh builds the program, makes the songs and then runs this script;
# once it has, `bash bench/arguments.sh` runs it again alone (RUNS=n sets
# the minimum runs per command).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
vorn=$root/build-bench/vorn
out=$root/bench/out
runs=${RUNS:-20}
x=/tmp/x  # where the listings go while timed

if [ ! -x "$vorn" ] || [ ! -d "$out/archive" ]; then
  echo "arguments.sh: no build or songs yet; bash bench/run.sh makes them" >&2
  exit 1
fi
cd "$out"

# The archive's songs again, linked, not copied: 20,000 of them in one
# folder (each song of the archive under several names), and the 3,000 in
# 30 folders of 100 (split_archive.sh).
if [ ! -d many ] || [ "$(find many -name '*.RCP' | wc -l)" -ne 20000 ]; then
  rm -rf many && mkdir many
  for n in $(seq 1 20000); do
    ln "archive/$(printf 'S%04d.RCP' $(((n - 1) % 3000 + 1)))" "many/$(printf 'M%05d.RCP' "$n")"
  done
fi
bash "$root/bench/split_archive.sh"

# Every command pays for its shell alike; the unquoted ones also for the
# shell's own expansion, as a user's would.
echo "timing the argument forms, at least $runs runs per command ..." >&2
hyperfine --style none --warmup 2 --min-runs "$runs" --export-json arguments.json \
  -n "archive quoted" "cd archive && $vorn '*.RCP' > $x" \
  -n "archive expanded" "cd archive && $vorn *.RCP > $x" \
  -n "many quoted" "cd many && $vorn '*.RCP' > $x" \
  -n "many expanded" "cd many && $vorn *.RCP > $x" \
  -n "archive flat" "$vorn 'archive/*.RCP' > $x" \
  -n "split recursive" "$vorn --recursive split/ > $x"

python3 - <<'EOF' | tee arguments.txt
import json

results = {r["command"]: r for r in json.load(open("arguments.json"))["results"]}
missed = []

print(f"{'command':<18}{'median ms':>10}{'mean ms':>9}{'sd ms':>8}{'min ms':>8}")
for name, r in results.items():
    print(f"{name:<18}{r['median']*1e3:>10.1f}{r['mean']*1e3:>9.1f}{r['stddev']*1e3:>8.1f}{r['min']*1e3:>8.1f}")
print()
print(f"{'ratio of medians':<44}{'value':>7}{'target':>9}")
for slow, base in (("archive expanded", "archive quoted"), ("many expanded", "many quoted"),
                   ("split recursive", "archive flat")):
    ratio = results[slow]["median"] / results[base]["median"]
    ok = ratio <= 1.2
    if not ok:
        missed.append(slow)
    print(f"{slow + ' / ' + base:<44}{ratio:>7.2f}{'<= 1.2':>9}  {'ok' if ok else 'MISSED'}")
print()
print("all targets met" if not missed else "targets missed: " + "; ".join(missed))
EOF

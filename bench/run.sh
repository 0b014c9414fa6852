#!/usr/bin/env bash
# Times the listing of the benchmark songs side by side in one hyperfine run
# and prints the figures as ratios of the medians against the targets:
#   listing of LARGEST.RCP (with and without /D) vs cat of the same bytes  <= 2.5
#   listing of the archive of 3,000 songs by one '*' vs cat of the same    <= 1.5
#     (on the default jobs: one thread a core, at most 8)
#   time per record of each adversarial song vs LARGEST.RCP               <= 2
#   peak memory of each listing vs EMPTY.RCP, on the default jobs: the 16 MiB
#     budget of the pieces listed on threads + 2 MiB (EMPTY.RCP is one small
#     song, listed on one thread)
#   --utf8 listing of LARGEST.RCP vs its code page 932 listing, to /dev/null <= 1.3
#   --json of LARGEST.RCP vs its code page 932 listing, to /dev/null     <= 3
#     (both on one thread, --jobs 1: what each output costs to lay out)
# and, where strace runs, the system calls per file of the archive; then the
# figures of bench/arguments.sh (names typed in full, --recursive).
# Usage: bash bench/run.sh        (RUNS=n sets the minimum runs per command)
set -euo pipefail

runs=${RUNS:-30}
x=/tmp/x  # where the listings go while timed
y=/tmp/y  # where cat copies them

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
need() {  # command package
  command -v "$1" >/dev/null 2>&1 && return
  echo "installing $2" >&2
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get install -y "$2" >/dev/null ||
    { as_root apt-get update >/dev/null && as_root apt-get install -y "$2" >/dev/null; }
}
need hyperfine hyperfine
need /usr/bin/time time
need python3 python3
# strace only counts the system calls; without it that figure is left out.
need strace strace || true

# The Release build and the songs.
source "$(dirname "$0")/make_out.sh"

# The listings that cat copies, made once.
"$vorn" LARGEST.RCP >LARGEST.lst
"$vorn" /D LARGEST.RCP >LARGEST_D.lst
"$vorn" 'archive/*' >ARCHIVE.lst

songs=(LARGEST FLOOD NESTED EMPTYMEAS EMPTY)
commands=(
  -n "vorn LARGEST" "$vorn LARGEST.RCP > $x"
  -n "vorn /D LARGEST" "$vorn /D LARGEST.RCP > $x"
  -n "cat LARGEST.lst" "cat LARGEST.lst > $y"
  -n "cat LARGEST_D.lst" "cat LARGEST_D.lst > $y"
  -n "vorn archive" "$vorn 'archive/*' > $x"
  -n "cat ARCHIVE.lst" "cat ARCHIVE.lst > $y"
)
for song in "${songs[@]:1}"; do
  commands+=(-n "vorn $song" "$vorn $song.RCP > $x")
done
commands+=(-n "utf8 to /dev/null" "$vorn --jobs 1 --utf8 LARGEST.RCP > /dev/null")
commands+=(-n "cp932 to /dev/null" "$vorn --jobs 1 LARGEST.RCP > /dev/null")
commands+=(-n "json to /dev/null" "$vorn --jobs 1 --json LARGEST.RCP > /dev/null")

echo "timing ${#songs[@]} songs and the archive, at least $runs runs per command ..." >&2
hyperfine --style none --warmup 3 --min-runs "$runs" --export-json times.json "${commands[@]}"

# Peak resident memory, the largest of five runs of each.
: >memory.tsv
measure_memory() {  # label, then the arguments of vorn
  local label=$1 peak=0 kib
  shift
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f %M -o rss.txt "$vorn" "$@" >"$x"
    kib=$(tail -n 1 rss.txt)
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  printf '%s\t%s\n' "$label" "$peak" >>memory.tsv
}
measure_memory "vorn LARGEST" LARGEST.RCP
measure_memory "vorn --json LARGEST" --json LARGEST.RCP
measure_memory "vorn /D LARGEST" /D LARGEST.RCP
measure_memory "vorn archive" 'archive/*'
for song in "${songs[@]:1}"; do measure_memory "vorn $song" "$song.RCP"; done
rm -f rss.txt

# Listing sizes, for the table.
: >listing_bytes.tsv
for song in "${songs[@]}"; do
  "$vorn" "$song.RCP" >"$x"
  printf 'vorn %s\t%s\n' "$song" "$(wc -c <"$x")" >>listing_bytes.tsv
done
{
  printf 'vorn /D LARGEST\t%s\n' "$(wc -c <LARGEST_D.lst)"
  printf 'cat LARGEST.lst\t%s\n' "$(wc -c <LARGEST.lst)"
  printf 'cat LARGEST_D.lst\t%s\n' "$(wc -c <LARGEST_D.lst)"
  printf 'utf8 to /dev/null\t%s\n' "$("$vorn" --utf8 LARGEST.RCP | wc -c)"
  printf 'cp932 to /dev/null\t%s\n' "$(wc -c <LARGEST.lst)"
  printf 'json to /dev/null\t%s\n' "$("$vorn" --json LARGEST.RCP | wc -c)"
  printf 'vorn archive\t%s\n' "$(wc -c <ARCHIVE.lst)"
  printf 'cat ARCHIVE.lst\t%s\n' "$(wc -c <ARCHIVE.lst)"
} >>listing_bytes.tsv

# System calls: those of the archive's run less those of a run that lists
# EMPTY.RCP alone, shared among the files beyond the first.
: >syscalls.tsv
count_calls() {  # output file, then the arguments of vorn
  local output=$1
  shift
  strace -f -c -o "$output" "$vorn" "$@" >"$x" 2>/dev/null
}
if command -v strace >/dev/null 2>&1 && count_calls strace_empty.txt EMPTY.RCP &&
   count_calls strace_archive.txt 'archive/*'; then
  for run in empty archive; do
    # The table's rows: % time, seconds, usecs/call, calls, [errors,] syscall.
    awk -v run="$run" '$NF != "total" && $4 ~ /^[0-9]+$/ { print run "\t" $NF "\t" $4 }' \
      "strace_$run.txt" >>syscalls.tsv
  done
fi

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
echo "machine: ${cpu:-unknown CPU}, $(nproc) CPUs, $(uname -sr); $($compiler --version | head -n 1), Release"

ARCHIVE_FILES=$(find archive -name '*.RCP' | wc -l) python3 - <<'EOF' | tee summary.txt
import csv, json, os

results = {r["command"]: r for r in json.load(open("times.json"))["results"]}
songs = list(csv.DictReader(open("songs.tsv"), delimiter="\t"))
records = {row["song"].removesuffix(".RCP"): int(row["records"]) for row in songs}
memory = dict(line.rstrip("\n").split("\t") for line in open("memory.tsv"))
sizes = dict(line.rstrip("\n").split("\t") for line in open("listing_bytes.tsv"))
missed = []

def check(name, value, limit):
    ok = value <= limit
    if not ok:
        missed.append(name)
    return "ok" if ok else "MISSED"

print(f"{'command':<18}{'median ms':>10}{'mean ms':>9}{'sd ms':>8}{'min ms':>8}{'output MB':>11}{'peak KiB':>10}")
for name, r in results.items():
    peak = memory.get(name, "")
    print(f"{name:<18}{r['median']*1e3:>10.1f}{r['mean']*1e3:>9.1f}{r['stddev']*1e3:>8.1f}{r['min']*1e3:>8.1f}"
          f"{int(sizes[name])/1e6:>11.2f}{peak:>10}")

# Medians: other work on the machine makes the means drift more than they.
def median(name):
    return results[name]["median"]

print()
print(f"{'ratio of medians':<44}{'value':>7}{'target':>9}")
for listing, copy, limit in (("vorn LARGEST", "cat LARGEST.lst", 2.5), ("vorn /D LARGEST", "cat LARGEST_D.lst", 2.5),
                             ("vorn archive", "cat ARCHIVE.lst", 1.5)):
    ratio = median(listing) / median(copy)
    print(f"{listing + ' / ' + copy:<44}{ratio:>7.2f}{'<= ' + str(limit):>9}  {check(listing, ratio, limit)}")
base = median("vorn LARGEST") / records["LARGEST"]
for song in ("FLOOD", "NESTED", "EMPTYMEAS"):
    ratio = median("vorn " + song) / records[song] / base
    label = f"per record: {song} / LARGEST"
    print(f"{label:<44}{ratio:>7.2f}{'<= 2':>9}  {check(label, ratio, 2)}")
print(f"  (LARGEST: {records['LARGEST']} records, {base*1e9:.0f} ns a record)")
ratio = median("utf8 to /dev/null") / median("cp932 to /dev/null")
label = "--utf8 / code page 932 listing of LARGEST"
print(f"{label:<44}{ratio:>7.2f}{'<= 1.3':>9}  {check(label, ratio, 1.3)}")
ratio = median("json to /dev/null") / median("cp932 to /dev/null")
label = "--json / code page 932 listing of LARGEST"
print(f"{label:<44}{ratio:>7.2f}{'<= 3':>9}  {check(label, ratio, 3)}")
empty = int(memory["vorn EMPTY"])
for name, kib in memory.items():
    if name == "vorn EMPTY":
        continue
    extra = int(kib) - empty
    # The pieces listed ahead on other threads hold the budget of 16 MiB at most.
    limit = 2048 + 16384
    label = f"peak memory: {name[5:]} - EMPTY (KiB)"
    print(f"{label:<44}{extra:>7}{'<= ' + str(limit):>9}  {check(label, extra, limit)}")
calls = {}
for line in open("syscalls.tsv"):
    run, name, count = line.rstrip("\n").split("\t")
    calls.setdefault(run, {})[name] = int(count)
if calls:
    print()
    files = int(os.environ["ARCHIVE_FILES"])
    extra = {name: count - calls["empty"].get(name, 0) for name, count in calls["archive"].items()}
    total = sum(extra.values())
    print(f"system calls per file of the archive: {total / (files - 1):.2f}")
    for name, count in sorted(extra.items(), key=lambda item: -item[1]):
        if count >= files / 10:
            print(f"  {name:<14}{count / (files - 1):>6.2f}")
print()
print("all targets met" if not missed else "targets missed: " + "; ".join(missed))
EOF

bash "$root/bench/arguments.sh"
bash "$root/bench/jobs.sh"

#!/usr/bin/env bash
# Listing on several threads (--jobs), against one thread:
#   1. the same bytes: standard output, standard error and both into one
#      file (2>&1), and the exit status, of the default jobs and of
#      --jobs 2, 3 and 16 against --jobs 1, for the archive of 3,000 songs,
#      a folder of damaged songs, the archive split into 30 folders under
#      --recursive, and found and missing arguments mixed; plain, /D,
#      --utf8 and --json;
#   2. speed, medians of one hyperfine run, every listing into a file: the
#      largest song with the default jobs vs cat of its listing (<= 1.3),
#      and with /D; the archive with the default jobs vs cat of its listing
#      (<= 1.5); on 2 and 4 cores (taskset) the default jobs vs --jobs 1
#      (<= 1.0) (bench/run.sh counts the system calls per file and the peak
#      memory on the default jobs, bench/arguments.sh times --recursive);
#   3. counted instructions of --jobs 1 over the archive (callgrind) against
#      BASE_VORN, an earlier build (with --jobs 1 where it knows it), when given
#      (<= 1.03).
# bench/run.sh builds the program and makes the songs first.
# Usage: bash bench/jobs.sh [VORN]   (RUNS=n: runs per command; BASE_VORN=path;
#   SONGS=dir: where the songs are, bench/out by default; SAME_ONLY=1: the
#   comparison alone; MODES="plain --json": the modes compared)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
vorn=$(realpath "${1:-$root/build-bench/vorn}")
out=${SONGS:-$root/bench/out}
runs=${RUNS:-20}
# Where the listings go, of this run alone: other runs on the machine may
# compare at the same time.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
x=$scratch/x
y=$scratch/y

if [ ! -x "$vorn" ] || [ ! -d "$out/archive" ]; then
  echo "jobs.sh: no build or songs yet; bash bench/run.sh makes them" >&2
  exit 1
fi
cd "$out"

# The archive in 30 folders, and a folder of damaged songs: every song of
# the archive's first 200 cut short at a point of its own, some to nothing,
# and one foreign file.
bash "$root/bench/split_archive.sh"
if [ ! -d damaged ]; then
  mkdir damaged
  for n in $(seq 1 200); do
    song=archive/$(printf 'S%04d.RCP' "$n")
    size=$(stat -c %s "$song")
    head -c $((size * (n % 10) / 10 + n % 7)) "$song" >"damaged/$(printf 'D%04d.RCP' "$n")"
  done
  printf 'not a song at all' >damaged/FOREIGN.RCP
fi

# 1. The same bytes.
compare() {  # the arguments of vorn
  local jobs status1 status
  "$vorn" --jobs 1 "$@" >"$x.out1" 2>"$x.err1" && status1=0 || status1=$?
  "$vorn" --jobs 1 "$@" >"$x.both1" 2>&1 || true
  for jobs in default 2 3 16; do
    local option=(--jobs "$jobs")
    [ "$jobs" = default ] && option=()
    "$vorn" "${option[@]}" "$@" >"$x.out" 2>"$x.err" && status=0 || status=$?
    "$vorn" "${option[@]}" "$@" >"$x.both" 2>&1 || true
    if [ "$status" -ne "$status1" ] || ! cmp -s "$x.out" "$x.out1" || ! cmp -s "$x.err" "$x.err1" ||
       ! cmp -s "$x.both" "$x.both1"; then
      echo "DIFFERENT: jobs $jobs: vorn $*" >&2
      return 1
    fi
  done
  printf '  same: %-50s %10s bytes, %6s bytes of messages, status %s\n' "$*" \
    "$(wc -c <"$x.out1")" "$(wc -c <"$x.err1")" "$status1"
}
echo "1. the same bytes as --jobs 1 (default jobs here: up to $(nproc) cores, at most 8)"
failed=0
for mode in ${MODES:-plain /D --utf8 --json}; do
  [ "$mode" = plain ] && set -- || set -- "$mode"
  compare "$@" 'archive/*' || failed=1
  compare "$@" damaged/ || failed=1
  compare "$@" --recursive split/ || failed=1
  compare "$@" archive/S0001.RCP MISSING.RCP 'damaged/D00*' 'NONE*' 'archive/S01*' nowhere/ || failed=1
done

if [ -n "${SAME_ONLY:-}" ]; then
  [ "$failed" = 0 ] && echo "all the same" && exit 0
  exit 1
fi

# 2. Speed.
"$vorn" --jobs 1 'archive/*' >ARCHIVE.lst
"$vorn" --jobs 1 LARGEST.RCP >LARGEST.lst
"$vorn" --jobs 1 /D LARGEST.RCP >LARGEST_D.lst
echo "2. timing, at least $runs runs per command ..." >&2
hyperfine --style none --warmup 3 --min-runs "$runs" --export-json jobs.json \
  -n "largest, default jobs" "$vorn LARGEST.RCP > $x" \
  -n "largest, --jobs 1" "$vorn --jobs 1 LARGEST.RCP > $x" \
  -n "cat LARGEST.lst" "cat LARGEST.lst > $y" \
  -n "largest /D, default jobs" "$vorn /D LARGEST.RCP > $x" \
  -n "cat LARGEST_D.lst" "cat LARGEST_D.lst > $y" \
  -n "archive, default jobs" "$vorn 'archive/*' > $x" \
  -n "archive, --jobs 1" "$vorn --jobs 1 'archive/*' > $x" \
  -n "cat ARCHIVE.lst" "cat ARCHIVE.lst > $y" \
  -n "2 cores, default jobs" "taskset -c 0,1 $vorn 'archive/*' > $x" \
  -n "2 cores, --jobs 1" "taskset -c 0,1 $vorn --jobs 1 'archive/*' > $x" \
  -n "4 cores, default jobs" "taskset -c 0-3 $vorn 'archive/*' > $x" \
  -n "4 cores, --jobs 1" "taskset -c 0-3 $vorn --jobs 1 'archive/*' > $x" \
  -n "2 cores, largest" "taskset -c 0,1 $vorn LARGEST.RCP > $x" \
  -n "4 cores, largest" "taskset -c 0-3 $vorn LARGEST.RCP > $x" >/dev/null

# 3. Counted instructions.
instructions() {  # binary, then its arguments
  local binary=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$binary" "$@" 2>&1 >"$x" |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
: >instructions.tsv
if command -v valgrind >/dev/null 2>&1; then
  printf 'jobs 1\t%s\n' "$(instructions "$vorn" --jobs 1 'archive/*')" >>instructions.tsv
  if [ -n "${BASE_VORN:-}" ]; then
    # A base that knows --jobs is held to one thread too; one from before
    # it lists on one thread anyway.
    base_jobs=()
    "$BASE_VORN" --jobs 1 --version >/dev/null 2>&1 && base_jobs=(--jobs 1)
    printf 'base\t%s\n' "$(instructions "$BASE_VORN" "${base_jobs[@]}" 'archive/*')" >>instructions.tsv
  fi
fi

python3 - "$failed" <<'EOF' | tee jobs.txt
import json, sys

results = {r["command"]: r for r in json.load(open("jobs.json"))["results"]}
missed = ["same bytes"] if sys.argv[1] != "0" else []
print(f"{'command':<24}{'median ms':>10}{'mean ms':>9}{'sd ms':>8}{'min ms':>8}")
for name, r in results.items():
    print(f"{name:<24}{r['median']*1e3:>10.1f}{r['mean']*1e3:>9.1f}{r['stddev']*1e3:>8.1f}{r['min']*1e3:>8.1f}")

def row(label, value, limit):
    ok = value <= limit
    if not ok:
        missed.append(label)
    print(f"{label:<48}{value:>7.3f}{'<= ' + str(limit):>9}  {'ok' if ok else 'MISSED'}")

median = lambda name: results[name]["median"]
print()
row("largest, default jobs / cat of its listing", median("largest, default jobs") / median("cat LARGEST.lst"), 1.3)
row("largest /D, default jobs / cat of its listing",
    median("largest /D, default jobs") / median("cat LARGEST_D.lst"), 1.3)
row("archive, default jobs / cat of its listing", median("archive, default jobs") / median("cat ARCHIVE.lst"), 1.5)
row("2 cores: default jobs / --jobs 1", median("2 cores, default jobs") / median("2 cores, --jobs 1"), 1.0)
row("4 cores: default jobs / --jobs 1", median("4 cores, default jobs") / median("4 cores, --jobs 1"), 1.0)
print(f"largest song: --jobs 1 {median('largest, --jobs 1')*1e3:.1f} ms, 2 cores "
      f"{median('2 cores, largest')*1e3:.1f} ms, 4 cores {median('4 cores, largest')*1e3:.1f} ms")
counts = dict(line.rstrip("\n").split("\t") for line in open("instructions.tsv"))
if "jobs 1" in counts:
    print(f"instructions of --jobs 1 over the archive: {int(counts['jobs 1']):,}")
if "base" in counts:
    row("instructions: --jobs 1 / before --jobs", int(counts["jobs 1"]) / int(counts["base"]), 1.03)
print()
print("all targets met" if not missed else "targets missed: " + "; ".join(missed))
EOF

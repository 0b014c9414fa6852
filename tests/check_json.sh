#!/usr/bin/env bash
# Validates the --json output of a folder of the song builder's songs (the
# fuzz seeds: every kind of record, damaged headers and blocks, long chains,
# deep repeats) against doc/vorn-json.schema.json with python3-jsonschema,
# with and without /M and /T.
#   tests/check_json.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)

fail() {
  echo "check_json.sh: $*" >&2
  exit 1
}

python3 -c 'import jsonschema' 2>/dev/null ||
  fail "needs python3 with its module jsonschema, which is missing here (Debian: apt-get install python3-jsonschema; or bash tests/run_all.sh json-schema, which installs it)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds" "$work/songs"
"$build/tests/cross_check_songs" "$work/seeds" >/dev/null
# Each seed is 4 switch bytes and the song.
for seed in "$work/seeds"/*.plain; do
  tail -c +5 "$seed" >"$work/songs/$(basename "$seed" .plain).RCP"
done

for switches in "" "/M2-3" "/T3" "/M0 /D /S"; do
  # Damaged songs give messages on standard error; those are not JSON.
  # shellcheck disable=SC2086
  (cd "$work/songs" && "$build/vorn" --json $switches '*' 2>/dev/null) >"$work/out.jsonl" || true
  [ -s "$work/out.jsonl" ] || fail "no output for --json $switches"
  python3 - "$root/doc/vorn-json.schema.json" "$work/out.jsonl" "$switches" <<'PY' || exit 1
import json, sys
from jsonschema import Draft202012Validator

schema = json.load(open(sys.argv[1], encoding="utf-8"))
Draft202012Validator.check_schema(schema)
validator = Draft202012Validator(schema)
count = 0
with open(sys.argv[2], "rb") as lines:
    for number, raw in enumerate(lines, 1):
        line = raw.decode("utf-8")
        if not line.endswith("\n") or line.endswith("\r\n"):
            sys.exit(f"check_json.sh: line {number} does not end with LF alone")
        errors = list(validator.iter_errors(json.loads(line)))
        if errors:
            sys.exit(f"check_json.sh: --json {sys.argv[3]}: line {number}: {errors[0].message}\n{line[:400]}")
        count += 1
print(f"check_json.sh: --json {sys.argv[3]}: {count} objects valid")
PY
done

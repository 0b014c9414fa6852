#!/usr/bin/env bash
# Validates the --json output of a folder of the song builder's songs (the
# fuzz seeds: every kind of record, damaged headers and blocks, long chains,
# deep repeats, 40 track blocks) and of a name that finds nothing against
# doc/vorn-json.schema.json with python3-jsonschema, with and without /M and /T.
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
bash "$root/tests/seed_songs.sh" "$build" "$work/songs"
# Names that are no UTF-8 (ピアノ in Shift_JIS): a song and a foreign file,
# whose objects carry path_bytes.
cp "$work/songs/demo.RCP" "$work/songs/$(printf '\x83\x73\x83\x41\x83\x6d').RCP"
cp "$work/songs/foreign.RCP" "$work/songs/$(printf '\x83\x73\x83\x41\x83\x6d2').RCP"

for switches in "" "/M2-3" "/T3" "/M0 /D /S"; do
  # Damaged songs and the name that finds nothing give messages, which are
  # also objects.
  # shellcheck disable=SC2086
  (cd "$work/songs" && "$build/vorn" --json $switches '*' NONE 2>/dev/null) >"$work/out.jsonl" || true
  [ -s "$work/out.jsonl" ] || fail "no output for --json $switches"
  python3 - "$root/doc/vorn-json.schema.json" "$work/out.jsonl" "$switches" <<'PY' || exit 1
import json, sys
from jsonschema import Draft202012Validator

schema = json.load(open(sys.argv[1], encoding="utf-8"))
Draft202012Validator.check_schema(schema)
validator = Draft202012Validator(schema)
count = 0
kinds = set()
last_track = 0
with open(sys.argv[2], "rb") as lines:
    for number, raw in enumerate(lines, 1):
        line = raw.decode("utf-8")
        if not line.endswith("\n") or line.endswith("\r\n"):
            sys.exit(f"check_json.sh: line {number} does not end with LF alone")
        value = json.loads(line)
        errors = list(validator.iter_errors(value))
        if errors:
            sys.exit(f"check_json.sh: --json {sys.argv[3]}: line {number}: {errors[0].message}\n{line[:400]}")
        if value["type"] == "message":
            kinds.add(value["kind"])
        if "path_bytes" in value:
            kinds.add(value["type"] + " path_bytes")
        if value["type"] in ("track", "event"):
            last_track = max(last_track, value["track"])
        count += 1
# The objects that the songs must give, so that the schema was tried on them.
if not {"not_found", "cannot_read", "foreign", "file path_bytes", "message path_bytes"} <= kinds:
    sys.exit(f"check_json.sh: --json {sys.argv[3]}: messages of the kinds {sorted(kinds)} only")
if "/T" not in sys.argv[3] and last_track < 40:
    sys.exit(f"check_json.sh: --json {sys.argv[3]}: no track beyond {last_track}")
print(f"check_json.sh: --json {sys.argv[3]}: {count} objects valid")
PY
done

#!/usr/bin/env bash
# Runs the steps that CI runs, or only those named, after installing the
# Debian packages of tests/packages.txt that they need and the machine lacks:
#   release       the test suite in the release build
#   packaging     the checks of the manual, the install and the packages
#   json-schema   the --json output of the builder's songs against its schema
#   html          the --html pages in headless Chromium and through tidy
#   layers        the direction of the includes of src/
#   sanitize      the suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan          the suite and the --jobs listings of many songs under ThreadSanitizer
#   program-only  the README's first command with each test dependency hidden
#   libcxx        the suite with clang and libc++
#   fuzz          a short fuzzing run
#   windows       the Windows build with its suite under wine
#   cross-check   the native program against vorn.exe
# Each step named runs, in this order, even when an earlier one fails; the
# last line says which passed, what each counted and why tests were skipped,
# and the status is 0 only when all did.
#   tests/run_all.sh [STEP...]     (no STEP: every one, as CI; JOBS=n for n
#                                   parallel jobs, default every CPU)
set -euo pipefail
cd "$(dirname "$0")/.."
export JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
logs=build/run_all

steps=(release packaging json-schema html layers sanitize tsan program-only libcxx fuzz windows cross-check)
for named in "$@"; do
  if [[ " ${steps[*]} " != *" $named "* ]]; then
    echo "run_all.sh: there is no step '$named'; the steps are: ${steps[*]}" >&2
    exit 2
  fi
done
chosen=()
for step in "${steps[@]}"; do
  if [ $# -eq 0 ] || [[ " $* " == *" $step "* ]]; then chosen+=("$step"); fi
done

mkdir -p "$logs"
bash tests/install_packages.sh "${chosen[@]}"

# The release build with its suite, which the steps after it use; when an
# earlier step made it, only what changed is built again.
release_suite() { cmake --preset release && cmake --build --preset release-tests -j"$JOBS"; }

release() { release_suite && ctest --preset release -j"$JOBS"; }
packaging() {
  cmake --preset release && cmake --build --preset release -j"$JOBS" && bash tests/check_packaging.sh build/release
}
json_schema() { release_suite && bash tests/check_json.sh build/release; }
html() { release_suite && bash tests/check_html.sh build/release; }
layers() { bash tests/check_layers.sh && bash tests/check_layers_test.sh; }
sanitize() {
  cmake --preset sanitize && cmake --build --preset sanitize -j"$JOBS" && ctest --preset sanitize -j"$JOBS"
}
# The lister threads under ThreadSanitizer: the suite, then many built songs
# listed on several threads against one; any report of it fails the step.
tsan() { bash tests/run_tsan.sh; }
# The README's first command whatever the machine has of the suite's
# dependencies: with all of them found, and with GoogleTest, nlohmann-json
# and both hidden. Each time the release preset compiles the program and
# nothing else, names what is missing and lists the demo song as the release
# build does.
program_only() {
  cmake --preset release && cmake --build --preset release -j"$JOBS" || return 1
  build/release/vorn examples/DEMO.RCP >"$logs/demo-release.txt" || return 1
  local hidden package name build log flags said built
  for hidden in "" GTest nlohmann_json "GTest nlohmann_json"; do
    name=program-only${hidden:+-${hidden// /-}}
    build=build/$name
    log=$logs/$name
    flags=()
    for package in $hidden; do flags+=("-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON"); done
    rm -rf "$build"
    cmake --preset release -B "$build" "${flags[@]}" >"$log-configure.txt" 2>&1 ||
      { cat "$log-configure.txt"; return 1; }
    said=$(grep -E '^-- (GoogleTest|nlohmann-json) not found: ' "$log-configure.txt" || true)
    for package in $hidden; do
      case $package in
        GTest) grep -q '^-- GoogleTest not found: .*apt-get install libgtest-dev' <<<"$said" ;;
        nlohmann_json) grep -q '^-- nlohmann-json not found: .*apt-get install nlohmann-json3-dev' <<<"$said" ;;
      esac || { echo "program-only: with $hidden hidden, configure did not name $package:"; cat "$log-configure.txt"; return 1; }
    done
    # The project's own line is the only word on a missing dependency.
    if grep -q 'Could NOT find' "$log-configure.txt"; then
      echo "program-only: with ${hidden:-nothing} hidden, configure printed CMake's own line on it:"
      cat "$log-configure.txt"
      return 1
    fi
    # Every target of the build, the preset's and the default one alike.
    cmake --build "$build" -j"$JOBS" >"$log-build.txt" 2>&1 || { cat "$log-build.txt"; return 1; }
    built=$(find "$build" -name '*.o' -path '*.dir/*' -not -path '*/_CMakeLTOTest*' |
      sed 's|.*/\([^/]*\)\.dir/.*|\1|' | sort -u | tr '\n' ' ')
    if [ "$built" != "vorn vorn_core " ]; then
      echo "program-only: with ${hidden:-nothing} hidden, the build compiled objects of: $built"
      return 1
    fi
    "$build/vorn" examples/DEMO.RCP >"$log-demo.txt" && cmp "$log-demo.txt" "$logs/demo-release.txt" || return 1
    echo "program-only, ${hidden:-nothing} hidden: compiled only vorn and vorn_core; the demo song lists in" \
      "$(wc -l <"$log-demo.txt") lines as in the release build${said:+; configure said:}"
    [ -z "$said" ] || sed 's/^/  /' <<<"$said"
  done
}
# libc++, the C++ library that macOS ships, with clang.
libcxx() {
  cmake --preset libcxx && cmake --build --preset libcxx -j"$JOBS" && ctest --preset libcxx -j"$JOBS"
}
fuzz() { bash fuzz/run.sh 60; }
windows() { bash tests/windows/run.sh; }
cross_check() {
  release_suite && bash tests/windows/setup.sh && cmake --preset windows && cmake --build --preset windows -j"$JOBS" &&
    bash tests/windows/cross_check.sh build/release build/windows
}

# Why a step's tests were skipped, as their skip messages say, with how many
# gave each: "[2: no iconv with a CP932 converter here; 1: ...]". GoogleTest
# writes them into the logs of the step's ctest runs (only those made since
# the step began count); the cross-check says them in its own output.
skip_reasons() {
  local step=$1 logs_made=()
  case $step in
    release | sanitize | tsan | libcxx | windows)
      mapfile -t logs_made < <(find "build/$step/Testing/Temporary" -maxdepth 1 \
        \( -name LastTest.log -o -name FirstRun.log \) -newer "$logs/.$step-started" 2>/dev/null) ;;
  esac
  awk '
    FILENAME != step_log && /: Skipped$/ {
      reason = ""
      if ((getline reason) <= 0 || reason ~ /^\[  SKIPPED \]/) reason = "no reason given"
      count[reason]++
    }
    FILENAME == step_log && /^cross-check: the [0-9]+ console cases skipped: / {
      n = $3
      sub(/^cross-check: the [0-9]+ console cases skipped: /, "")
      count[$0] += n
    }
    END {
      for (reason in count) printf "%d: %s\n", count[reason], reason
    }' step_log="$logs/$step.txt" "${logs_made[@]}" "$logs/$step.txt" |
    sort -t: -k1,1nr -k2 | awk '{ joined = joined (NR > 1 ? "; " : "") $0 } END { if (NR) print "[" joined "]" }'
}

# What a step's log counted: for a ctest run, its tests passed, failed and
# skipped (a rerun of the failed ones settles which of those failed), with
# why they were skipped; for the cross-check, its cases.
figures() {
  awk -v reasons="$2" '
    / tests passed, [0-9]+ tests failed out of [0-9]+$/ {
      runs++
      if (runs == 1) { total = $NF; first_failed = $(NF - 5) }
      failed = $(NF - 5)
      next
    }
    /^The following tests did not run:$/ { listing = (runs == 1); next }
    listing && /\((Skipped|Disabled)\)$/ { skipped++; next }
    { listing = 0 }
    /^cross-check: [0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$/ {
      cases = sprintf("%d cases: %d passed, %d failed, %d skipped%s, ", $2 + $4 + $6, $2, $4, $6,
        ($6 && reasons != "") ? " " reasons : "")
    }
    END {
      if (runs) {
        printf "%d tests: %d passed, %d failed, %d skipped", total, total - failed - skipped, failed, skipped
        printf "%s, ", (skipped && reasons != "") ? " " reasons : ""
        if (runs > 1) printf "%d failed at first and ran again, ", first_failed
      }
      printf "%s", cases
    }' "$1"
}

summary=()
passed=0
for step in "${chosen[@]}"; do
  echo "=== run_all.sh: $step"
  started=$SECONDS
  status=0
  touch "$logs/.$step-started"
  ${step//-/_} 2>&1 | tee "$logs/$step.txt" || status=$?
  figure=$(figures "$logs/$step.txt" "$(skip_reasons "$step")")
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    summary+=("$step ok (${figure}$((SECONDS - started)) s)")
  else
    summary+=("$step FAILED (${figure}$((SECONDS - started)) s, log in $logs/$step.txt)")
  fi
done

summary_line=$(printf '%s, ' "${summary[@]}")
echo "run_all.sh: $passed of ${#chosen[@]} steps passed: ${summary_line%, }"
[ "$passed" -eq "${#chosen[@]}" ]

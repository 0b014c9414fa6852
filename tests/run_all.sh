#!/usr/bin/env bash
# Runs everything CI runs, after installing the Debian packages of
# tests/packages.txt that the machine lacks: the test suite in the release
# build, the checks of the manual, the install and the packages on that
# build, the --json output of the builder's songs against its schema, the
# direction of the includes of src/, the suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, a build without
# GoogleTest, the suite with clang and libc++, a short fuzzing run, the
# Windows build with its suite under wine, and the cross-check of the
# native program against vorn.exe. Every step runs; the last line says which
# passed, and the status is 0 only when all did.
#   tests/run_all.sh          (JOBS=n for n parallel jobs; default: every CPU)
set -euo pipefail
cd "$(dirname "$0")/.."
export JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
logs=build/run_all
mkdir -p "$logs"

bash tests/install_packages.sh

release() {
  cmake --preset release && cmake --build --preset release-tests -j"$JOBS" && ctest --preset release -j"$JOBS"
}
packaging() { bash tests/check_packaging.sh build/release; }
json_schema() { bash tests/check_json.sh build/release; }
layers() { bash tests/check_layers.sh; }
sanitize() {
  cmake --preset sanitize && cmake --build --preset sanitize -j"$JOBS" && ctest --preset sanitize -j"$JOBS"
}
# The README's first command on a machine without GoogleTest: the release
# preset still builds the program, says how to get the tests, and lists
# the demo song as the release build does.
no_googletest() {
  local build=build/no-googletest
  rm -rf "$build" &&
    cmake --preset release -B "$build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON | tee "$logs/no-googletest-configure.txt" &&
    grep -q '^-- GoogleTest not found: .*apt-get install libgtest-dev' "$logs/no-googletest-configure.txt" &&
    cmake --build "$build" -j"$JOBS" &&
    [ ! -e "$build/tests" ] &&
    "$build/vorn" examples/DEMO.RCP >"$build/demo.txt" &&
    build/release/vorn examples/DEMO.RCP >"$build/demo-release.txt" &&
    cmp "$build/demo.txt" "$build/demo-release.txt" &&
    echo "no GoogleTest: the demo song lists in $(wc -l <"$build/demo.txt") lines, as in the release build"
}
# libc++, the C++ library that macOS ships, with clang.
libcxx() {
  cmake --preset libcxx && cmake --build --preset libcxx -j"$JOBS" && ctest --preset libcxx -j"$JOBS"
}
fuzz() { bash fuzz/run.sh 60; }
windows() { bash tests/windows/run.sh; }
cross_check() { bash tests/windows/cross_check.sh build/release build/windows; }

summary=()
passed=0
ran=0
for step in release packaging json_schema layers sanitize no_googletest libcxx fuzz windows cross_check; do
  name=${step//_/-}
  echo "=== run_all.sh: $name"
  started=$SECONDS
  status=0
  $step 2>&1 | tee "$logs/$name.txt" || status=$?
  # What the step counted: the tests of its whole ctest run (not of a rerun
  # of the failed ones), the cases of the cross-check.
  figure=$(sed -n -e 's/^.* tests passed, [0-9]* tests failed out of \([0-9]*\)$/\1 tests, /p' \
    -e 's/^cross-check: \([0-9]*\) passed.*$/\1 cases, /p' "$logs/$name.txt" | head -1)
  if grep -q '^windows: the failed tests once more' "$logs/$name.txt"; then figure+="failed ones run again, "; fi
  ran=$((ran + 1))
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    summary+=("$name ok (${figure}$((SECONDS - started)) s)")
  else
    summary+=("$name FAILED (${figure}$((SECONDS - started)) s, log in $logs/$name.txt)")
  fi
done

summary_line=$(printf '%s, ' "${summary[@]}")
echo "run_all.sh: $passed of $ran steps passed: ${summary_line%, }"
[ "$passed" -eq "$ran" ]

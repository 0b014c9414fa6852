#!/usr/bin/env bash
# Runs everything CI runs, from the presets of CMakePresets.json: the test
# suite in the release build (warnings as errors), the checks of the manual,
# the install and the packages on that build, the direction of the includes
# of src/, the test suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset release
cmake --build --preset release -j"$jobs"
ctest --preset release -j"$jobs"
bash tests/check_packaging.sh build/release
bash tests/check_layers.sh

cmake --preset sanitize
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"

# A bounded run of the listing fuzzer (clang, libFuzzer): any finding fails.
bash fuzz/run.sh 60

#!/usr/bin/env bash
# Builds vorn.exe and the test suite with the windows presets and runs the
# tests under wine, headless and quiet, in a prefix inside the build folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

bash tests/windows/setup.sh
for tool in x86_64-w64-mingw32-g++-posix wine wineserver wineboot; do
  command -v "$tool" >/dev/null || {
    echo "windows/run.sh: needs $tool, which is missing here (Debian: the packages of the step windows in tests/packages.txt)" >&2
    exit 1
  }
done

started=$SECONDS
cmake --preset windows
cmake --build --preset windows-tests -j"$jobs"
echo "windows build: $((SECONDS - started)) s"

# vorn.exe must need no DLL of the toolchain (libstdc++, libgcc, winpthread).
dlls=$(x86_64-w64-mingw32-objdump -p build/windows/vorn.exe | sed -n 's/^\s*DLL Name: //p')
echo "vorn.exe imports: $(echo $dlls)"
if echo "$dlls" | grep -viE '^(kernel32|msvcrt|ucrtbase|shell32|user32|advapi32|api-ms-win-.*)\.dll$'; then
  echo "vorn.exe needs a DLL that Windows does not have" >&2
  exit 1
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
# The package: a ZIP with the program, the README and the LICENSE as texts
# in CR LF, the manual as HTML and the JSON schema; nothing else.
(cd build/windows && rm -f vorn-*.zip && cpack >/dev/null)
listed=$(cmake -E tar tf build/windows/vorn-*.zip | grep -v "/$" | sed 's|^[^/]*/||' | sort | tr '\n' ' ')
if [ "$listed" != "LICENSE.txt README.txt vorn-json.schema.json vorn.exe vorn.html " ]; then
  echo "the ZIP package holds: $listed" >&2
  exit 1
fi
unpacked=build/windows/zip-contents
rm -rf "$unpacked" && mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf ../vorn-*.zip)
folder=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d)
for text in README.txt LICENSE.txt; do
  # Every line ends in CR LF: as many CRs before a LF as there are LFs.
  if [ "$(grep -c $'\r$' "$folder/$text")" -ne "$(wc -l <"$folder/$text")" ]; then
    echo "$text in the ZIP has line ends other than CR LF" >&2
    exit 1
  fi
done
if grep -qiwE 'cmake|man' "$folder/README.txt" || ! grep -qF 'vorn.exe "*.RCP"' "$folder/README.txt"; then
  echo "README.txt in the ZIP is not the one for Windows" >&2
  exit 1
fi
grep -q "<title>VORN(1)</title>" "$folder/vorn.html" && grep -q "vorn $version" "$folder/vorn.html" ||
  { echo "vorn.html in the ZIP is not the manual of version $version" >&2; exit 1; }
# The version resource of the packaged vorn.exe, read back: the one version
# of CMakeLists.txt, as numbers and as text, the product's name and its
# description.
resource=$(x86_64-w64-mingw32-windres -i "$folder/vorn.exe" -J coff -O rc)
for line in " FILEVERSION ${version//./, }, 0" " PRODUCTVERSION ${version//./, }, 0" \
  "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
  'VALUE "ProductName", "vorn"' 'VALUE "FileDescription", "plain-text listing of RCP song files"' \
  'VALUE "OriginalFilename", "vorn.exe"'; do
  if ! grep -qF "$line" <<<"$resource"; then
    echo "the version resource of vorn.exe lacks $line; it holds:" >&2
    echo "$resource" >&2
    exit 1
  fi
done
echo "ZIP: ${listed% }; vorn.exe's version resource: $version"

# The same settings as the toolchain file's emulator.
export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# One wine server for the whole run: started anew for each test, it costs
# seconds every time. It ends with this script.
wineserver -k 2>/dev/null || true
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k || true' EXIT
started=$SECONDS
wineboot -i >build/windows/wineboot.log 2>&1
echo "wine prefix ready: $((SECONDS - started)) s"

started=$SECONDS
if ! ctest --preset windows -j"$jobs"; then
  # Under load wine now and then fails to start a test's process, which then
  # fails with no output at all. The failed tests run once more, one at a
  # time: a test that fails in its own right fails again.
  echo "windows: the failed tests once more, one at a time"
  # The rerun's log replaces the whole run's, which holds why tests skipped.
  cp build/windows/Testing/Temporary/LastTest.log build/windows/Testing/Temporary/FirstRun.log
  ctest --preset windows --rerun-failed
fi
echo "windows tests under wine: $((SECONDS - started)) s"

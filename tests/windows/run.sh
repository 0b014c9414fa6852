#!/usr/bin/env bash
# Builds vorn.exe and the test suite with the windows preset and runs the
# tests under wine, headless and quiet, in a prefix inside the build folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

bash tests/windows/setup.sh

started=$SECONDS
cmake --preset windows
cmake --build --preset windows -j"$jobs"
echo "windows build: $((SECONDS - started)) s"

# vorn.exe must need no DLL of the toolchain (libstdc++, libgcc, winpthread).
dlls=$(x86_64-w64-mingw32-objdump -p build/windows/vorn.exe | sed -n 's/^\s*DLL Name: //p')
echo "vorn.exe imports: $(echo $dlls)"
if echo "$dlls" | grep -viE '^(kernel32|msvcrt|ucrtbase|shell32|user32|advapi32|api-ms-win-.*)\.dll$'; then
  echo "vorn.exe needs a DLL that Windows does not have" >&2
  exit 1
fi

# The package: a ZIP with the program, the README and the LICENSE, nothing else.
(cd build/windows && rm -f vorn-*.zip && cpack >/dev/null)
listed=$(cmake -E tar tf build/windows/vorn-*.zip | grep -v "/$" | sed 's|^[^/]*/||' | sort | tr '\n' ' ')
if [ "$listed" != "LICENSE README.md vorn.exe " ]; then
  echo "the ZIP package holds: $listed" >&2
  exit 1
fi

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
ctest --preset windows -j"$jobs"
echo "windows tests under wine: $((SECONDS - started)) s"

#!/usr/bin/env bash
# Installs what the Windows build and its tests under wine need, when missing:
# the mingw-w64 cross compiler (posix threads), wine for 64-bit programs,
# GoogleTest's sources and the ja_JP.UTF-8 locale (wine's code page 932).
# Debian 12; run as root. Prints how long the install took.
set -euo pipefail

started=$SECONDS
need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
# 64-bit console programs need only wine64; the wine package adds the
# "wine" command. No i386 architecture is needed.
[ -x /usr/lib/wine/wine64 ] || need+=(wine64)
command -v wine >/dev/null || need+=(wine)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v localedef >/dev/null && [ -f /usr/share/i18n/locales/ja_JP ] || need+=(locales)
if [ ${#need[@]} -ne 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${need[@]}"
fi

if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
echo "windows setup: $((SECONDS - started)) s${need[*]:+ (installed: ${need[*]})}"

#!/usr/bin/env bash
# Installs what the Windows build and its tests under wine need, when missing
# (the packages of the step "windows" in tests/packages.txt), and makes the
# ja_JP.UTF-8 locale, wine's code page 932. Debian 12.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tests/install_packages.sh windows
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi

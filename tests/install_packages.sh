#!/usr/bin/env bash
# Installs the Debian packages of tests/packages.txt that this machine lacks,
# with apt-get (as root, or through sudo). On a system without dpkg it only
# names them.
#   tests/install_packages.sh [STEP...]     (those of the steps named; default: every one)
set -euo pipefail
list=$(dirname "$0")/packages.txt
steps=" $* "

mapfile -t wanted < <(sed 's/#.*//' "$list" | awk -v steps="$steps" '
  NF {
    n = split($2, needed_by, ",")
    for (i = 1; i <= n; i++)
      if (steps == "  " || index(steps, " " needed_by[i] " ")) { print $1; break }
  }')
if [ ${#wanted[@]} -eq 0 ]; then
  exit 0
fi
if ! command -v dpkg-query >/dev/null; then
  echo "install_packages.sh: no dpkg here; the tests need the Debian packages ${wanted[*]} or their like" >&2
  exit 0
fi

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^ii' || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null ||
    { echo "install_packages.sh: needs root to install ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
started=$SECONDS
echo "install_packages.sh: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
echo "install_packages.sh: installed in $((SECONDS - started)) s"

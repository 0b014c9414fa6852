#!/usr/bin/env bash
# Measures what the test command (bash tests/run_all.sh) costs on a fresh
# machine: makes a Debian 12 root with debootstrap, adds only what the quick
# start asks for (CMake, g++, make, git, ca-certificates), puts this commit of
# the project in it and runs the test command there as root. The last lines
# say how many packages the test command installed, how much apt downloaded,
# the disk the packages take, the disk of the builds, and the time.
#   tests/measure_fresh_root.sh [FOLDER]   (default /var/tmp/vorn-fresh-root; made anew;
#                                           JOBS=n as for run_all.sh)
# Needs root, debootstrap and the network; takes 20 minutes or more.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
root=$(realpath -m "${1:-${TMPDIR:-/var/tmp}/vorn-fresh-root}")
mirror=${MIRROR:-http://deb.debian.org/debian}
log=$root.log

[ "$(id -u)" -eq 0 ] || { echo "measure_fresh_root.sh: needs root (debootstrap and chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null ||
  { echo "measure_fresh_root.sh: needs debootstrap (Debian: apt-get install debootstrap)" >&2; exit 1; }

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap unmount_all EXIT

if [ -e "$root" ]; then
  mountpoint -q "$root/proc" && { echo "measure_fresh_root.sh: $root is in use" >&2; exit 1; }
  rm -rf --one-file-system "$root"
fi
mkdir -p "$root"
echo "measure_fresh_root.sh: making $root (log in $log)"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1 ||
  { tail -20 "$log"; exit 1; }

for fs in proc sys dev dev/pts; do
  mount --bind "/$fs" "$root/$fs"
  mounted+=("$root/$fs")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF

in_root() { chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb "$@"; }
in_root apt-get update -q >>"$log" 2>&1
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  cmake g++ make git ca-certificates >>"$log" 2>&1
in_root apt-get clean

git clone --quiet "$repo" "$root/root/vorn"
git -C "$root/root/vorn" checkout --quiet --detach "$(git -C "$repo" rev-parse HEAD)"

packages() { in_root dpkg-query -W -f='${db:Status-Abbrev}\n' | grep -c '^ii'; }
# The packages' own size, as dpkg counts it, in KiB.
installed_kib() { in_root dpkg-query -W -f='${db:Status-Abbrev} ${Installed-Size}\n' | awk '/^ii/ { s += $2 } END { print s }'; }
packages_before=$(packages)
kib_before=$(installed_kib)

echo "measure_fresh_root.sh: $packages_before packages; running the test command"
started=$SECONDS
status=0
in_root env ${JOBS:+JOBS=$JOBS} bash -c 'cd /root/vorn && bash tests/run_all.sh' >"$root.run_all.log" 2>&1 || status=$?
seconds=$((SECONDS - started))

packages_after=$(packages)
kib_after=$(installed_kib)
download_bytes=$(find "$root/var/cache/apt/archives" -name '*.deb' -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
build_kib=$(du -sk "$root/root/vorn/build" | cut -f1)
install_seconds=$(sed -n 's/^install_packages.sh: installed in \([0-9]*\) s$/\1/p' "$root.run_all.log")

tail -1 "$root.run_all.log"
echo "measure_fresh_root.sh: the test command ended with status $status after $((seconds / 60)) min $((seconds % 60)) s" \
  "(${install_seconds:-?} s of it the install${JOBS:+, JOBS=$JOBS})"
echo "measure_fresh_root.sh: it installed $((packages_after - packages_before)) packages," \
  "$((download_bytes / 1000000)) MB to download, $(((kib_after - kib_before) * 1024 / 1000000)) MB of disk;" \
  "the builds took $((build_kib * 1024 / 1000000)) MB and apt's archives $((download_bytes / 1000000)) MB more"
echo "measure_fresh_root.sh: the test command's output is in $root.run_all.log"
exit "$status"

#!/usr/bin/env bash
# Checks what a user gets from a finished build: the manual renders without a
# warning, `cmake --install --strip` puts the program, the manual and the
# documents in place, and the .tar.gz and .deb that CPack makes hold them and
# run; lintian finds no error in the .deb.
#   tests/check_packaging.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)

fail() {
  echo "check_packaging.sh: $*" >&2
  exit 1
}

for tool in groff cpack dpkg-deb tar gzip readelf lintian; do
  command -v "$tool" >/dev/null || fail "needs $tool"
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "no project version in $build/CMakeCache.txt"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What --version writes to a file: plain text with the system's LF line end.
printf 'vorn %s\n' "$version" > "$work/version.expected"
check_version() {
  "$1" --version > "$work/version.txt"
  cmp -s "$work/version.expected" "$work/version.txt" ||
    fail "$1 --version gives $(od -c "$work/version.txt" | head -2), not vorn $version"
}

# The manual, as built: no warning from groff, nor from mandoc's lint where it is.
manual=$build/generated/vorn.1
[ -f "$manual" ] || fail "no $manual"
grep -q "^\.TH VORN 1 .*\"vorn $version\"" "$manual" || fail "the manual does not name version $version"
groff -man -ww -z "$manual" 2> "$work/groff.txt" || fail "groff fails on the manual: $(cat "$work/groff.txt")"
[ ! -s "$work/groff.txt" ] || fail "groff warns on the manual: $(cat "$work/groff.txt")"
if command -v mandoc >/dev/null; then
  mandoc -Tlint "$manual" > "$work/mandoc.txt" 2>&1 || fail "mandoc -Tlint: $(cat "$work/mandoc.txt")"
  [ ! -s "$work/mandoc.txt" ] || fail "mandoc -Tlint: $(cat "$work/mandoc.txt")"
else
  echo "check_packaging.sh: no mandoc here; its lint is left out"
fi

# The install into a prefix of its own.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" --strip > "$work/install.txt"
doc=share/doc/vorn
for file in bin/vorn share/man/man1/vorn.1.gz $doc/copyright $doc/changelog.gz $doc/README.md \
  $doc/vorn-json.schema.json; do
  [ -f "$prefix/$file" ] || fail "cmake --install left out $file"
done
[ -x "$prefix/bin/vorn" ] || fail "the installed program cannot be run"
! readelf -S "$prefix/bin/vorn" | grep -q '\.symtab' || fail "cmake --install --strip left the symbols in"
gzip -dc "$prefix/share/man/man1/vorn.1.gz" | cmp -s "$manual" - || fail "the installed manual is not the one built"
check_version "$prefix/bin/vorn"

# The changelog's newest entry is this version, by the packages' maintainer;
# the copyright file holds the licence's terms.
gzip -dc "$prefix/$doc/changelog.gz" > "$work/changelog"
head -1 "$work/changelog" | grep -q "^vorn ($version) " ||
  fail "the changelog's newest entry is not version $version: $(head -1 "$work/changelog")"
changelog_maintainer=$(sed -n 's/^ -- \(.*>\)  .*$/\1/p' "$work/changelog" | head -1)
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$prefix/$doc/copyright" ||
  fail "the copyright file is not in the machine-readable format"
grep -q '^ Permission is hereby granted' "$prefix/$doc/copyright" || fail "the copyright file lacks the licence"

# The packages, made outside the build folder.
packages=$work/packages
(cd "$build" && cpack -G TGZ -B "$packages" > "$work/cpack-tgz.txt" 2>&1) ||
  fail "cpack -G TGZ: $(cat "$work/cpack-tgz.txt")"
(cd "$build" && cpack -G DEB -B "$packages" > "$work/cpack-deb.txt" 2>&1) ||
  fail "cpack -G DEB: $(cat "$work/cpack-deb.txt")"

tgz=$(find "$packages" -maxdepth 1 -name "vorn-$version-*.tar.gz")
[ -n "$tgz" ] || fail "no vorn-$version-*.tar.gz"
tar tzf "$tgz" > "$work/tgz.txt"
grep -q '^[^/]*/bin/vorn$' "$work/tgz.txt" || fail "the .tar.gz holds no bin/vorn"
grep -q '^[^/]*/share/man/man1/vorn\.1\.gz$' "$work/tgz.txt" || fail "the .tar.gz holds no manual"

deb=$(find "$packages" -maxdepth 1 -name "vorn_${version}_*.deb")
[ -n "$deb" ] || fail "no vorn_${version}_*.deb"
[ "$(dpkg-deb -f "$deb" Package)" = vorn ] || fail "the .deb is not named vorn"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the .deb is not version $version"
dpkg-deb -c "$deb" > "$work/deb.txt"
for file in usr/bin/vorn usr/share/man/man1/vorn.1.gz usr/$doc/copyright usr/$doc/changelog.gz \
  usr/$doc/vorn-json.schema.json; do
  grep -q " \./$file\$" "$work/deb.txt" || fail "the .deb holds no /$file"
done
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$changelog_maintainer" ] ||
  fail "the .deb's maintainer $(dpkg-deb -f "$deb" Maintainer) is not the changelog's $changelog_maintainer"
# What a distribution checks: any error fails; warnings are shown.
lintian --fail-on error --display-level '>=warning' "$deb" > "$work/lintian.txt" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.txt")"
grep -v '^running with root privileges' "$work/lintian.txt" || true

# The unpacked program runs and lists the demo song as the built one does.
dpkg-deb -x "$deb" "$work/unpacked"
check_version "$work/unpacked/usr/bin/vorn"
demo=$root/examples/DEMO.RCP
"$build/vorn" "$demo" > "$work/demo-built.txt"
"$work/unpacked/usr/bin/vorn" "$demo" > "$work/demo-unpacked.txt"
cmp -s "$work/demo-built.txt" "$work/demo-unpacked.txt" ||
  fail "the packaged program lists the demo song otherwise than the built one"

echo "check_packaging.sh: manual, install, .tar.gz and .deb of vorn $version are in order, lintian finds no error"

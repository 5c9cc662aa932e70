#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from the build tree with cpack and checks it without installing it:
# its control fields, its declared run-time dependencies, the paths and links it carries, its
# compressed manual pages, and that lintian finds no error in it.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR PROGRAM...
set -uo pipefail
build=$1
source=$2
shift 2
programs=("$@")

source "$(dirname "$0")/check.sh"

if ! (cd "$build" && cpack -G DEB -B "$work") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
deb=$work/kovadrin_4.1_$arch.deb
[ -f "$deb" ] || {
  echo "FAIL: no $(basename "$deb") among: $(ls "$work")" >&2
  exit 1
}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kovadrin ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 4.1 ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = devel ] || fail "Section is '$(field Section)'"
[ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)'"
[[ "$(field Maintainer)" == *"<"*"@"*">" ]] || fail "Maintainer is '$(field Maintainer)'"
[[ "$(field Description)" == *KOVADRIN*VENTRIK* ]] || fail "Description names not both programs"

# Depends is worked out from the libraries the executables load: every package that provides
# one of their NEEDED libraries is declared, libc6 with a lower version bound from its symbols.
depends=$(field Depends)
[[ ", $depends" =~ ,\ libc6\ \(\>=\ [0-9] ]] || fail "Depends '$depends' lacks a versioned libc6"
[[ ", $depends," == *", fonts-dejavu-core,"* ]] ||
  fail "Depends '$depends' lacks fonts-dejavu-core, the font of LPT1.PDF"
dpkg-deb -x "$deb" "$work/tree"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for program in "${programs[@]}"; do
  for library in $(readelf -d "$work/tree/usr/bin/$program" | sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p'); do
    package=$(dpkg -S "*/$multiarch/$library" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$package" ] || fail "no installed package provides $library of $program"
    [[ ", $depends" == *", $package "* || ", $depends," == *", $package,"* ]] ||
      fail "$program needs $library of $package, which Depends '$depends' lacks"
  done
done

# Paths, owners and link targets of the contents.
dpkg-deb -c "$deb" | awk '{ $3 = $4 = $5 = ""; print }' | sed 's/  */ /g' >"$work/contents"
expect() {
  grep -qxF -e "$1" "$work/contents" || fail "package lacks '$1'"
}
expect "-rw-r--r-- root/root ./usr/share/kovadrin/FILE.DAT"
expect "-rw-r--r-- root/root ./usr/share/kovadrin/PROG.BAS"
expect "-rw-r--r-- root/root ./usr/share/doc/kovadrin/copyright"
expect "-rw-r--r-- root/root ./usr/share/doc/kovadrin/changelog.gz"
for program in "${programs[@]}"; do
  lower=${program,,}
  expect "-rwxr-xr-x root/root ./usr/bin/$program"
  expect "lrwxrwxrwx root/root ./usr/bin/$lower -> $program"
  expect "-rw-r--r-- root/root ./usr/share/man/man1/$program.1.gz"
  expect "lrwxrwxrwx root/root ./usr/share/man/man1/$lower.1.gz -> $program.1.gz"
done
files=$(grep -vc '^d' "$work/contents")
[ "$files" -eq $((4 + 4 * ${#programs[@]})) ] ||
  fail "package holds $files files and links: $(grep -v '^d' "$work/contents")"

# Compressed as Debian asks (gzip -9n: no name, no time stamp), the pages are the sources.
for program in "${programs[@]}"; do
  page=$work/tree/usr/share/man/man1/$program.1.gz
  zcat "$page" 2>/dev/null | cmp -s - "$source/man/$program.1" ||
    fail "$program.1.gz is not man/$program.1 compressed"
  [ "$(od -An -tu1 -j3 -N5 "$page" | tr -s ' ')" = " 0 0 0 0 0" ] ||
    fail "$program.1.gz keeps a file name or a time stamp"
done
zcat "$work/tree/usr/share/doc/kovadrin/changelog.gz" 2>/dev/null |
  head -n 1 | grep -qF "kovadrin ($(field Version))" ||
  fail "the changelog's latest entry is not version $(field Version)"

# The copyright file, in Debian's machine-readable format, grants the MIT licence of LICENSE to
# every file: its licence paragraph is LICENSE's text below the copyright line.
copyright=$work/tree/usr/share/doc/kovadrin/copyright
head -n 1 "$copyright" |
  grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format: $(head -n 1 "$copyright")"
awk '/^Files:/ { files = $2 } /^License:/ && files == "*" { print $2; exit }' "$copyright" |
  grep -qx MIT || fail "the copyright file grants no MIT licence to every file"
awk 'BEGIN { RS = "" } /^License: MIT\n/ { print }' "$copyright" | tail -n +2 |
  sed 's/^ //; s/^\.$//' >"$work/granted"
tail -n +5 "$source/LICENSE" | cmp -s - "$work/granted" ||
  fail "the copyright file's licence is not LICENSE's: $(diff <(tail -n +5 "$source/LICENSE") "$work/granted")"

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian finds errors: $(grep -v '^running with root' "$work/lintian.log")"

[ "$failures" -eq 0 ]

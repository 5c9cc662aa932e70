#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build tree into a temporary DESTDIR under the prefix /usr and checks what a user
# gets: the exact set of files, links that resolve, programs that run from there, manual pages
# that man finds under both names and that groff renders without a warning.
# Usage: install_tree_test.sh BUILD_DIR SOURCE_DIR PROGRAM...
set -uo pipefail
build=$1
source=$2
shift 2
programs=("$@")

source "$(dirname "$0")/check.sh"

prefix=/usr
root=$work/root$prefix
if ! DESTDIR=$work/root cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi

# The exact tree: a stray or missing file is a fault of the install rules.
expected=("share/kovadrin/FILE.DAT f" "share/kovadrin/PROG.BAS f")
for program in "${programs[@]}"; do
  lower=${program,,}
  expected+=("bin/$program f" "bin/$lower l" "share/man/man1/$program.1 f"
             "share/man/man1/$lower.1 l")
done
diff <(printf '%s\n' "${expected[@]}" | sort) \
     <(cd "$work/root$prefix" && find . ! -type d -printf '%P %y\n' | sort) ||
  fail "installed tree differs from the expected one (< expected, > installed)"
[ -z "$(cd "$work/root" && find . ! -type d ! -path "./${prefix#/}/*")" ] ||
  fail "files installed outside $prefix"

for program in "${programs[@]}"; do
  lower=${program,,}
  [ -x "$root/bin/$program" ] || fail "bin/$program is not executable"
  [ "$(readlink "$root/bin/$lower")" = "$program" ] ||
    fail "bin/$lower is not a relative link to $program"
  [ "$(readlink "$root/share/man/man1/$lower.1")" = "$program.1" ] ||
    fail "share/man/man1/$lower.1 is not a relative link to $program.1"
  # Case-sensitive look-ups: the lower-case name is found through its own link.
  for name in "$program" "$lower"; do
    page=$(man -I -M "$root/share/man" -w "$name" 2>&1)
    [ "$page" = "$root/share/man/man1/$program.1" ] || fail "man does not find $name: $page"
  done
  for name in "$program" "$lower"; do
    page=$root/share/man/man1/$name.1
    warnings=$(groff -ww -z -man "$page" 2>&1) || fail "groff fails on $name.1"
    [ -z "$warnings" ] || fail "groff warns on $name.1: $warnings"
    warnings=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null) || fail "man -l fails on $name.1"
    [ -z "$warnings" ] || fail "man -l warns on $name.1: $warnings"
  done
done

cmp -s "$source/data/FILE.DAT" "$root/share/kovadrin/FILE.DAT" ||
  fail "share/kovadrin/FILE.DAT is not the sample letterhead"
cmp -s "$source/data/PROG.BAS" "$root/share/kovadrin/PROG.BAS" ||
  fail "share/kovadrin/PROG.BAS is not the sample BASIC program"
# The workbench's page tells where the sample letterhead is; it must be where it was put.
MANWIDTH=200 man -l "$root/share/man/man1/KOVADRIN.1" 2>/dev/null |
  grep -qF "cp $prefix/share/kovadrin/FILE.DAT ." ||
  fail "KOVADRIN.1 does not show how to copy $prefix/share/kovadrin/FILE.DAT"
MANWIDTH=200 man -l "$root/share/man/man1/VENTRIK.1" 2>/dev/null |
  grep -qF "VENTRIK $prefix/share/kovadrin/PROG.BAS" ||
  fail "VENTRIK.1 does not show how to count $prefix/share/kovadrin/PROG.BAS"

# The installed programs run from the installed tree, in an empty working directory.
mkdir "$work/run"
cd "$work/run" || exit 1
if [[ " ${programs[*]} " == *" KOVADRIN "* ]]; then
  # Without a terminal the workbench cannot draw: it says so and fails, touching nothing.
  timeout 20 "$root/bin/kovadrin" </dev/null >out.txt 2>err.txt
  status=$?
  [ "$status" -ne 124 ] || fail "KOVADRIN without a terminal does not end"
  [ "$status" -ne 0 ] && [ "$status" -lt 128 ] ||
    fail "KOVADRIN without a terminal exits $status, not with a failure status"
  grep -q terminal err.txt || fail "KOVADRIN without a terminal says nothing: $(cat err.txt)"
  [ "$(ls)" = "$(printf 'err.txt\nout.txt')" ] || fail "KOVADRIN without a terminal made files: $(ls)"
fi

if [[ " ${programs[*]} " == *" VENTRIK "* ]]; then
  "$root/bin/VENTRIK" >out.txt
  status=$?
  [ "$status" -eq 0 ] || fail "VENTRIK without a file name exits $status"
  grep -qF "H E L P is Here!" out.txt || fail "VENTRIK without a file name shows no help"

  # The example of the manual page: 2 lines of source code, 3 statements.
  printf '10 CLS\r\n20 A=1: B=2\r\n30 REM done\r\n' >PROG.BAS
  "$root/bin/ventrik" PROG.BAS >out.txt
  status=$?
  [ "$status" -eq 0 ] || fail "ventrik PROG.BAS exits $status"
  grep -qF "2 Lines of Source Code" out.txt && grep -qF "3 Executable Source Statements" out.txt ||
    fail "ventrik PROG.BAS does not count 2 lines and 3 statements: $(cat -v out.txt)"

  # The sample program installed beside the sample letterhead: 11 lines of code, 13 statements.
  "$root/bin/VENTRIK" "$root/share/kovadrin/PROG.BAS" >out.txt
  status=$?
  [ "$status" -eq 0 ] || fail "VENTRIK on the sample program exits $status"
  grep -qF "11 Lines of Source Code" out.txt && grep -qF "13 Executable Source Statements" out.txt ||
    fail "VENTRIK does not count 11 lines and 13 statements in the sample: $(cat -v out.txt)"

  "$root/bin/VENTRIK" NOSUCH.BAS >out.txt
  status=$?
  [ "$status" -eq 1 ] || fail "VENTRIK NOSUCH.BAS exits $status, not 1"
  grep -qF "Can't open NOSUCH.BAS --> ABORTING" out.txt || fail "VENTRIK NOSUCH.BAS gives no message"
fi

[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the naming convention (README, "Contributing") with clang-tidy's naming check over the
# C++ sources of the given folders, as compiled in the given build directory.
#   scripts/naming.sh build workbench counter tests bench
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
shift
mapfile -t sources < <(find "$@" -name '*.cpp' | sort)
# Compiler arguments clang-tidy needs besides the build's own (the browser build's target).
read -ra extra <<<"${NAMING_CLANG_ARGS:-}"
log=$(mktemp)
# GCC's warning options that clang does not know are no concern of the naming check.
if ! run-clang-tidy -p "$build" -j "$(nproc)" -quiet -extra-arg=-Wno-unknown-warning-option \
    "${extra[@]/#/-extra-arg=}" "${sources[@]/#/$PWD/}" >"$log" 2>&1; then
  grep -A3 -E "(warning|error):" "$log" >&2 || cat "$log" >&2
  rm -f "$log"
  echo "Names that break the convention: see README, \"Contributing\"." >&2
  exit 1
fi
rm -f "$log"
echo "Naming convention: ${#sources[@]} sources checked."

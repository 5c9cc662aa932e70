#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the workbench and VENTRIK when needed and starts the workbench in the current directory.
# Only what the build needs is installed, and only when missing; the build is a release build of
# its own (build-release/, as in the README's install), apart from the tests' build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-release"
"$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKIT_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target KOVADRIN VENTRIK >/dev/null
[ -e FILE.DAT ] || cp "$root/data/FILE.DAT" FILE.DAT
exec "$build/bin/KOVADRIN"

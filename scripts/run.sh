#!/usr/bin/env bash
# Builds the workbench when needed and starts it in the current directory.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target KOVADRIN >/dev/null
[ -e FILE.DAT ] || cp "$root/data/FILE.DAT" FILE.DAT
exec "$root/build/bin/KOVADRIN"

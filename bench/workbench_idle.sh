#!/usr/bin/env bash
# Builds KOVADRIN as scripts/run.sh does and the idle benchmark, then runs it: time to the first frame and
# CPU seconds used while the workbench waits (about 31 seconds: the splash, then 10 s idle).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 --target workbench_idle >/dev/null
exec "$build/bench/workbench_idle"

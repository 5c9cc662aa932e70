#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds KOVADRIN as scripts/run.sh does and measures it through a pseudo-terminal: first frame,
# key-to-screen latency, terminal bytes per key and per redraw, peak memory, idle CPU
# (about 45 seconds: the splash, the measured keys, then 10 s idle).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIT_TESTS=ON >/dev/null
cmake --build "$build" -j 2 --target workbench_speed >/dev/null
exec "$build/bench/workbench_speed"

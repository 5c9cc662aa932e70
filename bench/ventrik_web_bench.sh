#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page as scripts/web.sh does, and the terminal VENTRIK as a release build, and
# measures the page's VENTRIK view in headless chromium: counting a file in memory, counting a
# 100 MiB file from disk against the terminal program on the same file, the same program cut
# into 100 files counted at once, and the page's memory while it counts a 1 GiB file. Goals: at
# least 1 GB/s in memory, 100 files as fast as the one file, memory growth under 16 MiB.
#   bench/ventrik_web_bench.sh [runs, default 5]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/web.sh >/dev/null
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target VENTRIK -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
LC_ALL=C awk -v mib=100 -v seed=1 -f bench/make_basic.awk >"$work/PROG.BAS"
# The same program in 100 files, cut at line ends.
mkdir "$work/PARTS"
split -n l/100 -d -a 3 --additional-suffix=.BAS "$work/PROG.BAS" "$work/PARTS/PART"
# 1 GiB: the 100 MiB program over and over.
for _ in $(seq 11); do cat "$work/PROG.BAS"; done >"$work/HUGE.BAS"
truncate -s 1G "$work/HUGE.BAS"
VENTRIK="$root/build-bench/bin/VENTRIK" exec node bench/ventrik_web_bench.mjs "$work" "${1:-5}"

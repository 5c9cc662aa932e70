#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time (default 20 seconds),
# starting from its committed seed corpus. Findings are written to build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
scripts/install-deps.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIT_TESTS=OFF -DKIT_FUZZ=ON -DKIT_SANITIZE=ON -DKIT_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build build-fuzz -j "$(nproc)"

mkdir -p build-fuzz/findings
status=0
for source in fuzz/fuzz_*.cpp; do
  name=$(basename "$source" .cpp)
  seeds="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  echo "== $name (${seconds}s)"
  if ! build-fuzz/fuzz/"$name" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix=build-fuzz/findings/"$name"- "$work" 2>build-fuzz/"$name".log; then
    status=1
    tail -n 40 build-fuzz/"$name".log
  fi
  grep -E 'stat::number_of_executed_units|Done [0-9]+ runs' build-fuzz/"$name".log | tail -n 1
  rm -rf "$work"
done
exit $status

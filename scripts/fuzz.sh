#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang and runs each for a bounded time (default 20 seconds),
# starting from its corpus in fuzz/corpus/; findings are written to build-fuzz/findings/.
# With --grow, the inputs of a run that reach code the corpus did not are added to that corpus
# (commit them):  scripts/fuzz.sh 600 --grow
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
grow=false
[ "${2:-}" = --grow ] && grow=true
scripts/install-deps.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIT_TESTS=OFF -DKIT_FUZZ=ON -DKIT_SANITIZE=ON -DKIT_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build build-fuzz -j "$(nproc)"

mkdir -p build-fuzz/findings
status=0
for source in fuzz/fuzz_*.cpp; do
  name=$(basename "$source" .cpp)
  corpus="fuzz/corpus/${name#fuzz_}"
  # The file reader's target starts a process for each input: fewer, larger ones.
  options=()
  [ "$name" = fuzz_scan_source ] && options=(-max_len=32768)
  mkdir -p "$corpus"
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/
  echo "== $name (${seconds}s)"
  if ! build-fuzz/fuzz/"$name" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix=build-fuzz/findings/"$name"- "$work" 2>build-fuzz/"$name".log; then
    status=1
    tail -n 40 build-fuzz/"$name".log
  elif $grow; then
    build-fuzz/fuzz/"$name" "${options[@]}" -merge=1 "$corpus" "$work" \
      >>build-fuzz/"$name".log 2>&1
  fi
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' build-fuzz/"$name".log | tail -n 1 |
    grep -oE '[0-9]+$' || echo 0)
  echo "$runs inputs, $((runs / seconds)) a second; corpus: $(ls "$corpus" | wc -l) inputs"
  rm -rf "$work"
done
exit $status

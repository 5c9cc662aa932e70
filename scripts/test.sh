#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test: once in a normal build (with the web page in a real
# browser against it), once under AddressSanitizer and UndefinedBehaviorSanitizer; VENTRIK's
# scanner tests also as arm64 builds them, under qemu-user, and as WebAssembly, under node; then
# runs each fuzz target briefly.
# The naming convention is checked on every source. Here, unlike in a user's build, every
# compiler warning is an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIT_TESTS=ON -DKIT_WERROR=ON
scripts/includes.sh
scripts/naming.sh build text workbench counter tests bench
scripts/web.sh test build
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKIT_TESTS=ON -DKIT_SANITIZE=ON -DKIT_WERROR=ON
# VENTRIK's scanner as arm64 runs it (the NEON kernel), under qemu-user.
run_suite build-arm64 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIT_TESTS=ON -DKIT_WERROR=ON \
  -DKIT_COUNTER_ONLY=ON -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# And as the web page runs it (WebAssembly's vectors), under node.
NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIT_TESTS=ON -DKIT_WERROR=ON -DKIT_COUNTER_ONLY=ON \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >/dev/null
cmake --build build-wasm -j "$jobs"
ctest --test-dir build-wasm -j "$jobs" --output-on-failure
scripts/fuzz.sh 20
scripts/naming.sh build-fuzz fuzz

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the workbench's web page: one folder of static files, build-web/site/, that any static
# host can serve. For the tests it also checks the naming convention of its browser sources
# and the types of its JavaScript.
#   scripts/web.sh                 builds it
#   scripts/web.sh serve [PORT]    builds it and serves it on 127.0.0.1 (port 8080 unless
#                                  given), printing the address
#   scripts/web.sh test [BUILD]    builds it and runs the browser tests against the terminal
#                                  program of the native build directory BUILD (build/)
set -euo pipefail
cd "$(dirname "$0")/.."
testing=false
[ "${1:-}" = test ] && testing=true
if $testing; then scripts/install-deps.sh test; else scripts/install-deps.sh web; fi

# Debian's emscripten finds its node modules there when node is not Debian's own.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The page's packages, exactly as the lock file pins them; the tests' own (no browser download:
# Debian's chromium runs the tests) only for the tests.
omit=(--omit=dev)
$testing && omit=()
if [ ! -f web/node_modules/.package-lock.json ] ||
  [ web/package-lock.json -nt web/node_modules/.package-lock.json ] ||
  { $testing && [ ! -d web/node_modules/puppeteer-core ]; }; then
  (cd web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci "${omit[@]}" --no-audit --no-fund --loglevel=error)
fi

# Warnings are errors when the page is built for the tests, as in every test build.
werror=OFF
$testing && werror=ON
emcmake cmake -S . -B build-web -DKIT_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
  -DKIT_WERROR=$werror -DCMAKE_CXX_FLAGS=-fexceptions >/dev/null
cmake --build build-web -j "$(nproc)" --target KOVADRIN VENTRIK
if $testing; then
  sysroot=$(em++ --cflags | tr ' ' '\n' | sed -n 's/^--sysroot=//p')
  NAMING_CLANG_ARGS="--target=wasm32-unknown-emscripten --sysroot=$sysroot" \
    scripts/naming.sh build-web workbench/devices/browser workbench/app/web_main.cpp \
    counter/web_main.cpp
  # The page's JavaScript, type-checked (web/tsconfig*.json): its scripts, its workers, and the
  # node scripts that build and serve it.
  for project in tsconfig.json tsconfig.workers.json tsconfig.node.json; do
    web/node_modules/.bin/tsc -p "web/$project"
  done
fi

site=build-web/site
rm -rf "$site"
mkdir -p "$site"
cp web/index.html web/kovadrin-boot.js web/kovadrin.js web/kovadrin.css build-web/web/KOVADRIN.js \
  build-web/web/KOVADRIN.wasm "$site/"
cp web/page_keys.js web/announcer.js web/soft_keys.js web/menu_taps.js web/offline.js \
  web/manifest.webmanifest "$site/"
node web/make_icons.mjs "$site"
cp web/file_store.js web/storage_notes.js "$site/"
cp web/ventrik.js web/ventrik_files.js web/ventrik_worker.js web/ventrik.css build-web/web/VENTRIK.js \
  build-web/web/VENTRIK.wasm "$site/"
cp web/node_modules/@xterm/xterm/lib/xterm.js web/node_modules/@xterm/xterm/css/xterm.css \
  web/node_modules/@xterm/addon-canvas/lib/addon-canvas.js "$site/"
cp data/FILE.DAT "$site/sample-letterhead.dat"
# LPT1.PDF is made in the page when asked for, with jsPDF in the terminal program's font.
cp web/printout_pdf.js web/node_modules/jspdf/dist/jspdf.umd.min.js \
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "$site/"
# Last, the service worker that keeps every file above for use without a network.
node web/make_service_worker.mjs "$site" >&2
echo "The web page is in $site/" >&2

case "${1:-}" in
  serve) exec node web/serve.mjs "$site" "${2:-8080}" ;;
  test) KOVADRIN_BUILD="${2:-build}" exec node --test --test-concurrency=1 tests/web/*_test.mjs ;;
esac

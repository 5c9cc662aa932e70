#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page as scripts/web.sh does and measures its printout time in headless chromium
# from an empty history to 50 MiB of it (a few minutes).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/web.sh" >/dev/null
exec node "$root/bench/web_print_bench.mjs"

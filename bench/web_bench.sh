#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page as scripts/web.sh does and measures it in headless chromium on localhost:
# first frame, bytes transferred, key-to-screen latency, idle CPU (about a minute).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/web.sh" >/dev/null
exec node "$root/bench/web_bench.mjs"

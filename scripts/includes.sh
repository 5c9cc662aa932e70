#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every project include names its layer from the layer's root, never a path that
# climbs out of a folder ("../"), which would get round the rule that a layer cannot include a
# layer above it.
set -euo pipefail
cd "$(dirname "$0")/.."
if grep -rnE '^\s*#\s*include\s*[<"][^">]*\.\./' --include='*.h' --include='*.cpp' \
    text workbench counter tests bench fuzz; then
  echo "Includes that climb out of their folder: name the layer instead (README, \"Layers\")." >&2
  exit 1
fi
echo "Includes: none climbs out of its folder."

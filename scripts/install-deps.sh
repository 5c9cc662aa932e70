#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the kit needs, where they are missing; asks for nothing (and so
# for no sudo) when all are there.
#   install-deps.sh run    what building and running the two programs needs (scripts/run.sh)
#   install-deps.sh web    what building the web page needs (scripts/web.sh)
#   install-deps.sh [test] that and what the tests, checks, fuzzing and packaging need
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  libncurses-dev libutf8proc-dev
  libhpdf-dev fonts-dejavu-core
)
# The web page: its compiler, the make and CMake it drives, the font its LPT1.PDF embeds; npm
# fetches the page's pinned packages (a node installed from elsewhere brings its own npm).
web_packages=(cmake make emscripten fonts-dejavu-core)
command -v npm >/dev/null || web_packages+=(npm)
test_packages=(
  git
  libgtest-dev googletest
  clang clang-format clang-tidy libclang-rt-14-dev
  libvterm-dev faketime tmux
  poppler-utils
  groff-base man-db dpkg-dev file lintian
  g++-aarch64-linux-gnu qemu-user
)
# The browsers of the web page's tests.
test_packages+=(chromium firefox-esr)

case ${1:-test} in
  run) packages=("${run_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${web_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [run|web|test]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Installs the Debian packages the kit needs to build, run and test, where they are missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev googletest
  clang clang-format clang-tidy libclang-rt-14-dev
  libvterm-dev faketime tmux
  libncurses-dev
  libhpdf-dev fonts-dejavu-core poppler-utils
  groff-base man-db dpkg-dev file
  g++-aarch64-linux-gnu qemu-user
)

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

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
# As root it runs apt-get; otherwise it prints the one apt-get line to run.
set -euo pipefail

build_packages=(cmake ninja-build g++ pkg-config libncurses-dev portaudio19-dev libcups2-dev
    libgtest-dev)
test_packages=(tmux sox cups cups-client cups-bsd clang libclang-rt-14-dev ebook2cw
    libcw-dev pulseaudio pulseaudio-utils)

wanted=("${build_packages[@]}")
if [ "${1:-}" = "--tests" ]; then wanted+=("${test_packages[@]}"); fi

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
fi

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
# As root it runs apt-get; otherwise it prints the commands to run as root and stops.
#   scripts/install-deps.sh              to build the program
#   scripts/install-deps.sh --tests      also to run the tests and benchmarks
#   scripts/install-deps.sh --package    also to build and check the Debian package
set -euo pipefail

build_packages=(cmake ninja-build g++ pkg-config libncurses-dev portaudio19-dev
    libpipewire-0.3-dev libpulse-dev libdbus-1-dev libcups2-dev libgtest-dev)
test_packages=(tmux sox cups cups-client cups-bsd clang libclang-rt-14-dev ebook2cw
    libcw-dev multimon-ng pulseaudio pulseaudio-utils pipewire pipewire-bin wireplumber dbus-daemon
    dbus-bin)
package_packages=(dpkg-dev fakeroot file man-db mmdebstrap)

wanted=("${build_packages[@]}")
case "${1:-}" in
--tests) wanted+=("${test_packages[@]}") ;;
--package) wanted+=("${package_packages[@]}") ;;
esac

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Without recommends: the print server's and sound server's daemons, avahi and their units
# are not needed to build or test.
install=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    "${install[@]}" -qq
else
    commands="apt-get update && ${install[*]}"
    echo "Missing Debian packages: ${missing[*]}"
    echo "Install them as root, then run this again:"
    if command -v sudo >/dev/null 2>&1; then echo "  sudo sh -c '$commands'"; fi
    echo "  su -c '$commands'"
    exit 1
fi

#!/usr/bin/env bash
# Builds zam-morse and starts it in the current directory, where vidarivo.par and your texts
# are kept; a new, empty folder first gets the practice texts of this checkout. One line per
# step; what the steps print goes to build/start.log, whose path is shown when a step fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
log="$root/build/start.log"
mkdir -p "$root/build"
: >"$log"

step() {
    local what="$1"
    shift
    echo "zam-morse: $what"
    if ! "$@" >>"$log" 2>&1; then
        echo "zam-morse: that failed; what it printed is in $log" >&2
        exit 1
    fi
}

if [ "$(id -u)" -eq 0 ]; then
    step "Debian packages (what is missing is installed, once)" "$root/scripts/install-deps.sh"
else
    "$root/scripts/install-deps.sh"  # prints the commands to run as root, if any
fi
if [ -x "$build/zam-morse" ]; then
    step "building what changed" cmake --build "$build" --target zam-morse
else
    step "configuring" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAM_TESTS=OFF
    step "building (the first build takes under a minute on two cores)" \
        cmake --build "$build" --target zam-morse
fi
if [ -z "$(ls -A)" ]; then
    echo "zam-morse: a new practice folder: the practice texts copied into $PWD"
    cp "$root"/practice-texts/* .
fi
exec "$build/zam-morse" "$@"

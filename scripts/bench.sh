#!/usr/bin/env bash
# Builds the program and the benchmarks in Release and prints the performance figures:
# keying accuracy to the sample (also beside ebook2cw), wall-clock pacing, the decoder's
# side-tone latency and cost, the side tone through a private sound server, idle CPU of a
# menu, start-up time, peak memory, the group generator's time and the decoder's character
# errors on a human fist (also beside libcw), and the band conditions measured in the sound
# (SNR, fading, the second station, CPU, multimon-ng's errors as the noise rises). Figures
# only: it never fails on a figure.
#   scripts/bench.sh            every benchmark at full length (a few minutes)
#   scripts/bench.sh --short    each benchmark briefly, only to see that they run
#   scripts/bench.sh NAME...    some of: keying pacing decoder program generator texts fist progress
#                               sidetone weak paddles band beside fistreport
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --tests
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target zam_bench zam-morse >/dev/null
exec "$build/bench/zam_bench" "$@"

#!/usr/bin/env bash
# Builds everything and runs every test: the unit and dialogue tests, the same under the
# address and undefined-behaviour sanitizers, and the end-to-end tests in tmux; at the end the
# benchmarks run once briefly.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --tests
jobs="$(nproc)"

cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/test" -j "$jobs"
ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs" -L unit
# The end-to-end tests mostly wait on real time (announcements, keying): run more at once.
ctest --test-dir "$root/build/test" --output-on-failure -j "$((jobs * 3 > 6 ? jobs * 3 : 6))" -L e2e

cmake -S "$root" -B "$root/build/sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZAM_SANITIZE=ON >/dev/null
cmake --build "$root/build/sanitize" -j "$jobs"
ctest --test-dir "$root/build/sanitize" --output-on-failure -j "$jobs" -L unit

# The serial receive thread against the program under the thread sanitizer: one test, built alone.
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAM_TSAN=ON >/dev/null
cmake --build "$root/build/tsan" -j "$jobs" --target zam_race_tests
"$root/build/tsan/tests/zam_race_tests"

# The benchmarks, briefly: only to see that they run (they print figures and never fail on one).
"$root/scripts/bench.sh" --short

# A short run of every fuzz target (clang, address and undefined-behaviour sanitizers).
"$root/scripts/fuzz.sh" 5

#!/usr/bin/env bash
# Builds everything and runs every test: the unit and dialogue tests, the end-to-end tests in
# tmux, the unit tests again under the address and undefined-behaviour sanitizers, the serial
# receive-thread test under the thread sanitizer; then the benchmarks and every fuzz target
# briefly. Ends with one line that counts the tests run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --tests
jobs="$(nproc)"
passed=0
failed=0

# ctest with its output kept, so the totals can be counted at the end.
run_ctest() {
    local log
    log="$(mktemp)"
    local status=0
    ctest "$@" 2>&1 | tee "$log" || status=$?
    local total bad
    total="$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)"
    bad="$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)"
    rm -f "$log"
    passed=$((passed + ${total:-0} - ${bad:-0}))
    failed=$((failed + ${bad:-0}))
    return "$status"
}

cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/test" -j "$jobs"
run_ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs" -L unit
# The end-to-end tests mostly wait on real time (announcements, keying): run more at once.
run_ctest --test-dir "$root/build/test" --output-on-failure -j "$((jobs * 3 > 6 ? jobs * 3 : 6))" -L e2e

cmake -S "$root" -B "$root/build/sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZAM_SANITIZE=ON >/dev/null
cmake --build "$root/build/sanitize" -j "$jobs"
run_ctest --test-dir "$root/build/sanitize" --output-on-failure -j "$jobs" -L unit

# The serial receive thread against the program under the thread sanitizer: one test, built alone.
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAM_TSAN=ON >/dev/null
cmake --build "$root/build/tsan" -j "$jobs" --target zam_race_tests
"$root/build/tsan/tests/zam_race_tests"
passed=$((passed + 1))

# The benchmarks, briefly: only to see that they run (they print figures and never fail on one).
"$root/scripts/bench.sh" --short

# A short run of every fuzz target (clang, address and undefined-behaviour sanitizers).
"$root/scripts/fuzz.sh" 5

echo "tests: $passed passed, $failed failed"

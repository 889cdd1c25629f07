#!/usr/bin/env bash
# Builds everything and runs every test: the unit and dialogue tests, the end-to-end tests in
# tmux, the unit tests again under the address and undefined-behaviour sanitizers, the serial
# receive-thread test under the thread sanitizer; then the benchmarks and every fuzz target
# briefly. Every stage runs even when an earlier one failed; the command fails when any stage
# failed or ran nothing. The closing line counts the tests: those of ctest and GoogleTest as
# they reported them, and the brief benchmark run and each build as one check each.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# As root the packages are installed here: apt's output goes to a log, shown by path on failure.
if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$root/build"
    deps_log="$root/build/install-deps.log"
    echo "tests: Debian packages (what is missing is installed, once)"
    "$root/scripts/install-deps.sh" --tests >"$deps_log" 2>&1 || {
        echo "tests: installing the packages failed; what it printed is in $deps_log" >&2
        exit 1
    }
else
    "$root/scripts/install-deps.sh" --tests || exit 1  # prints the commands to run as root
fi
jobs="$(nproc)"
passed=0
failed=0
skipped=0
failed_stages=()
skip_causes=()

stage_failed() {
    failed_stages+=("$1")
}

# One check that is not a test runner's: a build, the benchmarks.
check() {
    local name="$1"
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        stage_failed "$name"
        return 1
    fi
}

# build DIR TARGET CMAKE-OPTION...: an empty TARGET builds everything.
build() {
    local dir="$1" target="$2"
    shift 2
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null &&
        cmake --build "$dir" -j "$jobs" ${target:+--target "$target"}
}

# Each skipped test of a ctest JUnit report and the reason it gave (GoogleTest's text after
# "Skipped"), one line each.
skip_causes_in() {
    awk '
        function unescape(t) {
            gsub(/&lt;/, "<", t); gsub(/&gt;/, ">", t); gsub(/&quot;/, "\"", t)
            gsub(/&apos;/, "\047", t); gsub(/&amp;/, "\\&", t); return t
        }
        /<testcase name=/ {
            match($0, /name="[^"]*"/); name = unescape(substr($0, RSTART + 6, RLENGTH - 7))
            skipped = 0; reading = 0
        }
        /<skipped / { skipped = 1 }
        skipped && /: Skipped$/ { reading = 1; reason = ""; next }
        reading && /^\[  SKIPPED \]/ {
            print name ": " (reason == "" ? "no reason given" : unescape(reason)); reading = 0
        }
        reading && NF { reason = reason (reason == "" ? "" : " ") $0 }
    ' "$1" 2>/dev/null
}

# ctest with its output kept: every test's own result line is counted (one that ctest could not
# run counts as failed), and a run that found no test fails (--no-tests=error).
run_ctest() {
    local name="$1"
    shift
    local log
    log="$(mktemp)"
    local status=0
    ctest --no-tests=error --output-on-failure --output-junit "$log.xml" "$@" 2>&1 | tee "$log" ||
        status=$?
    while IFS= read -r cause; do skip_causes+=("$cause"); done < <(skip_causes_in "$log.xml")
    local results ok skip
    results="$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$log")"
    ok="$(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$log" | grep -cE ' Passed +[0-9.]+ sec')"
    skip="$(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$log" | grep -cE '\*\*\*Skipped')"
    rm -f "$log" "$log.xml"
    passed=$((passed + ok))
    skipped=$((skipped + skip))
    failed=$((failed + results - ok - skip))
    if [ "$status" -ne 0 ] || [ "$results" -eq 0 ]; then stage_failed "$name"; fi
}

# A GoogleTest program run directly: its own summary lines are counted.
run_gtest() {
    local name="$1"
    shift
    local log
    log="$(mktemp)"
    local status=0
    "$@" 2>&1 | tee "$log" || status=$?
    local ok bad skip
    ok="$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log" | tail -n 1)"
    bad="$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below.*/\1/p' "$log" | tail -n 1)"
    skip="$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}, listed below.*/\1/p' "$log" | tail -n 1)"
    rm -f "$log"
    passed=$((passed + ${ok:-0}))
    skipped=$((skipped + ${skip:-0}))
    if [ "$status" -ne 0 ] && [ -z "$bad" ]; then bad=1; fi  # crashed before its summary
    failed=$((failed + ${bad:-0}))
    if [ "$status" -ne 0 ] || [ -z "$ok$bad$skip" ]; then stage_failed "$name"; fi
}

if check "build" build "$root/build/test" "" -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
    run_ctest "unit tests" --test-dir "$root/build/test" -j "$jobs" -L unit
    # The end-to-end tests key and measure on real time (mouse keying, recordings): one a core,
    # so that no test's timing waits on the others' work.
    run_ctest "end-to-end tests" --test-dir "$root/build/test" -j "$jobs" -L e2e
fi

if check "sanitizer build" build "$root/build/sanitize" "" -DCMAKE_BUILD_TYPE=Debug -DZAM_SANITIZE=ON; then
    run_ctest "sanitized unit tests" --test-dir "$root/build/sanitize" -j "$jobs" -L unit
fi

# The serial receive thread against the program under the thread sanitizer: one test, built alone.
if check "thread-sanitizer build" build "$root/build/tsan" zam_race_tests \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAM_TSAN=ON; then
    run_gtest "thread-sanitized race test" "$root/build/tsan/tests/zam_race_tests"
fi

# The benchmarks, briefly: only to see that they run (they print figures and never fail on one).
check "benchmarks" "$root/scripts/bench.sh" --short

# A short run of every fuzz target (clang, address and undefined-behaviour sanitizers).
check "fuzzing" "$root/scripts/fuzz.sh" 5

if [ ${#skip_causes[@]} -gt 0 ]; then
    printf 'skipped: %s\n' "${skip_causes[@]}"
fi
if [ ${#failed_stages[@]} -gt 0 ]; then
    printf 'failed stage: %s\n' "${failed_stages[@]}"
fi
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ ${#failed_stages[@]} -eq 0 ]

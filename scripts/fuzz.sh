#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) and
# runs each for a while, starting from its seed corpus under fuzz/corpus/<target>/.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]      (default 10 s, every target)
# The inputs found are kept in build/fuzz/corpus/<target>/ and grow from run to run; a crash
# is saved as build/fuzz/artifacts/<target>/crash-* and ends the script with failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-10}"
shift || true
build="$root/build/fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZAM_FUZZ=ON -DZAM_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j "$(nproc)"

# Every target that is built, named by its source fuzz/<target>_fuzz.cpp.
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" _fuzz.cpp)"); done
fi

failed=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    seeds="$root/fuzz/corpus/$target"
    if [ ! -x "$build/fuzz/${target}_fuzz" ] || [ ! -d "$seeds" ]; then
        echo "fuzz $target FAILED: needs fuzz/${target}_fuzz.cpp and seeds in fuzz/corpus/$target/" >&2
        failed=1
        continue
    fi
    mkdir -p "$corpus" "$artifacts"
    echo "fuzz $target: ${seconds}s"
    if ! "$build/fuzz/${target}_fuzz" "$corpus" "$seeds" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" >"$build/$target.log" 2>&1; then
        echo "fuzz $target FAILED; see $build/$target.log and $artifacts/" >&2
        tail -n 40 "$build/$target.log" >&2
        failed=1
    else
        grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$build/$target.log" |
            sed "s/^/  /"
    fi
done
exit "$failed"

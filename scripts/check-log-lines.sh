#!/usr/bin/env bash
# Every line the program writes to its log goes through logLine (src/platform/log.cpp), which
# gives it the one prefix: no other file writes to standard error or spells the prefix itself.
# Prints the places that do and fails then.
set -uo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
found="$(cd "$src" && grep -rnE 'stderr|"zam-morse: ' --include='*.cpp' --include='*.h' . |
    grep -vE '^\./platform/log\.(cpp|h):|^\./platform/standard_streams\.cpp:')"
if [ -n "$found" ]; then
    echo "log lines outside logLine:" >&2
    echo "$found" >&2
    exit 1
fi

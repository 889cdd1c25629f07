#!/usr/bin/env bash
# Builds zam-morse and starts it in the current directory (where vidarivo.par is kept).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAM_TESTS=OFF >/dev/null
cmake --build "$root/build/release" --target zam-morse >/dev/null
exec "$root/build/release/zam-morse" "$@"

#!/usr/bin/env bash
# The program's folders as layers, read from the includes under src/: the shell (the top) is
# included by no folder, the base includes only the platform, and the folders form a graph
# without cycles but for the one knot the README's Code layout explains. Prints what breaks a
# rule and fails then.
set -uo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
allowed_knot="band qso sending"

# "folder included-folder" for every include of another program folder.
edges="$(cd "$src" && grep -rHoE '^#include "[a-z_]+/' --include='*.cpp' --include='*.h' . |
    sed -E 's#^\./([a-z_]+)/[^:]*:\#include "([a-z_]+)/#\1 \2#' | grep -vE '^\./' |
    awk '$1 != $2' | sort -u)"

status=0
while read -r from to; do
    [ -z "$from" ] && continue
    if [ "$to" = shell ]; then
        echo "layers: $from includes shell/, the top" >&2
        status=1
    fi
    if [ "$from" = base ] && [ "$to" != platform ]; then
        echo "layers: base includes $to/; the base stands on the platform alone" >&2
        status=1
    fi
    if [ "$from" = platform ]; then
        echo "layers: platform includes $to/; the machine seam includes no program folder" >&2
        status=1
    fi
done <<<"$edges"

# Folders that reach each other are one knot; every knot but the allowed one is a cycle.
knots="$(awk '
    { reach[$1, $2] = 1; node[$1] = 1; node[$2] = 1 }
    END {
        for (k in node) for (i in node) for (j in node)
            if ((i, k) in reach && (k, j) in reach) reach[i, j] = 1
        for (i in node) {
            knot = ""
            n = 0
            for (j in node) if ((i, j) in reach && (j, i) in reach) { knot = knot " " j; n++ }
            if (n > 1) print knot
        }
    }' <<<"$edges" | while read -r line; do tr ' ' '\n' <<<"$line" | sort | tr '\n' ' ' | sed 's/ $//'; echo; done | sort -u)"
while read -r knot; do
    [ -z "$knot" ] && continue
    if [ "$knot" != "$allowed_knot" ]; then
        echo "layers: the folders $knot include each other in a cycle" >&2
        status=1
    fi
done <<<"$knots"
exit $status

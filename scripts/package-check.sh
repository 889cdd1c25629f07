#!/usr/bin/env bash
# Builds the Debian package and checks it the way a new user meets it: dpkg-deb lists the
# program, the manual page, the copyright, the changelog and the practice texts; then, in a
# clean Debian 12 root file system that mmdebstrap makes from Debian's packages, the package
# installs with its dependencies, the program starts from PATH in a terminal (tmux) and ends
# through eXit, the manual page renders, and removing the package leaves none of its files.
# Takes a few minutes, so it is not part of scripts/test.sh.
#   scripts/package-check.sh [SUITE]      (default bookworm)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
suite="${1:-bookworm}"
"$root/scripts/install-deps.sh" --package
build="$root/build/package"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "package: building"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAM_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
rm -f "$build"/zam-morse_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log") || {
    cat "$work/cpack.log" >&2
    exit 1
}
deb="$(ls "$build"/zam-morse_*.deb)"
echo "package: $deb"
dpkg-deb -f "$deb" Depends | sed 's/^/  Depends: /'

failed=0
fail() {
    echo "package FAILED: $*" >&2
    failed=1
}

listing="$(dpkg-deb -c "$deb" | awk '{print $NF}')"
for path in ./usr/bin/zam-morse ./usr/share/man/man1/zam-morse.1.gz \
    ./usr/share/doc/zam-morse/copyright ./usr/share/doc/zam-morse/changelog.gz; do
    grep -qx "$path" <<<"$listing" || fail "$path is not in the package"
done
klr="$(grep -c '^\./usr/share/zam-morse/texts/.*\.klr$' <<<"$listing" || true)"
qso="$(grep -c '^\./usr/share/zam-morse/texts/.*\.qso$' <<<"$listing" || true)"
echo "  lists the program, the manual page, $klr normal texts and $qso contact texts"
[ "$klr" -ge 6 ] || fail "only $klr *.klr texts"
[ "$qso" -ge 4 ] || fail "only $qso *.qso texts"

# What runs inside the new root file system, as root there.
cp "$deb" "$work/zam-morse.deb"
cat >"$work/inside.sh" <<'INSIDE'
set -eu
export DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8
apt-get install -y -qq --no-install-recommends /tmp/zam-morse.deb >/tmp/install.log 2>&1 ||
    { cat /tmp/install.log; exit 1; }
dpkg -L zam-morse >/tmp/files
command -v zam-morse
zam-morse --version
MANWIDTH=80 man zam-morse 2>&1 | grep -q 'EXIT STATUS' || { echo "man zam-morse does not render"; exit 1; }

# A student's practice folder with the texts, and one session through eXit.
mkdir -p /root/morse && cp /usr/share/zam-morse/texts/* /root/morse/
cd /root/morse
tmux -L check -f /dev/null new-session -d -x 80 -y 25 \
    "TERM=xterm-256color ZAM_MORSE_AUDIO=none zam-morse; echo \$? >/root/morse/exit-code"
wait_for() {
    for _ in $(seq 100); do
        tmux -L check capture-pane -p | grep -qF "$1" && return 0
        sleep 0.2
    done
    echo "the screen never showed \"$1\":"; tmux -L check capture-pane -p; return 1
}
wait_for "File not found"
tmux -L check send-keys Enter
wait_for "eXit   (exit programm)"
tmux -L check send-keys x
for _ in $(seq 100); do [ -s exit-code ] && break; sleep 0.2; done
tmux -L check kill-server 2>/dev/null || true
[ "$(cat exit-code 2>/dev/null)" = 0 ] || { echo "exit code: $(cat exit-code 2>/dev/null)"; exit 1; }
[ -s vidarivo.par ] || { echo "vidarivo.par was not written"; exit 1; }
echo "started from PATH, left through eXit with exit code 0, vidarivo.par written"

apt-get purge -y -qq zam-morse >/tmp/purge.log 2>&1 || { cat /tmp/purge.log; exit 1; }
left=0
while read -r path; do
    # The shared folders (/usr/bin ...) stay; the package's own files and folders go.
    case "$path" in
    /usr/share/zam-morse* | /usr/share/doc/zam-morse*) gone() { [ ! -e "$1" ]; } ;;
    *) gone() { [ ! -f "$1" ] && [ ! -L "$1" ]; } ;;
    esac
    gone "$path" || { echo "left behind: $path"; left=1; }
done </tmp/files
[ "$left" -eq 0 ] && echo "removed: none of its files is left"
exit "$left"
INSIDE

echo "package: a clean Debian $suite root file system (mmdebstrap), install, start, remove"
# shellcheck disable=SC2016  # $1 is the hook's argument, the new root
if ! mmdebstrap --variant=apt --include=tmux,man-db --quiet \
    --customize-hook="copy-in '$work/zam-morse.deb' '$work/inside.sh' /tmp" \
    --customize-hook='chroot "$1" sh /tmp/inside.sh' \
    "$suite" /dev/null >"$work/mmdebstrap.log" 2>&1; then
    tail -n 40 "$work/mmdebstrap.log" >&2
    fail "in the clean root file system"
else
    grep -vE '^(I:|W:)' "$work/mmdebstrap.log" | sed 's/^/  /'
fi
[ "$failed" -eq 0 ] && echo "package: passed"
exit "$failed"

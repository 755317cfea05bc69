#!/usr/bin/env bash
# The Debian package on a clean root: `cpack` makes it from BUILD_DIR, `dpkg -x` unpacks it into
# a scratch folder, and the programs run from there, with nothing of the build tree in reach.
#   deb_install.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
fail() { echo "deb_install: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! (cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1); then
  cat "$scratch/cpack.log" >&2
  fail "cpack failed"
fi
deb=$(ls "$scratch"/package/glimmerhold_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "cpack wrote no .deb"
# Read whole before matching: grep -q stops at the first match, and under pipefail the writer
# it leaves behind (dead of SIGPIPE when it had more to say) would fail the check.
info=$(dpkg-deb --info "$deb") || fail "dpkg-deb --info $deb failed"
grep -q '^ Depends:.*libsdl2' <<<"$info" || fail "$deb does not depend on SDL2"
dpkg -x "$deb" "$scratch/root" || fail "dpkg -x $deb failed"
bin=$scratch/root/usr/bin
for f in glimmerhold flictool; do [ -x "$bin/$f" ] || fail "$deb has no usr/bin/$f"; done
for m in man6/glimmerhold.6 man1/flictool.1; do
  [ -s "$scratch/root/usr/share/man/$m" ] || fail "$deb has no manual page $m"
done
"$bin/glimmerhold" --version | grep -q '^glimmerhold ' || fail "glimmerhold --version"

# The show at real speed from the unpacked root: the plain run, with no terminal and no display.
cd "$scratch"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 300 "$bin/glimmerhold" </dev/null >show.txt 2>show.err || status=$?
[ "$status" -eq 0 ] || fail "glimmerhold from the package exited $status: $(head -c 300 show.err)"
grep -q 'Kelvash and Quillon Vesko' show.txt || fail "the credits did not come"
# The tool finds the show beside it.
"$bin/flictool" capture "$scratch/capture" --no-stills >/dev/null || fail "flictool capture from the package"
grep -q '"event":"exit","status":0' "$scratch/capture/events.jsonl" || fail "capture from the package did not end the show"
echo "deb_install: $(basename "$deb") installs and runs the show"

#!/usr/bin/env bash
# The window asked for where there is no display: one line on stderr and status 1 at once, not a
# show that runs unseen. Asked for on a display that does not answer, the same.
# usage: window_without_display.sh GLIMMERHOLD WORKDIR
set -u
GLIMMERHOLD=$1 WORK=$2
HERE=$(cd "$(dirname "$0")" && pwd)
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
source "$HERE/script_support.sh"
# A sanitizer build checks for leaks at exit; the desktop libraries under SDL keep some of theirs
# when the display does not answer.
printf 'leak:libdbus-1.so\nleak:libX11.so\nleak:libSDL2-2.0.so\n' >lsan.supp
export LSAN_OPTIONS="suppressions=$PWD/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

check() {
  local name=$1; shift
  # 20 s is only the bound on a hang; the refusal itself takes a few milliseconds.
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" GLIMMERHOLD_FRONTEND=window \
    timeout 20 "$GLIMMERHOLD" </dev/null >"$name.out" 2>"$name.err"
  local status=$?
  [ $status -eq 124 ] && fail "$name: still running after 20 s"
  [ $status -eq 1 ] || fail "$name: status $status, stderr: $(cat "$name.err")"
  [ "$(wc -l <"$name.err")" -eq 1 ] || fail "$name: stderr is not one line: $(cat "$name.err")"
  grep -q '^glimmerhold: ' "$name.err" || fail "$name: the line does not name the program"
  [ ! -s "$name.out" ] || fail "$name: printed $(cat "$name.out")"
  echo "$name: $(cat "$name.err")"
}
check no_display -u DISPLAY
# A display number nobody serves (the X socket would be /tmp/.X11-unix/X<n>).
n=4000
while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
check dead_display DISPLAY=":$n"
echo PASS

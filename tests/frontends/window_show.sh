#!/usr/bin/env bash
# The show in the SDL window on an Xvfb display of its own: the window opens, its picture at the
# prompt is the headless recorder's picture of the same moment, the screenshot keys (Print Screen,
# Ctrl+F5) write a 4:3 PNG of it and do not reach the program, a key sent with xdotool gets past
# the prompt, the credits stay up until a key and are printed to standard output; closing the window ends the program at once and prints
# nothing; flictool play of a flic and of a packed program opens a window titled with the file's
# name and ends on a key.
# usage: window_show.sh GLIMMERHOLD FLICTOOL PICTURE_MATCH CLOSE_WINDOW WORKDIR [FLIC]
set -u
GLIMMERHOLD=$1 FLICTOOL=$2 MATCH=$3 CLOSE=$4 WORK=$5 FLIC=${6:-}
SKIP=77

for tool in Xvfb xdpyinfo xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $SKIP; }
done

HERE=$(cd "$(dirname "$0")" && pwd)
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
# A sanitizer build checks for leaks at exit; the desktop libraries under SDL keep some of theirs.
printf 'leak:libdbus-1.so\nleak:libX11.so\nleak:libSDL2-2.0.so\n' >lsan.supp
export LSAN_OPTIONS="suppressions=$PWD/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# A ThreadSanitizer build writes its reports into tsan.PID files here, and any report fails the
# test; the suppressions are for the desktop libraries under SDL, never for our own code.
export TSAN_OPTIONS="suppressions=$HERE/tsan.supp:log_path=$PWD/tsan:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
# No session bus on this display: SDL asks for none instead of trying to start one.
export DBUS_SESSION_BUS_ADDRESS=disabled:
source "$HERE/script_support.sh"
tsan_reports() { compgen -G 'tsan.*' >/dev/null; }
on_failure() { if tsan_reports; then cat tsan.*; fi; }

# The headless picture at the prompt: the program waits there from about 1.8 s until the key at
# 3 s; the last still before the key.
"$FLICTOOL" capture ref --program "$GLIMMERHOLD" --key 3000:enter --key 8000:space >/dev/null ||
  fail "headless capture"
key_us=$(grep -m1 '"event":"key"' ref/events.jsonl | sed 's/.*"t_ms":\([0-9.]*\).*/\1/' |
         awk '{printf "%010d", $1 * 1000}')
reference=""
for still in ref/stills/*.png; do
  [ "$(basename "$still" .png)" \< "$key_us" ] && reference=$still
done
[ -n "$reference" ] || fail "no still before the key at $key_us us"
echo "reference picture: $reference"

source "$HERE/own_display.sh"
start_own_display
export GLIMMERHOLD_FRONTEND=window

window_of() { xdotool search --name "^$1\$" 2>/dev/null | head -1; }
have_window() { [ -n "$(window_of "$1")" ]; }
grab() { import -window "$1" "png:$2" 2>/dev/null; }
running() { kill -0 "$1" 2>/dev/null; }
stopped() { ! running "$1"; }

# --- the show to its end ---
"$GLIMMERHOLD" >show.out 2>show.err &
show=$!
pids+=($show)
wait_for 30 have_window Glimmerhold || fail "no window: $(cat show.err)"
wid=$(window_of Glimmerhold)
matches_prompt() { grab "$wid" now.png && "$MATCH" now.png "$reference" 6 >match.txt; }
wait_for 15 matches_prompt || fail "the window never showed the prompt picture ($(cat match.txt))"
echo "window at the prompt: $(cat match.txt)"

xdotool key --window "$wid" Print
wait_for 5 compgen -G 'glimmerhold-*.png' >/dev/null || fail "no screenshot written"
shot=$(compgen -G 'glimmerhold-*.png' | head -1)
[ "$("$MATCH" --size "$shot")" = "1600 1200" ] || fail "screenshot is $("$MATCH" --size "$shot")"
"$MATCH" "$shot" "$reference" 6 || fail "screenshot differs from the prompt picture"

# Ctrl+F5 takes one too, and the program never sees it: the prompt is still there.
xdotool key --window "$wid" ctrl+F5
two_shots() { [ "$(compgen -G 'glimmerhold-*.png' | wc -l)" -ge 2 ]; }
wait_for 5 two_shots || fail "Ctrl+F5 wrote no screenshot"
sleep 1
matches_prompt || fail "Ctrl+F5 reached the program: the prompt is gone ($(cat match.txt))"

xdotool key --window "$wid" space
sleep 3
grab "$wid" after.png || fail "grab after the key"
"$MATCH" after.png "$reference" 6 >/dev/null && fail "still at the prompt 3 s after the key"
xdotool key --window "$wid" space  # ends the animation, when there is one
wait_for 25 grep -qE 'Coding by|Had troubles' show.out || fail "no final screen printed: $(cat show.err)"
sleep 0.5
running "$show" || fail "the window did not wait for a key at the end"
xdotool key --window "$wid" Shift_L  # a modifier alone is no key
sleep 0.5
running "$show" || fail "a lone Shift ended the window"
xdotool key --window "$wid" q
wait_for 5 stopped "$show" || fail "a key at the end did not close the window"
wait "$show"
status=$?
[ $status -eq 0 ] || fail "exit status $status"
echo "show: ended with status 0, final screen printed:"
cat show.out

# --- closing the window ends the program at once ---
"$GLIMMERHOLD" >close.out 2>close.err &
show=$!
pids+=($show)
wait_for 10 have_window Glimmerhold || fail "no window for the close test"
sleep 1
"$CLOSE" "$(window_of Glimmerhold)" || fail "close_window"
wait_for 3 stopped "$show" || fail "closing the window did not end the program"
[ ! -s close.out ] || fail "closing the window printed: $(cat close.out)"
echo "close: the program ended at once and printed nothing"

# --- flictool play: a bare flic, and the program itself, whose animation is packed behind it;
# the window is titled with the file's name ---
for played in $FLIC "$GLIMMERHOLD"; do
  title="$(basename "$played") - flictool play"
  "$FLICTOOL" play "$played" >play.out 2>play.err &
  play=$!
  pids+=($play)
  # Its window comes within a second on an idle machine; on two cores shared with the other
  # tests it has been seen to take longer than 10 s.
  wait_for 30 have_window "$title" || fail "no window titled '$title': $(cat play.err)"
  sleep 1.5
  running "$play" || fail "flictool play stopped by itself: $(cat play.err)"
  xdotool key --window "$(window_of "$title")" a
  wait_for 5 stopped "$play" || fail "a key did not end flictool play"
  wait "$play" || fail "flictool play exit status $?"
  echo "play $(basename "$played"): a key ended it"
done
tsan_reports && fail "ThreadSanitizer reported races"
echo PASS

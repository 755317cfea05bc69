#!/usr/bin/env bash
# The show in a real sixel terminal: Debian's xterm as a VT340 (xterm -ti vt340) on an Xvfb
# display of its own. The program finds sixel graphics by asking the terminal. Screenshots of the
# window during the animation, brought back to 320x200, match the headless recorder's still of
# the same moment: the best of the stills from 1.5 s before the screenshot to 0.5 s after it
# (the show runs on the real clock in xterm) within RMS_LIMIT, for at least three in four of the
# screenshots (one taken while xterm draws an image may fall between two pictures).
# Runs in one window, each through a job-control shell:
#   show   Ctrl+Z in the animation gives the terminal back with the picture gone; continued, the
#          show repaints and goes on; x ends the animation; at the end status 0, nothing of the
#          picture left over the credits;
#   then a signal from outside in the animation, one run each (SIGNAL_RUNS): SIGTERM, SIGHUP,
#   SIGINT, a crash (SIGSEGV) and an abort (SIGABRT).
# Every way, nothing of the picture is left in the window and the terminal's settings (stty -g)
# are what they were before.
# usage: xterm_show.sh GLIMMERHOLD FLICTOOL PIXEL_SHOT_MATCH JOB_SHELL WORKDIR
set -u
GLIMMERHOLD=$1 FLICTOOL=$2 MATCH=$3 JOB_SHELL=$4 WORK=$5
SKIP=77
# Sixel percents through xterm's 8-bit colours differ from the DAC's 8-bit colours by a level or
# two (measured here: 0.05 to 0.18); one wrong pixel in a hundred costs about 10.
RMS_LIMIT=2
# The runs that a signal ends, as run:SIGNAL.
SIGNAL_RUNS="term:TERM hup:HUP int:INT crash:SEGV abort:ABRT"
# Of the screenshots (six in the show, one in each signal's run), at least this many in four.
MATCHES_NEEDED_PER_4=3
BEFORE_US=1500000 AFTER_US=500000
# The picture's place is left when less than this share of it (percent) is coloured.
LEFTOVER_LIMIT=0.5
COLUMNS_=100 ROWS_=40

# Skips without the programs it needs; GLIMMER_REQUIRE_XTERM=1 (as in CI, where the setup script
# installs them) makes that a failure.
for tool in xterm Xvfb xdpyinfo xdotool import; do
  command -v "$tool" >/dev/null && continue
  if [ "${GLIMMER_REQUIRE_XTERM:-}" = 1 ]; then
    echo "FAIL: $tool is not installed (GLIMMER_REQUIRE_XTERM=1)"
    exit 1
  fi
  echo "SKIP: $tool is not installed"
  exit $SKIP
done

HERE=$(cd "$(dirname "$0")" && pwd)
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
source "$HERE/script_support.sh"

"$FLICTOOL" capture ref --program "$GLIMMERHOLD" --key prompt:space >/dev/null || fail "headless capture"
# Stills are named by the machine time in microseconds they were shown at.
ls ref/stills | sed 's/\.png$//' >stills.txt

source "$HERE/own_display.sh"
start_own_display

signal_run_names=$(for r in $SIGNAL_RUNS; do printf ' %s' "${r%%:*}"; done)
cat >run.sh <<RUN
#!/usr/bin/env bash
cd "$WORK"
tty >tty.txt
for run in show$signal_run_names; do
  while [ ! -e \$run.go ]; do sleep 0.1; done
  printf '\\033[H\\033[2J'
  mkdir -p \$run
  stty -g >\$run.before
  date +%s%N >\$run.start
  GLIMMERHOLD_FRONTEND=terminal "$JOB_SHELL" "$WORK/\$run" "$GLIMMERHOLD" 2>\$run.err
  stty -g >\$run.after
  touch \$run.done
done
sleep 120
RUN
chmod +x run.sh
# No border inside the window: the screenshot of the window is the text area. No alternate
# screen either (titeInhibit), as in terminals that have none: whatever of a picture the program
# leaves behind stays in sight.
xterm -ti vt340 -b 0 -geometry ${COLUMNS_}x${ROWS_}+0+0 -xrm 'XTerm*allowSendEvents: true' \
  -xrm 'XTerm*titeInhibit: true' -e ./run.sh 2>xterm.err &
pids+=($!)
window() { xdotool search --class XTerm 2>/dev/null | head -1; }
have_window() { [ -n "$(window)" ]; }
wait_for 10 have_window || fail "no xterm window"
wid=$(window)
wait_for 10 test -s tty.txt || fail "the window runs no shell"
shot() { import -window "$wid" "png:$1" 2>/dev/null; }
leftover() {
  shot "$1" || fail "screenshot $1"
  local left
  left=$("$MATCH" --leftover "$1" $COLUMNS_ $ROWS_) || fail "$1: $left"
  awk -v l="$left" -v limit=$LEFTOVER_LIMIT 'BEGIN { exit !(l < limit) }' ||
    fail "$2: $left % of the picture's place is still coloured"
  echo "$2: $left % of the picture's place coloured"
}
settings_kept() {
  cmp -s "$1.before" "$2" || fail "$1: stty -g was '$(cat "$1.before")', is '$(cat "$2")'"
}

# Starts a run and gets it past the prompt; the key waits in the keyboard buffer for it.
start_run() {
  touch "$1.go"
  wait_for 10 test -s "$1/job.pid" || fail "$1: the show did not start"
  sleep 1
  xdotool key --window "$wid" space 2>/dev/null
}

shots=0 matches=0
# A screenshot against the stills of its moment of the run.
match_shot() {
  local run=$1 name=$2 t0 t1 start
  start=$(cat "$run.start")
  t0=$(date +%s%N)
  shot "$name.png" || fail "screenshot $name"
  t1=$(date +%s%N)
  local at_us=$(((t0 + t1) / 2000 - start / 1000))
  # The stills shown in the window of time, and the one already up when it opens.
  mapfile -t near < <(awk -v lo=$((at_us - BEFORE_US)) -v hi=$((at_us + AFTER_US)) \
    '{ t = $1 + 0 } t < lo { last = $1 } t >= lo && t <= hi { print "ref/stills/" $1 ".png" }
     END { if (last != "") print "ref/stills/" last ".png" }' stills.txt)
  shots=$((shots + 1))
  if "$MATCH" "$name.png" $COLUMNS_ $ROWS_ $RMS_LIMIT "${near[@]}" >"$name.txt"; then
    matches=$((matches + 1))
  fi
  echo "$name at $((at_us / 1000)) ms: $(cat "$name.txt")"
}

# --- the show, stopped and continued on the way ---
start_run show
sleep 3.5
for i in 1 2 3; do match_shot show "show$i"; sleep 0.5; done
xdotool key --window "$wid" ctrl+z 2>/dev/null
wait_for 10 grep -q "stopped TSTP" show/stops 2>/dev/null || fail "Ctrl+Z did not stop the show"
sleep 0.5
leftover stopped.png "stopped"
stty -g -F "$(cat tty.txt)" >stopped.settings || fail "cannot read the terminal's settings"
settings_kept show stopped.settings
echo fg >show/control
sleep 1.5
for i in 4 5 6; do match_shot show "show$i"; sleep 0.5; done
xdotool key --window "$wid" x 2>/dev/null  # ends the animation
wait_for 40 test -e show.done || fail "the show did not end: $(cat show.err)"
[ "$(cat show/job.status)" = 0 ] || fail "show: exit status $(cat show/job.status): $(cat show.err)"
settings_kept show show.after
sleep 0.5
leftover end.png "show: status 0, terminal settings kept; over the credits"

# --- ended by a signal in the animation ---
for entry in $SIGNAL_RUNS; do
  run=${entry%%:*} signal=${entry#*:}
  start_run $run
  sleep 4
  match_shot $run "$run"
  kill -"$signal" "$(cat $run/job.pid)"
  wait_for 20 test -e $run.done || fail "$run: SIG$signal did not end the show"
  # 128 and the signal from the default actions; a sanitizer build reports a fault with its own.
  [ "$(cat $run/job.status)" != 0 ] || fail "$run: exit status 0"
  settings_kept $run $run.after
  sleep 0.5
  leftover "$run-end.png" "$run: status $(cat $run/job.status), terminal settings kept; after it"
done

[ $((matches * 4)) -ge $((shots * MATCHES_NEEDED_PER_4)) ] ||
  fail "only $matches of $shots screenshots match a still of their moment within $RMS_LIMIT"
echo "$matches of $shots screenshots match a still of their moment within rms $RMS_LIMIT"
echo PASS

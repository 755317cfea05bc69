#!/usr/bin/env bash
# The show in a real sixel terminal: Debian's xterm as a VT340 (xterm -ti vt340) on an Xvfb
# display of its own. The program finds sixel graphics by asking the terminal; screenshots of
# the window during the animation, brought back to 320x200, match the headless recorder's still
# of the same moment within RMS_LIMIT (the best-matching still among them all, and at least
# MATCHES_NEEDED of SHOTS screenshots: one caught while xterm draws an image may fall between two
# pictures). At the end the picture is gone from the window, the terminal's settings are as they
# were and the status is 0.
# usage: xterm_show.sh GLIMMERHOLD FLICTOOL PIXEL_SHOT_MATCH WORKDIR
set -u
GLIMMERHOLD=$1 FLICTOOL=$2 MATCH=$3 WORK=$4
SKIP=77
# Sixel percents through xterm's 8-bit colours differ from the DAC's 8-bit colours by a level or
# two (measured here: 0.05 to 0.18); one wrong pixel in a hundred costs about 10.
RMS_LIMIT=2
SHOTS=8 MATCHES_NEEDED=6
COLUMNS_=100 ROWS_=40

for tool in xterm Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $SKIP; }
done

rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}

"$FLICTOOL" capture ref --program "$GLIMMERHOLD" --key prompt:space >/dev/null || fail "headless capture"

Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>display.txt 2>xvfb.log &
pids+=($!)
wait_for 10 test -s display.txt || fail "Xvfb did not start"
export DISPLAY=":$(cat display.txt)"

cat >run.sh <<RUN
#!/usr/bin/env bash
cd "$WORK"
stty -g >before
GLIMMERHOLD_FRONTEND=terminal "$GLIMMERHOLD" 2>show.err
echo \$? >status
stty -g >after
sleep 120
RUN
chmod +x run.sh
# No border inside the window: the screenshot of the window is the text area.
xterm -ti vt340 -b 0 -geometry ${COLUMNS_}x${ROWS_}+0+0 -xrm 'XTerm*allowSendEvents: true' \
  -e ./run.sh 2>xterm.err &
pids+=($!)
window() { xdotool search --class XTerm 2>/dev/null | head -1; }
have_window() { [ -n "$(window)" ]; }
wait_for 10 have_window || fail "no xterm window"
wid=$(window)
shot() { import -window "$wid" "png:$1" 2>/dev/null; }
# The key waits in the keyboard buffer for the prompt.
sleep 1
xdotool key --window "$wid" space 2>/dev/null

# The animation: the picture is up once the window shows a 320x200 picture of many colours.
stills=(ref/stills/*.png)
matches=0
sleep 4
for i in $(seq 1 $SHOTS); do
  shot "shot$i.png" || fail "screenshot $i"
  if "$MATCH" "shot$i.png" $COLUMNS_ $ROWS_ $RMS_LIMIT "${stills[@]}" >"match$i.txt"; then
    matches=$((matches + 1))
  fi
  echo "shot $i: $(cat "match$i.txt")"
  sleep 0.7
done
[ $matches -ge $MATCHES_NEEDED ] || fail "only $matches of $SHOTS screenshots match a still within $RMS_LIMIT"

xdotool key --window "$wid" x 2>/dev/null  # ends the animation
wait_for 40 test -s status || fail "the show did not end: $(cat show.err)"
[ "$(cat status)" = 0 ] || fail "exit status $(cat status): $(cat show.err)"
cmp -s before after || fail "stty -g was '$(cat before)', is '$(cat after)'"
sleep 0.5
shot end.png || fail "screenshot at the end"
left=$("$MATCH" --leftover end.png $COLUMNS_ $ROWS_)
awk -v l="$left" 'BEGIN { exit !(l < 0.5) }' || fail "$left % of the picture's place still coloured after the end"
echo "end: status 0, terminal settings kept, $left % of the picture's place coloured"
echo PASS

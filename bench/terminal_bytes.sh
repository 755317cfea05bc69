#!/usr/bin/env bash
# What the terminal front-end sends during the animation, and the CPU it takes, for each way of
# drawing mode 13h, side by side in one run: the show on a stand-in terminal (pty_terminal,
# which reads everything as fast as it comes and answers the start's queries as a sixel, a kitty
# or a plain terminal does, so the program picks the kind itself), a space at the prompt, and
# from FROM to TO seconds after the start (inside the animation, which starts at about 3.3 s)
# the bytes written and the program's CPU time (user and system, from /proc). Rounds interleave
# the kinds; the table gives medians over the rounds.
#
#   bench/terminal_bytes.sh BUILD_DIR [ROUNDS] [FROM TO]      (1 round, 4 to 19 s)
#
# BUILD_DIR is an optimised build with glimmerhold and tests/frontends/pty_terminal in it;
# nothing is built here. Two terminals: 100x40 cells of 10x20 pixels (the picture 1000x750) and
# 200x60 cells of 9x18 (the picture 1333x1000).
#
# Then, where xterm, Xvfb and xdotool are installed, the same stretch in a real terminal: Debian's
# xterm as a VT340 on an Xvfb display, 160x60 cells of its default 6x13 font (the picture
# 960x720), half blocks and sixel forced by GLIMMERHOLD_TERMINAL_GRAPHICS; the CPU of the program
# and of xterm drawing what it sends.
set -u

fail() { echo "terminal_bytes.sh: $*" >&2; exit 1; }

[ $# -ge 1 ] || fail "usage: terminal_bytes.sh BUILD_DIR [ROUNDS] [FROM TO]"
build=$1
rounds=${2:-1}
from_s=${3:-4}
to_s=${4:-19}
program=$build/glimmerhold
pty=$build/tests/frontends/pty_terminal
[ -x "$program" ] || fail "$program: not built"
[ -x "$pty" ] || fail "$pty: not built (cmake --build $build --target pty_terminal)"

work=$(mktemp -d) || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT

sizes=("100x40 10x20" "200x60 9x18")
kinds=(blocks sixel kitty)
answers_of() {
  case $1 in
    blocks) echo plain ;;
    *) echo "$1" ;;
  esac
}

for round in $(seq 1 "$rounds"); do
  for size in "${sizes[@]}"; do
    read -r cells pixels <<<"$size"
    for kind in "${kinds[@]}"; do
      line=$(env TERM=xterm-256color COLORTERM=truecolor GLIMMERHOLD_FRONTEND=terminal \
        "$pty" --size "$cells" --cell "$pixels" --answers "$(answers_of $kind)" \
        --key-after "Hit Something" " " --measure $((from_s * 1000)) $((to_s * 1000)) \
        --term-at $((to_s * 1000 + 200)) -- "$program")
      echo "$line" >>"$work/$cells.$kind"
      echo "round $round, $cells cells of $pixels pixels, $kind: $line" >&2
    done
  done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "| terminal | pictures | bytes/s | CPU |"
echo "|---|---|---:|---:|"
for size in "${sizes[@]}"; do
  read -r cells pixels <<<"$size"
  for kind in "${kinds[@]}"; do
    f=$work/$cells.$kind
    rate=$(awk '{ print $6 }' "$f" | median)
    cpu=$(awk '{ print $8 }' "$f" | median)
    printf '| %s cells of %s px | %s | %.0f | %s %% |\n' "$cells" "$pixels" "$kind" "$rate" "$cpu"
  done
done

for tool in xterm Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "($tool is not installed: no xterm figures)"; exit 0; }
done
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
# The CPU ticks of a process so far; fails once it has gone.
ticks() {
  [ -n "$1" ] && [ -r "/proc/$1/stat" ] || return 1
  awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat" 2>/dev/null
}
hz=$(getconf CLK_TCK)
# Sleeps until $1 seconds after $start.
until_s() { sleep "$(awk -v s="$start" -v now="$(date +%s%N)" -v t="$1" 'BEGIN { d = t - (now - s) / 1e9; print (d > 0 ? d : 0) }')"; }
for round in $(seq 1 "$rounds"); do
  for kind in blocks sixel; do
    start=$(date +%s%N)
    xterm -ti vt340 -b 0 -geometry 160x60+0+0 -xrm 'XTerm*allowSendEvents: true' \
      -e env TERM=xterm-256color GLIMMERHOLD_FRONTEND=terminal GLIMMERHOLD_TERMINAL_GRAPHICS=$kind \
      "$program" 2>>"$work/xterm.err" &
    term=$!
    for _ in $(seq 50); do
      wid=$(xdotool search --class XTerm 2>/dev/null | head -1)
      [ -n "$wid" ] && break
      sleep 0.1
    done
    sleep 1
    xdotool key --window "$wid" space 2>/dev/null
    show=$(pgrep -P $term | head -1)
    until_s "$from_s"
    a_show=$(ticks "$show") && a_term=$(ticks $term) ||
      fail "xterm, $kind: the show or xterm had ended $from_s s after the start: $(tail -3 "$work/xterm.err")"
    until_s "$to_s"
    b_show=$(ticks "$show") && b_term=$(ticks $term) ||
      fail "xterm, $kind: the show or xterm ended before $to_s s after the start: $(tail -3 "$work/xterm.err")"
    kill $term
    wait $term 2>/dev/null
    seconds=$((to_s - from_s))
    echo "$(awk -v a="$a_show" -v b="$b_show" -v hz="$hz" -v s=$seconds 'BEGIN { printf "%.1f", 100 * (b - a) / hz / s }') \
$(awk -v a="$a_term" -v b="$b_term" -v hz="$hz" -v s=$seconds 'BEGIN { printf "%.1f", 100 * (b - a) / hz / s }')" >>"$work/xterm.$kind"
    echo "round $round, xterm, $kind: program and xterm CPU % $(tail -1 "$work/xterm.$kind")" >&2
  done
done
echo
echo "| xterm -ti vt340, 160x60 cells of 6x13 px | program CPU | xterm CPU |"
echo "|---|---:|---:|"
for kind in blocks sixel; do
  printf '| %s | %s %% | %s %% |\n' $kind "$(awk '{ print $1 }' "$work/xterm.$kind" | median)" \
    "$(awk '{ print $2 }' "$work/xterm.$kind" | median)"
done

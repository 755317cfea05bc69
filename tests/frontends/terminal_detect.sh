#!/usr/bin/env bash
# How the terminal front-end picks the animation's pictures, one case of the table below per run:
# the show on a pseudo-terminal whose stand-in terminal (pty_terminal) answers the start's
# queries as a kind of terminal does, a space at the prompt, SIGTERM during the animation. The
# output must carry the pictures of the expected kind (sixel with the expected image size, kitty,
# or half blocks and no image at all); all six queries are sent unless the choice was forced (no
# kitty query inside a multiplexer); no answer of the terminal may reach the screen or get past
# the prompt as a key; the way out must take a picture off the screen and leave the alternate
# screen. After a resize (with another font) the picture is placed anew, by the kernel's window
# size or by the cell size the terminal gives when asked again.
# usage: terminal_detect.sh GLIMMERHOLD PTY_TERMINAL WORKDIR CASE
set -u
GLIMMERHOLD=$1 PTY=$2 WORK=$3 CASE=$4

# case            | environment                                   | stand-in terminal         | expected
CASES='
sixel             |                                               | --answers sixel           | sixel 1;1;1000;750
text_area_only    |                                               | --answers sixel-area      | sixel 1;1;1000;750
window_size_only  |                                               | --answers sixel-bare --cell 8x16 | sixel 1;1;800;600
no_cell_size      |                                               | --answers sixel-bare      | blocks
kitty             |                                               | --answers kitty           | kitty
plain             |                                               | --answers plain --cell 10x20 | blocks
silent            |                                               | --answers none --cell 10x20 | blocks
forced_blocks     | GLIMMERHOLD_TERMINAL_GRAPHICS=blocks          | --answers sixel           | blocks unasked
forced_sixel      | GLIMMERHOLD_TERMINAL_GRAPHICS=sixel           | --answers plain --cell 10x20 | sixel 1;1;1000;750
forced_kitty      | GLIMMERHOLD_TERMINAL_GRAPHICS=kitty           | --answers none --cell 10x20 | kitty
tmux_passing_sixel| TMUX=/tmp/tmux-0/default,1,0 TERM=tmux-256color | --answers sixel         | sixel 1;1;1000;750
tmux_and_kitty    | TMUX=/tmp/tmux-0/default,1,0 TERM=tmux-256color | --answers kitty         | blocks
screen            | STY=1.pts-0.host TERM=screen                  | --answers plain --cell 10x20 | blocks
late_answers      | GLIMMERHOLD_TERMINAL_GRAPHICS=sixel           | --answers sixel --cell 10x20 --answer-delay 1200 | sixel 1;1;1000;750
late_kitty_answers | GLIMMERHOLD_TERMINAL_GRAPHICS=kitty          | --answers kitty --cell 10x20 --answer-delay 1200 | kitty
late_answers_no_key | GLIMMERHOLD_TERMINAL_GRAPHICS=kitty         | --answers kitty --cell 10x20 --answer-delay 1200 | prompt
resized           |                                               | --answers sixel --resize-at 4200 120x40 8x16 | sixel 1;1;800;600
resized_by_answer |                                               | --answers sixel --cell 10x20 --no-window-pixels --resize-at 4200 120x40 8x16 | sixel 1;1;800;600
bad_name          | GLIMMERHOLD_TERMINAL_GRAPHICS=pixels          | --answers sixel           | refused
kitty_absurd_cell |                                               | --answers kitty --cell 65535x65535 --no-window-pixels | blocks
wide_absurd_cell  |                                               | --answers kitty --size 3000x40 --cell 999999x999999 --no-window-pixels | blocks
sixel_absurd_cell |                                               | --answers sixel --cell 65535x65535 --no-window-pixels | blocks
zero_cell         |                                               | --answers sixel --answer-cell 0x0 | blocks
zero_cell_forced  | GLIMMERHOLD_TERMINAL_GRAPHICS=sixel           | --answers sixel --answer-cell 0x0 | sixel 1;1;1000;750
huge_window       |                                               | --answers sixel --size 65535x65535 --term-at 30000 | sixel 1;1;4000;3000
resize_storm      |                                               | --answers sixel --resize-storm 3000 400 --peak-memory | sixel 1;1;1000;750 bounded
'
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/script_support.sh"
row=$(case_row "$CASES" "$CASE")
[ -n "$row" ] || fail "no case $CASE"
FAIL_CONTEXT=$CASE
IFS='|' read -r _ environment terminal expected <<<"$row"
read -r kind size _ <<<"$expected"
# What a show takes at most whatever the window does: the machine, a picture of at most 4096x4096
# and its buffers, a painted grid of at most 1024x512 cells; twice that under the sanitizers.
PEAK_LIMIT_KIB=${PEAK_LIMIT_KIB:-400000}

rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
has() { grep -aqF -- "$1" out.bin; }
count() { grep -aoF -- "$1" out.bin | wc -l; }

key=(--key-after "Hit Something" " ")
[ "$kind" = prompt ] && key=()
# SIGTERM 5 s into the show, during the animation, unless the case says when: a grid of the
# largest size is slow to paint in a checked build.
term=(--term-at 5000)
case "$terminal" in *--term-at*) term=() ;; esac
# shellcheck disable=SC2086  # the table's words are options
env -u TMUX -u STY TERM=xterm-256color COLORTERM=truecolor GLIMMERHOLD_FRONTEND=terminal $environment \
  "$PTY" --size 100x40 $terminal "${key[@]}" "${term[@]}" --output out.bin -- "$GLIMMERHOLD" >summary.txt
status=$?
queries=$(awk '{ print $2 }' summary.txt)
echo "$CASE: status $status, $queries queries answered, $(wc -c <out.bin) bytes written"

if [ "$kind" = refused ]; then
  [ "$status" = 1 ] || fail "status $status for a name that is none of sixel, kitty, blocks"
  has "GLIMMERHOLD_TERMINAL_GRAPHICS is 'pixels'; use sixel, kitty or blocks" || fail "no message naming the variable"
  has $'\e[?1049h' && fail "the screen was taken before the name was refused"
  echo PASS
  exit 0
fi
[ "$status" = 143 ] || fail "status $status where SIGTERM should have ended it"
has "Hit Something" || fail "no prompt"
# Raw input does not echo; nothing the terminal said may come out again.
for answer in '?62;' ';OK' '?1;0;256S' $'\e[6;20;10t'; do
  has "$answer" && fail "the terminal's answer '$answer' is in what the program wrote"
done
if [ "$kind" = blocks ] && [[ " $expected " == *" unasked "* ]]; then
  [ "$queries" = 0 ] || fail "$queries queries sent where the pictures were forced"
elif [[ "$environment" == *TMUX=* || "$environment" == *STY=* ]]; then
  # No kitty query through a multiplexer: screen would show it as its status line.
  [ "$queries" = 5 ] || fail "$queries queries came where five were expected"
  has $'\e_G' && fail "a kitty command sent through a multiplexer"
elif [ "$queries" -lt 6 ]; then
  fail "only $queries of the start's queries came"
fi

sixels=$(count $'\eP9;1;0q')
kitties=$(count $'\e_Ga=T')
halves=$(count '▀')
echo "$CASE: $sixels sixel images, $kitties kitty images, $halves half blocks"
case $kind in
  sixel)
    [ "$sixels" -gt 0 ] || fail "no sixel image"
    has "\"$size" || fail "no image of $size; the first: $(grep -aoE '"1;1;[0-9]+;[0-9]+' out.bin | head -1)"
    [ "$kitties" = 0 ] || fail "kitty images besides the sixel ones"
    ;;
  kitty)
    [ "$kitties" -gt 0 ] || fail "no kitty image"
    [ "$sixels" = 0 ] || fail "sixel images besides the kitty ones"
    # Every picture under the one id, and that id deleted on the way out.
    [ "$(grep -aoE $'\e_Ga=T[^;]*' out.bin | grep -vc 'i=4713,p=1')" = 0 ] || fail "a kitty picture under another id"
    tail -c 200 out.bin | grep -aqF $'\e_Ga=d,d=I,i=4713' || fail "the kitty image is not deleted on the way out"
    ;;
  blocks)
    [ "$sixels" = 0 ] && [ "$kitties" = 0 ] || fail "images where half blocks were expected"
    # The text screen has at most 2,000 cells; the animation repaints many more.
    [ "$halves" -gt 4000 ] || fail "only $halves half blocks: the animation was not drawn with them"
    ;;
  prompt)
    # The late answers came as input after the queries had given up waiting: had any of them
    # been taken for keys (the kitty one reads as Alt+_ and letters), the prompt would have
    # gone on to the animation.
    [ "$sixels" = 0 ] && [ "$kitties" = 0 ] && [ "$halves" -lt 4000 ] || fail "the animation started without a key"
    ;;
esac
# The way out: a picture erased, the alternate screen left.
if [ "$kind" = sixel ] || [ "$kind" = kitty ]; then
  tail -c 200 out.bin | grep -aqF $'\e[2J' || fail "the picture is not erased on the way out"
fi
tail -c 100 out.bin | grep -aqF $'\e[?1049l' || fail "the alternate screen is not left"
if [[ " $expected " == *" bounded "* ]]; then
  peak=$(awk '{ for (i = 1; i < NF; ++i) if ($i == "peak_kib") print $(i + 1) }' summary.txt)
  echo "$CASE: peak memory $peak KiB"
  [ -n "$peak" ] && [ "$peak" -gt 0 ] || fail "no peak memory in the summary: $(cat summary.txt)"
  [ "$peak" -le "$PEAK_LIMIT_KIB" ] || fail "the show peaked at $peak KiB, past $PEAK_LIMIT_KIB"
fi
echo PASS

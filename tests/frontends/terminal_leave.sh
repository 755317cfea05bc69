#!/usr/bin/env bash
# Every way out of the show, one case of the table below per run, on a pseudo-terminal whose
# stand-in terminal (pty_terminal) answers the start's queries as a sixel terminal, a kitty
# terminal or one without graphics does. The show runs as the foreground job of a job-control
# shell (job_shell). In the animation (a space at the prompt, then 3 s), in the animation while
# the terminal reads nothing for a while (stalled: the program waits in the middle of writing a
# picture), or at the prompt it ends the animation with x and runs to its end, or gets a signal
# from outside:
#   a signal that ends it (INT, TERM, HUP, QUIT, ALRM, USR1, USR2, PIPE): the status of that
#   signal;
#   a crash or an exceeded limit (SEGV, ABRT, BUS, FPE, ILL, TRAP, SYS, XCPU, XFSZ): the status
#   of that signal, or a sanitizer's report;
#   a stop (TSTP, TTIN, TTOU), then a continue into the foreground, then TERM: while stopped the
#   terminal has its settings back; after the continue the screen is taken again and the
#   picture (or the text screen) sent again whole before anything else of it, and nothing of a
#   picture cut off by the stop after it;
#   STOP, which nothing can catch, then a continue: the same, the screen taken again;
#   the terminal closed under it (its window gone): the program ends by the hangup;
#   a signal that whoever started the program ignores (nohup, a shell without job control):
#   it neither ends nor stops the show, which goes on until TERM.
# Each time the program leaves the screen (a stop, the end) it must first end a half-sent
# image, take the picture off (the screen erased, a kitty image deleted by its id) and leave the
# alternate screen, and nothing may draw a picture after the last time; at the end the terminal
# has the settings (stty -g) it had before.
# usage: terminal_leave.sh GLIMMERHOLD PTY_TERMINAL JOB_SHELL WORKDIR CASE
set -u
GLIMMERHOLD=$1 PTY=$2 JOB_SHELL=$3 WORK=$4 CASE=$5

# case             | terminal | when      | how          | status
CASES='
sixel_end          | sixel    | animation | end          | 0
sixel_int          | sixel    | animation | INT          | 130
sixel_term         | sixel    | animation | TERM         | 143
sixel_hup          | sixel    | animation | HUP          | 129
sixel_quit         | sixel    | animation | QUIT         | 131
sixel_segv         | sixel    | animation | SEGV         | 139
sixel_abrt         | sixel    | animation | ABRT         | 134
sixel_bus          | sixel    | animation | BUS          | 135
sixel_fpe          | sixel    | animation | FPE          | 136
sixel_ill          | sixel    | animation | ILL          | 132
sixel_trap         | sixel    | animation | TRAP         | 133
sixel_sys          | sixel    | animation | SYS          | 159
sixel_xcpu         | sixel    | animation | XCPU         | 152
sixel_xfsz         | sixel    | animation | XFSZ         | 153
sixel_alrm         | sixel    | animation | ALRM         | 142
sixel_usr1         | sixel    | animation | USR1         | 138
sixel_usr2         | sixel    | animation | USR2         | 140
sixel_pipe         | sixel    | animation | PIPE         | 141
sixel_tstp         | sixel    | animation | TSTP         | 143
sixel_ttin         | sixel    | animation | TTIN         | 143
sixel_ttou         | sixel    | animation | TTOU         | 143
sixel_stalled_tstp | sixel    | stalled   | TSTP         | 143
kitty_stalled_tstp | kitty    | stalled   | TSTP         | 143
sixel_stop         | sixel    | animation | STOP         | 143
sixel_hangup       | sixel    | animation | hangup       | 129
sixel_prompt_tstp  | sixel    | prompt    | TSTP         | 143
sixel_ignored_hup  | sixel    | animation | ignored:HUP  | 143
sixel_ignored_tstp | sixel    | animation | ignored:TSTP | 143
sixel_ignored_int  | sixel    | animation | ignored:INT  | 143
sixel_prompt_stop  | sixel    | prompt    | STOP         | 143
kitty_end          | kitty    | animation | end          | 0
kitty_int          | kitty    | animation | INT          | 130
kitty_hup          | kitty    | animation | HUP          | 129
kitty_segv         | kitty    | animation | SEGV         | 139
kitty_abrt         | kitty    | animation | ABRT         | 134
kitty_tstp         | kitty    | animation | TSTP         | 143
blocks_hup         | plain    | animation | HUP          | 129
blocks_abrt        | plain    | animation | ABRT         | 134
blocks_tstp        | plain    | animation | TSTP         | 143
blocks_prompt_tstp | plain    | prompt    | TSTP         | 143
'
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/script_support.sh"
row=$(case_row "$CASES" "$CASE")
[ -n "$row" ] || fail "no case $CASE"
FAIL_CONTEXT=$CASE
IFS='|' read -r _ answers when how expected <<<"$row"
read -r answers <<<"$answers"
read -r when <<<"$when"
read -r how <<<"$how"
read -r expected <<<"$expected"

rm -rf "$WORK" && mkdir -p "$WORK/job" && cd "$WORK" || exit 1
# Byte offsets of a string in what the program wrote.
offsets() { grep -aobF -- "$1" out.bin | cut -d: -f1; }
count() { grep -aoF -- "$1" out.bin | wc -l; }

ENTER=$'\e[?1049h'
# Taking the screen: the alternate screen, no autowrap, no cursor, its shape, colours, erased.
TAKE_SCREEN=$'\e[?1049h\e[?7l\e[?25l\e[3 q\e[0m\e[2J'
LEAVE=$'\e[?1049l'
case $answers in
  sixel) IMAGE=$'\eP9;1;0q"' WHOLE=$'\eP9;1;0q"1;1;1000;750' EXTRA=$'\e[2J\e[H' ;;
  kitty) IMAGE=$'\e_Ga=T' WHOLE=$'\e_Ga=T' EXTRA=$'\e_Ga=d,d=I,i=4713,q=2\e\\\e[2J\e[H' ;;
  plain) IMAGE='' WHOLE='▀' EXTRA='' ;;
esac
# The whole way out: a half-sent image ended, a half-sent synchronized update ended, colours
# reset, the picture taken off, then autowrap, cursor shape and cursor back and the alternate
# screen left.
WAY_OUT=$'\e\\\e[?2026l\e[0m'"$EXTRA"$'\e[?7h\e[0 q\e[?25h'"$LEAVE"

# The program on the stand-in terminal, through a shell that keeps the terminal's settings from
# before and after it. Hung up, the terminal has no settings left to compare, and the shells
# would go with it: the program runs on it alone.
key=()
[ "$when" != prompt ] && key+=(--key-after "Hit Something" " ")
[ "$when" = stalled ] && key+=(--stall-after "$IMAGE" 3500)
[ "$how" = end ] && key+=(--key-at 5000 x)
[ "$how" = hangup ] && key+=(--hang-up-at 5000)
env -u TMUX -u STY TERM=xterm-256color COLORTERM=truecolor GLIMMERHOLD_FRONTEND=terminal \
  GLIMMERHOLD_TERMINAL_GRAPHICS= JOB_DIR="$WORK/job" JOB_SHELL="$JOB_SHELL" PROGRAM="$GLIMMERHOLD" \
  HOW="$how" "$PTY" --size 100x40 --cell 10x20 --answers "$answers" "${key[@]}" --output out.bin -- \
  bash -c 'if [ "$HOW" = hangup ]; then echo $$ >"$JOB_DIR/job.pid"; exec "$PROGRAM"; fi
           [ "${HOW#ignored:}" != "$HOW" ] && trap "" "${HOW#ignored:}"
           tty >tty.txt; stty -g >before; "$JOB_SHELL" --keep-ignored "$JOB_DIR" "$PROGRAM"; stty -g >after' \
  >summary.txt 2>pty.err &
pty=$!
wait_for 10 test -s job/job.pid || fail "the show did not start: $(cat pty.err)"
pid=$(cat job/job.pid)
wait_for 20 grep -aqF "Hit Something" out.bin || fail "no prompt"
if [ "$how" != end ] && [ "$how" != hangup ]; then
  if [ "$when" = prompt ]; then sleep 0.5; else sleep 3; fi
  kill -"${how#ignored:}" "$pid" || fail "cannot send SIG${how#ignored:}"
fi
stopped_settings=
case $how in
  ignored:*)
    sleep 1
    state=$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)
    [ -n "$state" ] || fail "the ignored SIG${how#ignored:} ended the show"
    [ "$state" != T ] && [ ! -e job/stops ] || fail "the ignored SIG${how#ignored:} stopped the show"
    kill -TERM "$pid"
    ;;
  TSTP | TTIN | TTOU | STOP)
    wait_for 15 grep -q "stopped $how" job/stops 2>/dev/null || fail "SIG$how did not stop the show"
    sleep 0.5
    # SIGSTOP stops it where it is, the terminal as the program had it.
    if [ "$how" != STOP ]; then
      stopped_settings=$(stty -g -F "$(cat tty.txt)") || fail "cannot read the terminal's settings"
    fi
    echo fg >job/control
    sleep 2
    kill -TERM "$pid" || fail "the show did not go on after the continue"
    ;;
esac
wait_for 50 eval '! kill -0 $pty 2>/dev/null' || { kill "$pid"; fail "the show did not end"; }
wait "$pty"
pty_status=$?
if [ "$how" = hangup ]; then
  status=$pty_status
else
  status=$(cat job/job.status 2>/dev/null) || fail "no exit status: $(cat pty.err)"
fi
echo "$CASE: status $status, $(wc -c <out.bin) bytes written"

# The status; a sanitizer build ends a crash with a report of its own instead.
if [ "$status" != "$expected" ]; then
  crash=0
  case $how in SEGV | ABRT | BUS | FPE | ILL) crash=1 ;; esac
  [ $crash = 1 ] && [ "$status" != 0 ] && grep -aq "Sanitizer" out.bin ||
    fail "status $status where $expected was expected"
  echo "$CASE: a sanitizer's report, status $status"
fi
if [ "$how" != hangup ]; then
  cmp -s before after || fail "stty -g was '$(cat before)', is '$(cat after)'"
fi

enters=$(count "$ENTER") leaves=$(count "$LEAVE") ways_out=$(count "$WAY_OUT")
# A stop the program sees leaves the screen and takes it again; after SIGSTOP it only takes it
# again. Hung up, nothing reaches the terminal after the hangup.
taken=1 left=1
case $how in
  TSTP | TTIN | TTOU) taken=2 left=2 ;;
  STOP) taken=2 ;;
  hangup) left=0 ;;
esac
[ "$enters" = "$taken" ] || fail "the screen taken $enters times where $taken were expected"
[ "$(count "$TAKE_SCREEN")" = "$enters" ] || fail "the screen taken some other way"
[ "$leaves" = "$left" ] || fail "the screen left $leaves times where $left were expected"
[ "$ways_out" = "$leaves" ] ||
  fail "$((leaves - ways_out)) of $leaves ways out do not take the picture off: $(tail -c 120 out.bin | od -c | head -5)"
last_leave=$(offsets "$LEAVE" | tail -1)
[ "$how" = hangup ] && last_leave=$(wc -c <out.bin)
if [ "$when" = prompt ]; then
  [ "$(count $'\eP9;1;0q')$(count $'\e_Ga=T')" = 00 ] || fail "images at the prompt"
elif [ -n "$IMAGE" ]; then
  last_image=$(offsets "$IMAGE" | tail -1)
  [ -n "$last_image" ] || fail "no picture was sent"
  [ "$last_image" -lt "$last_leave" ] || fail "a picture sent after the way out"
  echo "$CASE: $(count "$IMAGE") images, the last at byte $last_image, the way out at $last_leave"
else
  [ "$(count $'\eP9;1;0q')$(count $'\e_Ga=T')" = 00 ] || fail "images where there should be half blocks"
  [ "$(count '▀')" -gt 4000 ] || fail "the animation was not drawn with half blocks"
fi

if [ -n "$stopped_settings" ]; then
  [ "$stopped_settings" = "$(cat before)" ] || fail "stopped with stty -g '$stopped_settings'"
  echo "$CASE: stopped with the terminal's settings from before"
fi
case $how in
  TSTP | TTIN | TTOU | STOP)
    # The screen taken again, then the picture whole before any part of it, and nothing left
    # over from before the stop in between: right after the screen is taken comes a sequence,
    # not the rest of a picture.
    again=$(offsets "$ENTER" | tail -1)
    after_taking=$((again + 1 + ${#TAKE_SCREEN}))
    [ "$(tail -c +$after_taking out.bin | head -c 1)" = $'\e' ] ||
      fail "after the continue, the rest of something cut off: $(tail -c +$after_taking out.bin | head -c 60 | od -c | head -3)"
    [ "$when" = prompt ] && WHOLE="Hit Something"
    first_whole=$(offsets "$WHOLE" | awk -v a="$again" '$1 > a { print; exit }')
    [ -n "$first_whole" ] || fail "the screen was not sent whole after the continue"
    if [ "$when" = animation ] && [ -n "$IMAGE" ]; then
      first_image=$(offsets "$IMAGE" | awk -v a="$again" '$1 > a { print; exit }')
      [ "$first_image" = "$first_whole" ] ||
        fail "after the continue a part of the picture came first (at byte $first_image, whole at $first_whole)"
    fi
    echo "$CASE: continued, the screen sent whole again"
    ;;
  end)
    # The credits stay on the normal screen, below the way out.
    tail -c +$((last_leave + 1)) out.bin | grep -aq "Kelvash and Quillon Vesko" ||
      fail "no credits after the way out"
    ;;
esac
echo PASS

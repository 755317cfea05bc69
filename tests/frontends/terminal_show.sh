#!/usr/bin/env bash
# The show in a terminal, run inside tmux: the prompt appears in 24-bit colour (in the 256-colour
# cube or the 16 console colours where TERM and COLORTERM say no more; the plain run for
# TERM=dumb), a key goes on,
# the animation is half blocks (tmux passes no images on), the credits are left on the normal
# screen at the end; the picture follows a resize; Ctrl+C at
# the prompt breaks the program, SIGTERM kills it and a crash ends it, and every way the
# terminal's settings (stty -g) are what they were before; stopped (SIGTSTP, SIGTTIN, SIGTTOU)
# the show gives the terminal back and stands still until continued, then takes it again and
# repaints; flictool play shows half blocks and ends on a key.
# usage: terminal_show.sh GLIMMERHOLD FLICTOOL JOB_SHELL WORKDIR [FLIC]
set -u
GLIMMERHOLD=$1 FLICTOOL=$2 JOB_SHELL=$3 WORK=$4 FLIC=${5:-}
SKIP=77

command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit $SKIP; }

HERE=$(cd "$(dirname "$0")" && pwd)
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
source "$HERE/script_support.sh"
SOCKET="glimmerhold-test-$$"
tmux_() { tmux -u -L "$SOCKET" -f /dev/null "$@"; }
on_exit() { tmux_ kill-server 2>/dev/null; }
# A session that outlives every run: a server left with no session exits, and a run started in
# that moment finds it gone ("server exited unexpectedly").
tmux_ new-session -d -s keep -x 100 -y 30 'sleep 3600'
on_failure() {
  echo "--- screen:"
  tmux_ capture-pane -p -t run 2>/dev/null
}
screen_has() { tmux_ capture-pane -p -t run 2>/dev/null | grep -q -- "$1"; }
finished() { test -s "$1.status"; }

# Runs a command in a fresh tmux session through a wrapper that records the terminal settings
# before and after it, its exit status and its process id. RUN_ENV holds more variables for it.
RUN_ENV="COLORTERM=truecolor GLIMMERHOLD_FRONTEND=terminal"
start() {
  local name=$1; shift
  cat >"$name.sh" <<WRAP
#!/usr/bin/env bash
cd "$WORK"
stty -g >$name.before
"\$@" </dev/tty &
echo \$! >$name.pid
wait \$!
status=\$?
# The settings first: a test reads them as soon as the status is there.
stty -g >$name.after
echo \$status >$name.status
sleep 120
WRAP
  chmod +x "$name.sh"
  tmux_ kill-session -t run 2>/dev/null
  tmux_ new-session -d -s run -x 100 -y 30 \
    "env LANG=C.UTF-8 $RUN_ENV ./$name.sh $(printf '%q ' "$@")"
}

settings_kept() {
  cmp -s "$1.before" "$1.after" || fail "$1: stty -g was '$(cat "$1.before")', is '$(cat "$1.after")'"
}

# --- the show ---
start show "$GLIMMERHOLD"
wait_for 10 screen_has "Hit Something" || fail "no prompt"
tmux_ capture-pane -e -p -t run | grep -q '38;2;' || fail "no 24-bit colour in the picture"
[ "$(tmux_ display -p -t run '#{alternate_on}')" = 1 ] || fail "not on the alternate screen"
tmux_ send-keys -t run Space
wait_for 5 eval '! screen_has "Hit Something"' || fail "the key did not get past the prompt"
# tmux 3.3 passes no sixel or kitty images on: the animation stays half blocks.
wait_for 10 screen_has "▀" || fail "the animation shows no half blocks"
tmux_ send-keys -t run x  # ends the animation
wait_for 25 finished show || fail "the show did not end"
[ "$(cat show.status)" = 0 ] || fail "exit status $(cat show.status)"
settings_kept show
[ "$(tmux_ display -p -t run '#{alternate_on}')" = 0 ] || fail "left on the alternate screen"
screen_has "Coding by      : Tavilorn" || screen_has "Had troubles with" || fail "no credits left"
echo "show: ended with status 0, the last screen left on the terminal:"
tmux_ capture-pane -p -t run | sed '/^$/d'

# --- stopped and continued during the animation: Ctrl+Z, SIGTTIN, SIGTTOU, and once put in the
# background ---
# /proc/PID/stat: field 3 is the state, 14 and 15 the user and system CPU time in ticks.
proc_state() { awk '{print $3}' "/proc/$1/stat" 2>/dev/null; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
pane_settings() { stty -g <"$(tmux_ display -p -t run '#{pane_tty}')"; }
alternate_on() { [ "$(tmux_ display -p -t run '#{alternate_on}')" = 1 ]; }
stops() { [ -f jobs/stops ] && wc -l <jobs/stops || echo 0; }
stopped_times() { [ "$(stops)" -ge "$1" ] && [ "$(proc_state "$pid")" = T ]; }
running_raw() {
  local s; s=$(proc_state "$pid")
  [ -n "$s" ] && [ "$s" != T ] && alternate_on && [ "$(pane_settings)" != "$(cat stop.before)" ] &&
    tmux_ capture-pane -e -p -t run | grep -q "38;2;"
}
# Stopped for the n-th time: the terminal as it was before the show, and no CPU used.
check_stopped() {
  local n=$1 how=$2
  wait_for 5 stopped_times "$n" || fail "$how: not stopped (state $(proc_state "$pid"), $(stops) stops)"
  [ "$(pane_settings)" = "$(cat stop.before)" ] || fail "$how: stopped with stty -g '$(pane_settings)'"
  alternate_on && fail "$how: stopped on the alternate screen"
  local before; before=$(cpu_ticks "$pid")
  sleep 1
  [ "$(proc_state "$pid")" = T ] || fail "$how: did not stay stopped (state $(proc_state "$pid"))"
  [ "$(cpu_ticks "$pid")" = "$before" ] || fail "$how: CPU time grew from $before to $(cpu_ticks "$pid") ticks while stopped"
}
mkdir -p jobs
start stop "$JOB_SHELL" "$WORK/jobs" "$GLIMMERHOLD"
wait_for 10 screen_has "Hit Something" || fail "no prompt for the stops"
tmux_ send-keys -t run Space
wait_for 5 eval '! screen_has "Hit Something"' || fail "stop: the key did not get past the prompt"
pid=$(cat jobs/job.pid)
n=0
for how in Ctrl+Z SIGTTIN SIGTTOU background; do
  sleep 1
  case $how in
    Ctrl+Z) tmux_ send-keys -t run C-z ;;
    background) kill -TSTP "$pid" ;;
    *) kill -"${how#SIG}" "$pid" ;;
  esac
  n=$((n + 1))
  check_stopped $n "$how"
  if [ $how = background ]; then
    # Continued without the terminal, it stops again (as a background job that wants it does).
    echo bg >jobs/control
    n=$((n + 1))
    check_stopped $n "continued in the background"
  fi
  echo fg >jobs/control
  wait_for 5 running_raw || fail "$how: not running raw and repainted on the alternate screen after the continue"
done
grep -q "stopped TSTP" jobs/stops || fail "Ctrl+Z did not stop the show with SIGTSTP: $(cat jobs/stops)"
tmux_ send-keys -t run x
wait_for 25 finished stop || fail "the show did not end after the stops"
[ "$(cat jobs/job.status)" = 0 ] || fail "stop: exit status $(cat jobs/job.status)"
settings_kept stop
echo "stop: Ctrl+Z, SIGTTIN, SIGTTOU, a continue in the background: the terminal given back, no CPU used while stopped, raw and repainted after each continue"

# --- fewer colours: what TERM and COLORTERM say the terminal has ---
colours_at_prompt() {
  RUN_ENV="GLIMMERHOLD_FRONTEND=terminal $1" start "$2" "$GLIMMERHOLD"
  wait_for 10 screen_has "Hit Something" || fail "$2: no prompt"
  tmux_ capture-pane -e -p -t run >"$2.screen"
  tmux_ send-keys -t run C-c
  wait_for 5 finished "$2" || fail "$2: Ctrl+C did not end the program"
  settings_kept "$2"
}
colours_at_prompt "TERM=xterm-256color COLORTERM=" cube
grep -q '38;5;' cube.screen || fail "TERM=xterm-256color: no colours of the 256-colour cube"
grep -q '38;2;' cube.screen && fail "TERM=xterm-256color: 24-bit colours sent"
colours_at_prompt "TERM=linux COLORTERM=" console
grep -qE '38;[25];' console.screen && fail "TERM=linux: more than the 16 console colours sent"
grep -qE $'\e\\[([0-9;]*;)?(3[0-7]|9[0-7])[;m]' console.screen || fail "TERM=linux: no console colours"
echo "colours: 256-colour cube for xterm-256color, the 16 console colours for linux"

# TERM=dumb: the plain run, with the console text on standard output and no alternate screen.
RUN_ENV="TERM=dumb" start dumb "$GLIMMERHOLD"
wait_for 10 screen_has "Hit Something" || fail "dumb: no prompt"
[ "$(tmux_ display -p -t run '#{alternate_on}')" = 0 ] || fail "dumb: on the alternate screen"
tmux_ capture-pane -e -p -t run | grep -q $'\e\\[[0-9;]*m' && fail "dumb: colours sent"
# (a job started with & in a script ignores SIGINT, so Ctrl+C cannot be the test here)
kill -TERM "$(cat dumb.pid)"
wait_for 5 finished dumb || fail "dumb: SIGTERM did not end the plain run"
echo "dumb: the plain run"

# --- a resize, then Ctrl+C at the prompt ---
start break "$GLIMMERHOLD"
wait_for 10 screen_has "Hit Something" || fail "no prompt for the break"
screen_has "^          Hit Something" || fail "the text screen is not centred in 100 columns"
tmux_ resize-window -t run -x 120 -y 40
wait_for 5 screen_has "^                    Hit Something" || fail "the picture did not follow the resize"
tmux_ send-keys -t run C-c
wait_for 5 finished break || fail "Ctrl+C did not end the program"
[ "$(cat break.status)" = 130 ] || fail "break: exit status $(cat break.status)"
settings_kept break
screen_has "Hit Something... ^C" || fail "break: no ^C on the last screen"
echo "break: the picture followed a resize; Ctrl+C: status 130, terminal settings kept"

# --- SIGTERM ---
start term "$GLIMMERHOLD"
wait_for 10 screen_has "Hit Something" || fail "no prompt for SIGTERM"
kill -TERM "$(cat term.pid)"
wait_for 5 finished term || fail "SIGTERM did not end the program"
[ "$(cat term.status)" = 143 ] || fail "term: exit status $(cat term.status)"
settings_kept term
[ "$(tmux_ display -p -t run '#{alternate_on}')" = 0 ] || fail "term: left on the alternate screen"
echo "term: killed by SIGTERM, terminal settings kept"

# --- a crash ---
start crash "$GLIMMERHOLD"
wait_for 10 screen_has "Hit Something" || fail "no prompt for the crash"
kill -SEGV "$(cat crash.pid)"
wait_for 10 finished crash || fail "SIGSEGV did not end the program"
# 139 from the default action; a sanitizer build reports the fault and exits with its own status.
[ "$(cat crash.status)" != 0 ] || fail "crash: exit status 0"
settings_kept crash
[ "$(tmux_ display -p -t run '#{alternate_on}')" = 0 ] || fail "crash: left on the alternate screen"
echo "crash: status $(cat crash.status), terminal settings kept"

# --- flictool play ---
if [ -n "$FLIC" ]; then
  start play "$FLICTOOL" play "$FLIC"
  wait_for 10 screen_has "▀" || fail "flictool play shows no half blocks"
  tmux_ send-keys -t run q
  wait_for 5 finished play || fail "a key did not end flictool play"
  [ "$(cat play.status)" = 0 ] || fail "play: exit status $(cat play.status)"
  settings_kept play
  echo "play: half blocks, a key ended it"
fi
echo PASS

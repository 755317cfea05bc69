# Sourced by the tests that need an X display: start_own_display starts an Xvfb of their own and
# exports DISPLAY once the server answers. It needs script_support.sh (fail, wait_for, pids) first.
# The display number written by -displayfd is not yet a promise: with other servers starting and
# ending beside it on a busy machine, a new one has been seen to lose its display at once, so the
# server must answer a client before the test goes on, and a server that does not is replaced.
start_own_display() {
  local attempt pid
  for attempt in 1 2 3; do
    rm -f display.txt
    Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>display.txt 2>>xvfb.log &
    pid=$!
    pids+=("$pid")
    if wait_for 20 test -s display.txt; then
      export DISPLAY=":$(tr -d '\n' <display.txt)"
      wait_for 10 xdpyinfo >/dev/null 2>&1 && return 0
    fi
    echo "Xvfb (try $attempt) did not answer on ${DISPLAY:-no display}" >&2
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  fail "no Xvfb display answered (xvfb.log: $(tail -n 3 xvfb.log | tr '\n' ' '))"
}

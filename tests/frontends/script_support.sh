# Sourced by the front-end test scripts for what each of them needs around its checks:
#   fail MESSAGE...       prints "FAIL: MESSAGE" (after "$FAIL_CONTEXT: " when that is set), then
#                         whatever the script's on_failure function adds, when it has one, and
#                         exits with status 1.
#   wait_for LIMIT CMD... runs CMD every tenth of a second until it succeeds; status 1 when LIMIT
#                         seconds go by first.
#   pids                  the processes the script started in the background: at the exit they
#                         are ended and waited for, then the script's on_exit runs, when it has one.
#   case_row TABLE CASE   the row of TABLE (fields apart by |) whose first field is CASE; nothing
#                         when there is none.
FAIL_CONTEXT=
pids=()

fail() {
  echo "FAIL: ${FAIL_CONTEXT:+$FAIL_CONTEXT: }$*"
  if declare -F on_failure >/dev/null; then on_failure; fi
  exit 1
}

wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.1
  done
}

end_started() {
  if [ ${#pids[@]} -gt 0 ]; then
    kill "${pids[@]}" 2>/dev/null
    wait "${pids[@]}" 2>/dev/null
  fi
  if declare -F on_exit >/dev/null; then on_exit; fi
}
trap end_started EXIT

case_row() {
  printf '%s\n' "$1" | awk -F'|' -v c="$2" '{ n = $1; gsub(/ /, "", n) } n == c { print; exit }'
}

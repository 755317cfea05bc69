#!/usr/bin/env bash
# A long run of `flictool play` looping the built-in animation in the terminal front-end under
# tmux, with its resident memory and CPU sampled once a minute: memory must not grow and CPU
# must stay at its benchmark figure. A measurement, not a test: it takes MINUTES minutes.
#   bench/soak.sh BUILD_DIR [MINUTES] [FLIC]
set -euo pipefail
build=$(realpath "$1")
minutes=${2:-30}
flic=${3:-$(sed -n 's/^GLIMMER_INTRO_FLI:INTERNAL=//p' "$build/CMakeCache.txt")}
[ -f "$flic" ] || { echo "soak.sh: $flic: no such flic (build the animation first)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "soak.sh: tmux is not installed" >&2; exit 1; }

socket=glimmer-soak-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT
tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 40 \
  "GLIMMERHOLD_FRONTEND=terminal exec '$build/flictool' play '$flic'"
sleep 2
pid=$(tmux -L "$socket" list-panes -F '#{pane_pid}')
[ -d "/proc/$pid" ] || { echo "soak.sh: flictool play did not start" >&2; exit 1; }

hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }

echo "| minute | RSS (KiB) | CPU over the minute |"
echo "|---:|---:|---:|"
last=$(cpu_ticks)
for ((m = 1; m <= minutes; m++)); do
  sleep 60
  [ -d "/proc/$pid" ] || { echo "soak.sh: flictool play ended after $m minutes" >&2; exit 1; }
  now=$(cpu_ticks)
  awk -v m="$m" -v rss="$(rss_kib)" -v d=$((now - last)) -v hz="$hz" \
    'BEGIN {printf "| %d | %d | %.2f %% |\n", m, rss, 100 * d / hz / 60}'
  last=$now
done
tmux -L "$socket" send-keys q
for ((i = 0; i < 50 && ${#pid} > 0; i++)); do
  [ -d "/proc/$pid" ] || break
  sleep 0.2
done
if [ -d "/proc/$pid" ]; then
  echo "soak.sh: flictool play did not end on a key" >&2
  exit 1
fi
echo "soak.sh: $minutes minutes, ended on a key"

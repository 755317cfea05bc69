#!/usr/bin/env bash
# A long run of `flictool play` looping the built-in animation in the terminal front-end under
# tmux, with its resident memory and CPU sampled once a minute: memory must not grow and CPU
# must stay at its benchmark figure. A measurement, not a test: it takes MINUTES minutes.
#   bench/soak.sh BUILD_DIR [MINUTES] [FLIC]
set -euo pipefail
if [ $# -lt 1 ] || [ ! -x "$1/flictool" ]; then
  echo "usage: soak.sh BUILD_DIR [MINUTES] [FLIC] (BUILD_DIR holding a built flictool)" >&2
  exit 2
fi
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
pid=$(tmux -L "$socket" list-panes -F '#{pane_pid}' 2>/dev/null || true)
if [ -z "$pid" ] || ! grep -q flictool "/proc/$pid/cmdline" 2>/dev/null; then
  echo "soak.sh: flictool play did not start (or ended at once)" >&2
  exit 1
fi

hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
now_s() { awk '{print $1}' /proc/uptime; }

# Each sample at its own minute from the start, so a slow sample does not push the later ones
# back, and the CPU share over the time that really passed.
echo "| minute | RSS (KiB) | CPU over the minute |"
echo "|---:|---:|---:|"
start=$(now_s)
start_ticks=$(cpu_ticks)
last_ticks=$start_ticks
last_time=$start
first_rss=$(rss_kib)
max_rss=$first_rss
for ((m = 1; m <= minutes; m++)); do
  wait_s=$(awk -v s="$start" -v m="$m" -v n="$(now_s)" 'BEGIN {w = s + 60 * m - n; print (w > 0 ? w : 0)}')
  sleep "$wait_s"
  [ -d "/proc/$pid" ] || { echo "soak.sh: flictool play ended after $((m - 1)) minutes" >&2; exit 1; }
  ticks=$(cpu_ticks)
  time=$(now_s)
  rss=$(rss_kib)
  ((rss > max_rss)) && max_rss=$rss
  awk -v m="$m" -v rss="$rss" -v d=$((ticks - last_ticks)) -v hz="$hz" -v t="$time" -v l="$last_time" \
    'BEGIN {printf "| %d | %d | %.2f %% |\n", m, rss, 100 * d / hz / (t - l)}'
  last_ticks=$ticks
  last_time=$time
done
awk -v a="$first_rss" -v b="$rss" -v x="$max_rss" -v d=$(($(cpu_ticks) - start_ticks)) -v hz="$hz" \
  -v s="$start" -v t="$(now_s)" -v m="$minutes" \
  'BEGIN {printf "soak.sh: RSS %d KiB at the start, %d KiB at the end, at most %d KiB; " \
          "%.1f s of CPU in all, %.2f %% over the %d minutes\n", a, b, x, d / hz, 100 * d / hz / (t - s), m}'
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

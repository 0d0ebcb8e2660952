#!/usr/bin/env bash
# The running application's own cost while it captures: starts the real binary under Xvfb
# with openbox, switches between two windows now and then for DURATION seconds (default 60),
# and prints the CPU seconds the app used and its peak resident memory.
# Usage: bench/app_capture.sh [marrowby binary] [titled-window binary]
# Goal: at most 0.1 % of one core and 60 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
app=${1:-build-tests/marrowby}
window=${2:-build-tests/tests/marrowby_e2e_window}
duration=${DURATION:-60}
[ -x "$app" ] && [ -x "$window" ] || {
    echo "build first: cmake --build build-tests --target marrowby marrowby_e2e_window"
    exit 1
}

work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$work"' EXIT
display=:$((500 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
sleep 1
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
export BREVANTILE_STORE_DIRECTORY=$work/store XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

"$window" Alphanotes "Quarterly report draft" >/dev/null 2>&1 &
pids+=($!)
alpha=$!
"$window" Betaterm "Build log for release" >/dev/null 2>&1 &
pids+=($!)
beta=$!
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
xdotool search --sync --onlyvisible --pid "$app_pid" >/dev/null
alpha_window=$(xdotool search --sync --onlyvisible --pid "$alpha" | head -1)
beta_window=$(xdotool search --sync --onlyvisible --pid "$beta" | head -1)

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
# Start-up is not the steady state: measure from here on.
sleep 3
start_ticks=$(cpu_ticks)
start=$(date +%s.%N)
end=$(echo "$start + $duration" | bc)
turn=0
while [ "$(echo "$(date +%s.%N) < $end" | bc)" -eq 1 ]; do
    if [ $((turn % 2)) -eq 0 ]; then target=$alpha_window; else target=$beta_window; fi
    xdotool windowactivate "$target" 2>/dev/null || true
    turn=$((turn + 1))
    sleep 10
done
elapsed=$(echo "$(date +%s.%N) - $start" | bc)
used_ticks=$(( $(cpu_ticks) - start_ticks ))
peak_kb=$(awk '/VmHWM/ {print $2}' "/proc/$app_pid/status")
kill -TERM "$app_pid"
wait "$app_pid" || true

cpu=$(echo "scale=3; $used_ticks / $ticks" | bc)
share=$(echo "scale=4; 100 * $used_ticks / $ticks / $elapsed" | bc)
echo "window switches: $turn over ${elapsed%.*} s"
echo "CPU seconds: $cpu ($share % of one core)"
echo "peak RSS: $(echo "scale=1; $peak_kb / 1024" | bc) MB"

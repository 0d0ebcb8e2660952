#!/usr/bin/env bash
# The application's peak memory with a year of history: seeds a store with a dense year
# (about half a million segments, the older days reviewed and most of them ready to bill),
# starts the real binary under Xvfb with openbox and walks it through its screens with
# xdotool: Records, the export preview of last month, Records on "This Year", and 20 days of
# the review. After each step it prints the process's peak resident memory against the goal:
# the kernel's VmHWM, and the highest VmRSS seen by sampling it every few milliseconds. The
# kernel keeps resident counts per CPU and folds them in lazily, so VmHWM can read a megabyte or
# two below the real peak of a short burst; the goal is judged on the higher of the two.
# Usage: bench/app_memory.sh [marrowby binary] [marrowby-seed-store binary]
# SEEDED_STORE names a store folder seeded as below to use (a copy of it) instead of seeding. Seed
# it in the zone and language the run uses, or the app reads another year's workload:
#   TZ=Europe/Berlin LANG=en_US.UTF-8 marrowby-seed-store --days 365 --history --segment-seconds 14 DIR
# Goal: at most 60 MB after every step.
set -u
here=$(cd "$(dirname "$0")" && pwd)
app=$(realpath "${1:-build-tests/marrowby}")
seed=$(realpath "${2:-build-tests/marrowby-seed-store}")
goal_mb=60
source "$here/../tests/e2e/e2e_lib.sh"
e2e_require Xvfb openbox xdotool xprop dbus-run-session timeout
if [ ! -x "$app" ] || [ ! -x "$seed" ]; then
    echo "build first: cmake --build <build folder> --target marrowby marrowby-seed-store"
    exit 1
fi
if [ -z "${MARROWBY_BENCH_INNER:-}" ]; then
    # A private session bus: the single-instance hand-over must not reach anyone's own copy.
    MARROWBY_BENCH_INNER=1 exec dbus-run-session -- "$0" "$app" "$seed"
fi

work=$(mktemp -d)
trap e2e_cleanup EXIT
e2e_fixed_locale

if [ -n "${SEEDED_STORE:-}" ]; then
    # A store seeded as below, kept from an earlier run (the seeding takes a minute or two).
    cp -r "$SEEDED_STORE" "$work/store" || e2e_fail "$SEEDED_STORE could not be copied"
else
    e2e_note "seeding a year of history"
    "$seed" --days 365 --history --segment-seconds 14 "$work/store" >"$work/seed.log" 2>&1 ||
        { cat "$work/seed.log"; e2e_fail "marrowby-seed-store could not seed the store"; }
    sed 's/^/  /' "$work/seed.log"
fi

e2e_start_display
e2e_private_environment "$here/.."
# A year of history belongs to a user who finished Setup long ago: its window is not part of
# what they see. SETUP_PENDING=1 measures a first launch instead, with the Setup window open.
if [ -z "${SETUP_PENDING:-}" ]; then
    mkdir -p "$XDG_CONFIG_HOME/Marrowby"
    echo '{"brevantile.onboarding.completed": true}' >"$XDG_CONFIG_HOME/Marrowby/preferences.json"
fi
export BREVANTILE_STORE_DIRECTORY=$work/store
unset QT_LOGGING_RULES

"$app" >"$work/app.log" 2>&1 &
app_pid=$!
e2e_pids+=("$app_pid")
e2e_logs+=("$work/app.log")

windows_named() {
    e2e_xdo search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null
}
has_window_named() { [ -n "$(windows_named "$1")" ]; }
no_window_named() { [ -z "$(windows_named "$1")" ]; }

key() {
    e2e_xdo key --clearmodifiers --delay 60 "$@" || e2e_fail "xdotool could not send $*"
}

# Clicks at a point of the main window, given in its own coordinates.
click_at() {
    e2e_xdo mousemove --window "$main_window" "$1" "$2" click 1 ||
        e2e_fail "xdotool could not click at $1,$2"
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat" 2>/dev/null; }

# Waits until the app has used no CPU for a second: whatever the step started has finished.
await_quiet() {
    local step=$1 deadline=$((SECONDS + 120)) before after
    sleep 0.5
    before=$(cpu_ticks)
    while :; do
        kill -0 "$app_pid" 2>/dev/null || e2e_fail "the application ended during: $step"
        sleep 1
        after=$(cpu_ticks)
        [ "$after" = "$before" ] && return 0
        [ "$SECONDS" -ge "$deadline" ] && e2e_fail "$step: the application stayed busy (waited 120 s)"
        before=$after
    done
}

# The highest VmRSS of the app so far, in kB, kept in $work/sampled-peak: read every 5 ms with
# shell builtins alone (a timed read of a pipe that never delivers stands in for sleep), so the
# sampler itself forks nothing while the app works.
sample_rss() {
    local peak=0 key kb rest tick
    exec {tick}<> <(:)
    while kill -0 "$app_pid" 2>/dev/null; do
        kb=0
        while read -r key kb rest; do
            [ "$key" = "VmRSS:" ] && break
        done <"/proc/$app_pid/status" 2>/dev/null
        if [ "${kb:-0}" -gt "$peak" ] 2>/dev/null; then
            peak=$kb
            echo "$peak" >"$work/sampled-peak"
        fi
        read -r -t 0.005 -u "$tick" || true
    done
}
sample_rss &
e2e_pids+=("$!")

mb() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }
printf '%-40s %10s %10s %10s  %s\n' "after" "VmHWM" "sampled" "VmRSS" "goal ${goal_mb} MB"
worst_kb=0
report() {
    local hwm rss sampled peak met
    hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$app_pid/status")
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$app_pid/status")
    sampled=$(cat "$work/sampled-peak" 2>/dev/null || echo 0)
    peak=$((hwm > sampled ? hwm : sampled))
    [ "$peak" -gt "$worst_kb" ] && worst_kb=$peak
    if [ "$peak" -le $((goal_mb * 1024)) ]; then met=met; else met="not met"; fi
    printf '%-40s %7.1f MB %7.1f MB %7.1f MB  %s\n' "$1" "$(mb "$hwm")" "$(mb "$sampled")" \
        "$(mb "$rss")" "$met"
    e2e_screenshot "$(echo "$1" | tr -c 'a-zA-Z0-9\n' '-')"
}

e2e_wait 60 "the main window did not appear" has_window_named '^Marrowby$'
main_window=$(windows_named '^Marrowby$' | head -n 1)
# A known size and place, so the toolbar's controls are where the clicks below expect them.
e2e_xdo windowsize "$main_window" 1200 760
e2e_xdo windowmove "$main_window" 0 0
e2e_activate "$main_window" "the main window did not become active"
await_quiet "start-up"
report "start-up (the review of today)"

# Records opens on this month.
key ctrl+2
await_quiet "Records"
report "Records, This Month"

# Where the Period picker and the Export button are, in the window's own coordinates (the
# hidden-tray notice is a line of the review screen alone, so nothing moves Records' toolbar).
period_x=${PERIOD_X:-648} export_x=${EXPORT_X:-889} toolbar_y=${TOOLBAR_Y:-43}

e2e_activate "$main_window" "the main window did not become active"
click_at "$period_x" "$toolbar_y"
sleep 0.5
key Down Return
await_quiet "Records on Last Month"
click_at "$export_x" "$toolbar_y"
e2e_wait 30 "the export sheet did not open" has_window_named '^Export$'
await_quiet "the export preview of last month"
report "export preview of Last Month"
key Escape
e2e_wait 30 "the export sheet did not close" no_window_named '^Export$'

e2e_activate "$main_window" "the main window did not become active"
click_at "$period_x" "$toolbar_y"
sleep 0.5
key Down Return
await_quiet "Records on This Year"
report "Records, This Year"

key ctrl+1
await_quiet "the review"
for day in $(seq 1 20); do
    key ctrl+bracketleft
    await_quiet "review day $day"
done
report "20 review days back"

peak=$(mb "$worst_kb")
if [ "$worst_kb" -le $((goal_mb * 1024)) ]; then met=met; else met="not met"; fi
printf 'peak RSS %s MB, goal at most %d MB: %s\n' "$peak" "$goal_mb" "$met"

#!/usr/bin/env bash
# The running application's own cost while it captures. Starts the real binary under Xvfb with
# openbox on a seeded store (a few weeks of history and a day of work today), with two stand-in
# applications, and, once the launch is over, measures four phases of PHASE seconds each
# (default 120):
#   window open on today's review: idle, then a window switch every 5 s;
#   main window closed to the tray: idle, then a window switch every 5 s.
# Idle phases give no input at all; a switch comes with a key press (Shift), as a user's does.
# For each phase it prints, against its goal:
#   - CPU: the process's CPU time (utime + stime from /proc/<pid>/stat) over the phase, as a
#     share of one core; process time, not wall time, so other load on the machine skews it
#     little (it still moves with cache and frequency effects: repeat with ROUNDS). The kernel
#     reports it in clock ticks (10 ms, 0.017 % of a 60 s phase), so the scheduler's own runtime
#     of the threads alive at both ends (/proc/<pid>/task/*/schedstat, in ns) is printed beside
#     it; a thread that ends within the phase takes its share out of that second figure;
#   - wakeups per second of the main thread: the bench reads its voluntary context switches
#     (/proc/<pid>/task/<pid>/status) every 0.1 s and counts the tenths in which it ran, so a
#     timer tick with its X round trip and store hops counts once (preemptions under load are
#     not counted). The goal is one per tick of the polls capture needs (the idle poll every
#     15 s; the review refresh every 20 s while the review is shown; no browser is in front
#     here) plus at most one every 10 s beyond them. The raw voluntary switches per second of
#     the main thread and of all threads are printed too;
#   - WAL bytes per closed segment, from the frame count in the store's WAL index (-shm);
#   - the floor: the scheduler's runtime over the phase of an empty Qt application (no window)
#     on the same display, which wakes for the same root window changes as every Qt
#     application does; what the machine charges any Qt process for a switch;
#   - while switching: the CPU of all threads per switch (scheduler) against the goal of 1 ms,
#     with the floor's beside it; how much of it the app's wakeups come to at the floor's cost
#     per wakeup (the machine's price for waking a thread); and each thread's CPU and
#     voluntary context switches per switch;
# and the peak resident memory at the end.
# Usage: bench/app_capture.sh [marrowby] [titled-window program] [seed-store program]
# Environment: PHASE (seconds per phase, default 120), ROUNDS (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."
app=$(realpath "${1:-build-tests/marrowby}")
window=$(realpath "${2:-build-tests/tests/marrowby_e2e_window}")
seed=$(realpath "${3:-build-tests/marrowby-seed-store}")
phase=${PHASE:-120}
rounds=${ROUNDS:-1}
switch_every=5
[ -x "$app" ] && [ -x "$window" ] && [ -x "$seed" ] || {
    echo "build first: cmake --build build-tests --target marrowby marrowby_e2e_window" \
        "marrowby-seed-store"
    exit 1
}
for tool in Xvfb openbox xdotool xprop dbus-run-session od sqlite3; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
if [ -z "${MARROWBY_BENCH_INNER:-}" ]; then
    # A private session bus, so the single-instance hand-over never reaches another copy.
    MARROWBY_BENCH_INNER=1 exec dbus-run-session -- "$0" "$app" "$window" "$seed"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -qE '^[0-9]+$' "$work/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

export TZ=${TZ:-Europe/Berlin} LANG=en_US.UTF-8 QT_QPA_PLATFORM=xcb
unset LC_ALL LANGUAGE QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP QT_LOGGING_RULES
export BREVANTILE_STORE_DIRECTORY=$work/store XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$work/config/Marrowby" "$work/data/applications"
cp data/dev.tamberwick.marrowby.desktop "$work/data/applications/"
echo '{ "brevantile.onboarding.completed": true }' >"$work/config/Marrowby/preferences.json"
"$seed" --days 21 --end "$(date +%F)" "$work/store" >"$work/seed.log" 2>&1 ||
    { cat "$work/seed.log"; exit 1; }
store=$work/store/Marrowby.store

"$window" Alphanotes "Quarterly report draft" >/dev/null 2>&1 &
pids+=($!)
alpha=$!
"$window" Betaterm "Build log for release" >/dev/null 2>&1 &
pids+=($!)
beta=$!
"$window" --no-window >/dev/null 2>&1 &
pids+=($!)
floor_pid=$!
"$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
main_window=$(xdotool search --sync --onlyvisible --pid "$app_pid" --name '^Marrowby$' | head -1)
alpha_window=$(xdotool search --sync --onlyvisible --pid "$alpha" | head -1)
beta_window=$(xdotool search --sync --onlyvisible --pid "$beta" | head -1)
xdotool windowactivate "$alpha_window" 2>/dev/null || true

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
# "tid runtime-ns voluntary-switches name" of every live thread of process $1 (default: the app).
thread_runtimes() {
    local task name switches
    for task in /proc/"${1:-$app_pid}"/task/*; do
        name=$(tr ' ' '_' <"$task/comm" 2>/dev/null)
        switches=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null)
        printf '%s %s %s %s\n' "${task##*/}" "$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null)" \
            "${switches:-0}" "$name"
    done
}
# ns run over the phase by the threads alive at both ends: runtimes files before and after.
scheduled_between() {
    awk 'NR == FNR {start[$1] = $2; next}
         ($1 in start) && $2 != "" {sum += $2 - start[$1]} END {print sum + 0}' "$1" "$2"
}
# Voluntary context switches over the phase of the threads alive at both ends.
woken_between() {
    awk 'NR == FNR {start[$1] = $3; next}
         ($1 in start) {sum += $3 - start[$1]} END {print sum + 0}' "$1" "$2"
}
switches_of() { awk '/^voluntary_ctxt_switches/ {n += $2} END {print n + 0}' "$@" 2>/dev/null; }
main_switches() { switches_of "/proc/$app_pid/task/$app_pid/status"; }
all_switches() { switches_of /proc/"$app_pid"/task/*/status; }
# The WAL index header (native byte order): page size at byte 14, frames in the WAL at 16.
wal_frames() { od -An -t u4 -j 16 -N 4 "$store-shm" 2>/dev/null | tr -d ' ' || echo 0; }
wal_page_size() { od -An -t u2 -j 14 -N 2 "$store-shm" 2>/dev/null | tr -d ' ' || echo 0; }
segments() {
    sqlite3 -readonly -cmd '.timeout 5000' "$store" 'SELECT count(*) FROM ActivitySegmentEntity'
}
# Writes one line to $1 for every tenth of a second in which the main thread woke, until killed.
# Bash built-ins only, so the sampler itself forks nothing while it runs.
sample_wakeups() {
    local out=$1 key value last=-1 now tick
    # A FIFO opened for reading and writing never delivers: a read on it just waits.
    rm -f "$work/tick"
    mkfifo "$work/tick"
    exec {tick}<>"$work/tick"
    while :; do
        now=0
        while read -r key value; do
            [ "$key" = "voluntary_ctxt_switches:" ] && now=$value
        done <"/proc/$app_pid/task/$app_pid/status"
        [ "$last" -ge 0 ] && [ "$now" -gt "$last" ] && echo >>"$out"
        last=$now
        read -r -t 0.1 -u "$tick" || true
    done
}

calc() { awk "BEGIN {printf \"%.${2}f\", $1}"; } # expression, decimals
verdict() { # value goal
    if awk "BEGIN {exit !($1 <= $2)}"; then echo "met"; else echo "NOT MET"; fi
}

# measure <label> <switching: 0|1> <review shown: 0|1>
measure() {
    local label=$1 switching=$2 shown=$3
    if ! kill -0 "$app_pid" 2>/dev/null; then
        echo "the application ended before: $label"
        tail -n 20 "$work/app.log"
        exit 1
    fi
    local cpu0 main0 all0 frames0 segments0 start end turn=0
    segments0=$(segments)
    frames0=$(wal_frames)
    cpu0=$(cpu_ticks)
    thread_runtimes >"$work/runtimes0"
    thread_runtimes "$floor_pid" >"$work/floor0"
    main0=$(main_switches)
    all0=$(all_switches)
    : >"$work/wakeups"
    sample_wakeups "$work/wakeups" &
    local sampler=$!
    start=$(date +%s.%N)
    end=$(calc "$start + $phase" 3)
    while awk "BEGIN {exit !($(date +%s.%N) < $end)}"; do
        if [ "$switching" -eq 1 ]; then
            if [ $((turn % 2)) -eq 0 ]; then target=$beta_window; else target=$alpha_window; fi
            xdotool windowactivate "$target" 2>/dev/null || true
            # A user who switches windows is at the keyboard: without input the server's idle
            # time passes the app's 300 s idle threshold, and the phase would measure switches
            # in a session the app has seen go idle. Shift alone types nothing into the stand-in.
            xdotool key shift 2>/dev/null || true
            turn=$((turn + 1))
        fi
        sleep "$switch_every"
    done
    local elapsed cpu main all frames closed share wake_main wake_all allowed wal_per_segment
    elapsed=$(calc "$(date +%s.%N) - $start" 3)
    kill "$sampler"
    wait "$sampler" 2>/dev/null || true
    local woke
    woke=$(wc -l <"$work/wakeups")
    cpu=$(($(cpu_ticks) - cpu0))
    thread_runtimes >"$work/runtimes1"
    thread_runtimes "$floor_pid" >"$work/floor1"
    local scheduled floor_scheduled # ns run by the threads alive at both ends
    scheduled=$(scheduled_between "$work/runtimes0" "$work/runtimes1")
    floor_scheduled=$(scheduled_between "$work/floor0" "$work/floor1")
    main=$(($(main_switches) - main0))
    all=$(($(all_switches) - all0))
    frames=$(($(wal_frames) - frames0))
    closed=$(($(segments) - segments0))
    share=$(calc "100 * $cpu / $ticks_per_second / $elapsed" 4)
    wake_main=$(calc "$woke / $elapsed" 3)
    local switch_main
    switch_main=$(calc "$main / $elapsed" 3)
    wake_all=$(calc "$all / $elapsed" 3)
    # One wakeup per idle poll (15 s) and, while the review is shown, per refresh (20 s), plus
    # one every 10 s beyond them.
    allowed=$(calc "1/15 + $shown/20 + 1/10" 3)
    local cpu_goal=0.03
    [ "$switching" -eq 1 ] && cpu_goal=0.1
    printf '%s (%s s, %d switches)\n' "$label" "${elapsed%.*}" "$turn"
    printf '  CPU            %7s %% of one core   goal <= %s %%   %s\n' "$share" "$cpu_goal" \
        "$(verdict "$share" "$cpu_goal")"
    printf '  CPU (scheduler) %6s %% of one core, threads alive throughout\n' \
        "$(calc "100 * $scheduled / 1e9 / $elapsed" 4)"
    printf '  floor           %6s %% of one core: an empty Qt application on the same display\n' \
        "$(calc "100 * $floor_scheduled / 1e9 / $elapsed" 4)"
    if [ "$switching" -eq 1 ] && [ "$turn" -gt 0 ]; then
        # What one switch costs, all of the app's threads together (the scheduler's runtime, so
        # ticks do not round it), against the goal of 1 ms; beside it the floor's own.
        local per_switch floor_per_switch
        per_switch=$(calc "$scheduled / 1e6 / $turn" 2)
        floor_per_switch=$(calc "$floor_scheduled / 1e6 / $turn" 2)
        printf '  per switch     %7s ms of CPU         goal <= 1 ms    %s   (floor %s ms)\n' \
            "$per_switch" "$(verdict "$per_switch" 1)" "$floor_per_switch"
        # The machine's cost per wakeup: the floor does nothing but wake for the switch, so its
        # runtime over its voluntary switches is what the machine charges a thread to wake. The
        # app's wakeups at that price are the part of its figure no work of its own explains.
        local floor_wakeups app_wakeups
        floor_wakeups=$(woken_between "$work/floor0" "$work/floor1")
        app_wakeups=$(woken_between "$work/runtimes0" "$work/runtimes1")
        if [ "$floor_wakeups" -gt 0 ]; then
            local per_wakeup
            per_wakeup=$(calc "$floor_scheduled / 1e3 / $floor_wakeups" 1)
            printf '    of it wakeups %6s ms: %s per switch at the floor'"'"'s %s µs each\n' \
                "$(calc "$app_wakeups * $per_wakeup / 1e3 / $turn" 2)" \
                "$(calc "$app_wakeups / $turn" 1)" "$per_wakeup"
        fi
    fi
    if [ "$switching" -eq 0 ]; then
        printf '  wakeups        %7s /s               goal <= %s /s  %s\n' "$wake_main" \
            "$allowed" "$(verdict "$wake_main" "$allowed")"
    else
        printf '  wakeups        %7s /s\n' "$wake_main"
    fi
    # A thread that ends (a pool thread let go after its idle time) takes its count with it.
    [ "$all" -lt 0 ] && wake_all="n/a (a thread ended)"
    printf '  switches       %7s /s main thread, %s /s all threads\n' "$switch_main" "$wake_all"
    if [ "$switching" -eq 1 ] && [ "$turn" -gt 0 ]; then
        # Per thread, per switch: what each thread of the app costs a window switch.
        awk -v n="$turn" 'NR == FNR {run[$1] = $2; vol[$1] = $3; next}
            ($1 in run) && ($2 - run[$1] > 0 || $3 > vol[$1]) {
                printf "    %-26s %6.2f ms %6.2f wakeups per switch\n", $4,
                    ($2 - run[$1]) / 1e6 / n, ($3 - vol[$1]) / n}' \
            "$work/runtimes0" "$work/runtimes1"
    fi
    if [ "$switching" -eq 1 ] && [ "$closed" -lt $((turn / 2)) ]; then
        # Figures of switches that never reached the app say nothing about its cost.
        printf '  NOT MET: only %d segments closed in %d switches; this phase measured nothing\n' \
            "$closed" "$turn"
    fi
    if [ "$closed" -gt 0 ]; then
        wal_per_segment=$(( frames * ($(wal_page_size) + 24) / closed ))
        printf '  WAL            %7s bytes per closed segment (%d segments, %d frames)\n' \
            "$wal_per_segment" "$closed" "$frames"
    fi
}

# Start-up is not the steady state: the launch, the stand-in window's activation and the
# review's first refresh after it (20 s) are over once the app has used no CPU for 25 s in a row
# (a CPU tick is 10 ms: an idle poll alone does not show). Measures begin then, or after 120 s.
settle() {
    local quiet=0 waited=0 before after
    before=$(cpu_ticks)
    while [ "$quiet" -lt 25 ] && [ "$waited" -lt 120 ]; do
        sleep 1
        waited=$((waited + 1))
        after=$(cpu_ticks)
        if [ "$after" = "$before" ]; then quiet=$((quiet + 1)); else quiet=0; fi
        before=$after
    done
    echo "(settled after $waited s)"
}
# Closes the main window with the window manager's close, as a user would, once it is the
# active window (a close sent before the activation lands would close a stand-in window), and
# checks that the stand-in windows are still there to switch between.
close_to_tray() {
    local attempt
    for attempt in 1 2 3 4 5; do
        xdotool windowactivate --sync "$main_window" 2>/dev/null || true
        sleep 0.5
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$main_window" ] || continue
        xdotool key alt+F4 || true
        sleep 1.5
        xdotool search --onlyvisible --pid "$app_pid" --name '^Marrowby$' 2>/dev/null |
            grep -qx "$main_window" || break
    done
    if xdotool search --onlyvisible --pid "$app_pid" --name '^Marrowby$' 2>/dev/null |
        grep -qx "$main_window"; then
        echo "the main window did not close to the tray"
        exit 1
    fi
    kill -0 "$alpha" 2>/dev/null && kill -0 "$beta" 2>/dev/null ||
        { echo "a stand-in window was closed with the main window"; exit 1; }
}
for round in $(seq "$rounds"); do
    [ "$rounds" -gt 1 ] && echo "round $round"
    if [ "$round" -gt 1 ]; then
        # A second launch hands over to the running copy, which shows its main window again.
        "$app" >/dev/null 2>&1 || true
        xdotool search --sync --onlyvisible --pid "$app_pid" --name '^Marrowby$' >/dev/null
        xdotool windowactivate "$alpha_window" 2>/dev/null || true
    fi
    settle
    measure "window open on today's review, idle" 0 1
    measure "window open on today's review, a switch every ${switch_every} s" 1 1
    close_to_tray
    xdotool windowactivate "$alpha_window" 2>/dev/null || true
    sleep 3
    measure "closed to the tray, idle" 0 0
    measure "closed to the tray, a switch every ${switch_every} s" 1 0
done | tee "$work/report"
peak_kb=$(awk '/VmHWM/ {print $2}' "/proc/$app_pid/status")
printf 'peak RSS         %7s MB               goal <= 60 MB   %s\n' \
    "$(calc "$peak_kb / 1024" 1)" "$(verdict "$peak_kb" $((60 * 1024)))" |
    tee -a "$work/report"
kill -TERM "$app_pid"
wait "$app_pid" || true
echo "goals not met: $(grep -c 'NOT MET' "$work/report")"

#!/usr/bin/env bash
# The cost of browser context with a browser in front. Under Xvfb with openbox and the desktop's
# accessibility bus, Firefox ESR and Chromium each show two pages served on two loopback hosts,
# and a tab switch (Ctrl+Tab) comes every 5 s in the browser in front. Two parts:
#   1. the poll itself: bench_browser_poll reads each browser's domain every 3 s for PHASE
#      seconds, as capture's poll does, and prints per read the processor time, the calls on the
#      accessibility bus, the main thread's context switches and the deadlines missed, for the
#      reads that found what the read before found (goal: <= 1 ms and <= 2 calls) and for all;
#   2. the application: the real binary on an empty store captures with each browser in front,
#      PHASE seconds with one page kept in front, then PHASE seconds with a tab switch every 5 s,
#      first with browser context off, then (restarted) with it on. It prints the application's
#      CPU (the scheduler's runtime of its threads) as a share of one core and its main thread's
#      voluntary context switches per second for each, the CPU a poll adds (on minus off, per
#      3 s poll; goal <= 1 ms with the page kept in front), the ratio on/off (goal <= 1.5), and
#      the browser's own CPU (every process of the browser) beside it, which must not rise. With
#      tab switches the ratio also carries the segments each new domain closes and saves.
# With LOAD=n, `stress-ng --cpu n` runs beside everything, for the deadlines missed under load.
# /proc/loadavg is printed beside each figure.
# Usage: bench/browser_poll.sh [marrowby] [bench_browser_poll]
# Environment: PHASE (seconds per phase, default 60), LOAD (default 0), PARTS ("poll app", the
# parts to run), TABS (default 1; 0 leaves out the application's phases with tab switches),
# SETTLE (seconds between the application's start and its first phase, default 10: its start-up
# work still runs for a while and counts against the first phase).
set -uo pipefail
cd "$(dirname "$0")/.."
source=$(pwd)
app=$(realpath "${1:-build-tests/marrowby}")
probe=$(realpath "${2:-build-tests/bench/bench_browser_poll}")
phase=${PHASE:-60}
load=${LOAD:-0}
parts=${PARTS:-poll app}
tabs=${TABS:-1}
settle=${SETTLE:-10}
[ -x "$app" ] && [ -x "$probe" ] || {
    echo "build first: cmake --build build-tests --target marrowby bench_browser_poll" \
        "(configured with -DMARROWBY_BUILD_BENCH=ON)"
    exit 1
}
for tool in Xvfb openbox xdotool xprop dbus-run-session gdbus python3 firefox-esr chromium; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
[ "$load" -eq 0 ] || command -v stress-ng >/dev/null || { echo "stress-ng is not installed"; exit 1; }
if [ -z "${MARROWBY_BENCH_INNER:-}" ]; then
    # A private session bus and runtime folder: the accessibility bus of this run is its own.
    runtime=$(mktemp -d)
    XDG_RUNTIME_DIR=$runtime MARROWBY_BENCH_INNER=1 dbus-run-session -- "$0" "$app" "$probe"
    status=$?
    rm -rf "$runtime"
    exit $status
fi

source "$source/tests/e2e/e2e_lib.sh"
work=$(mktemp -d)
trap e2e_cleanup EXIT
e2e_start_display
timeout 30 gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled "<true>" >/dev/null ||
    e2e_fail "the accessibility bus could not be switched on"
if [ "$load" -gt 0 ]; then
    stress-ng --cpu "$load" --timeout 0 >/dev/null 2>&1 &
    e2e_pids+=($!)
fi

mkdir -p "$work/www"
page() { echo "<html><head><title>$1</title></head><body><h1>$1</h1><p>$(seq 200)</p></body></html>" >"$work/www/$2"; }
page "Alpha page" alpha.html
page "Beta page" beta.html
e2e_serve_www
alpha=$www1/alpha.html
beta=$www2/beta.html

export BREVANTILE_STORE_DIRECTORY=$work/store
e2e_fixed_locale
e2e_private_environment "$source"
export QT_LOGGING_RULES="dev.tamberwick.marrowby.*.debug=false"
mkdir -p "$work/config/Marrowby"
set_browser_context() {
    printf '{ "brevantile.onboarding.completed": true, "brevantile.capture.browserContext": %s }\n' \
        "$1" >"$work/config/Marrowby/preferences.json"
}

browser_window() { e2e_xdo search --onlyvisible --class "$1" 2>/dev/null | tail -1; }
has_browser_window() { [ -n "$(browser_window "$1")" ]; }
profile=$work/firefox
e2e_firefox_profile "$profile"
MOZ_CRASHREPORTER_DISABLE=1 firefox-esr --no-remote --new-instance --profile "$profile" \
    "$alpha" "$beta" >"$work/firefox.log" 2>&1 &
firefox_pid=$!
e2e_pids+=($firefox_pid)
e2e_wait 60 "Firefox ESR showed no window" has_browser_window firefox-esr
firefox_window=$(browser_window firefox-esr)
chromium --no-sandbox --no-first-run --no-default-browser-check --disable-gpu --disable-quic \
    --disable-background-networking --disable-component-update --disable-sync \
    --disable-default-apps --user-data-dir="$work/chromium" --force-renderer-accessibility \
    "$alpha" "$beta" >"$work/chromium.log" 2>&1 &
chromium_pid=$!
e2e_pids+=($chromium_pid)
e2e_wait 60 "Chromium showed no window" has_browser_window chromium
chromium_window=$(browser_window chromium)

identity_of() { [ "$1" = "$firefox_window" ] && echo firefox-esr || echo chromium; }
pid_of() { [ "$1" = "$firefox_window" ] && echo "$firefox_pid" || echo "$chromium_pid"; }
reads_a_host() { timeout 20 "$probe" "$1" 1 0.01 2>/dev/null | grep -q "last reading 127"; }
front() {
    e2e_activate "$1" "the browser's window did not become active"
    e2e_wait 60 "$(identity_of "$1")'s accessible tree never showed a page" \
        reads_a_host "$(identity_of "$1")"
}
# A tab switch every 5 s in the window in front, until killed.
switch_tabs() {
    while :; do
        sleep 5
        e2e_xdo key --clearmodifiers ctrl+Tab >/dev/null 2>&1
    done
}
start_switching() {
    switch_tabs &
    switcher=$!
}
stop_switching() {
    kill "$switcher" 2>/dev/null
    wait "$switcher" 2>/dev/null
}

ticks_per_second=$(getconf CLK_TCK)
# The scheduler's runtime in ns of every thread of a process, by thread: the kernel's CPU ticks
# (10 ms) are too coarse for an app that uses a few ms a minute.
thread_runtimes() {
    local task
    for task in /proc/"$1"/task/*; do
        echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat" 2>/dev/null)"
    done
}
# The microseconds per second each thread (by name) ran between two runtimes files.
threads_between() { # start, end, pid, elapsed
    local tid ns name
    while read -r tid ns; do
        [ -n "$ns" ] || continue
        name=$(tr ' ' _ 2>/dev/null <"/proc/$3/task/$tid/comm" || echo gone)
        echo "$name $(awk -v t="$tid" '$1 == t {print $2}' "$1") $ns"
    done <"$2" | awk -v s="$4" '{run[$1] += $3 - ($2 == "" ? 0 : $2)}
        END {for (n in run) if (run[n] > 0) printf "%s %.0f us/s, ", n, run[n] / 1000 / s}'
}
# ns run between two runtimes files: threads alive at both ends, and those started between.
runtime_between() {
    awk 'NR == FNR {start[$1] = $2; next} $2 != "" {sum += $2 - start[$1]} END {print sum + 0}' \
        "$1" "$2"
}
# The CPU ticks of a process and of every process below it.
tree_ticks() {
    python3 - "$1" <<'EOF'
import os, sys
root = int(sys.argv[1])
parent, ticks = {}, {}
for entry in os.listdir("/proc"):
    if not entry.isdigit():
        continue
    try:
        fields = open(f"/proc/{entry}/stat").read().rsplit(")", 1)[1].split()
    except OSError:
        continue
    parent[int(entry)] = int(fields[1])
    ticks[int(entry)] = int(fields[11]) + int(fields[12])
def below(pid):
    return ticks.get(pid, 0) + sum(below(child) for child, up in parent.items() if up == pid)
print(below(root))
EOF
}
calc() { awk "BEGIN {printf \"%.${2}f\", $1}"; }
verdict() { if awk "BEGIN {exit !($1 <= $2)}"; then echo "met"; else echo "NOT MET"; fi; }
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }

echo "browser poll bench: PHASE=$phase s, LOAD=$load, $(nproc) processors"
if [[ " $parts " == *" poll "* ]]; then
    for window in "$firefox_window" "$chromium_window"; do
        front "$window"
        echo "poll of $(identity_of "$window"), a tab switch every 5 s (load $(loadavg) before)"
        start_switching
        "$probe" "$(identity_of "$window")" "$phase" 3 | sed 's/^/  /'
        stop_switching
        echo "  load $(loadavg) after"
    done
fi

main_switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/task/$1/status"; }
# The application's CPU and the browser's over one phase with `window` in front.
declare -A app_ns app_share app_wakeups browser_share
measure_app() { # setting, window, switching: 0|1
    local setting=$1 window=$2 switching=$3 name key app0 switches0 browser0 start elapsed ns
    name=$(identity_of "$window")
    key="$setting $name $switching"
    front "$window"
    sleep 5
    thread_runtimes "$app_pid" >"$work/app0"
    switches0=$(main_switches "$app_pid")
    browser0=$(tree_ticks "$(pid_of "$window")")
    start=$(date +%s.%N)
    [ "$switching" -eq 1 ] && start_switching
    sleep "$phase"
    [ "$switching" -eq 1 ] && stop_switching
    elapsed=$(calc "$(date +%s.%N) - $start" 3)
    thread_runtimes "$app_pid" >"$work/app1"
    ns=$(runtime_between "$work/app0" "$work/app1")
    app_ns[$key]=$(calc "$ns / $elapsed" 0)
    app_share[$key]=$(calc "100 * $ns / 1e9 / $elapsed" 4)
    app_wakeups[$key]=$(calc "($(main_switches "$app_pid") - $switches0) / $elapsed" 2)
    browser_share[$key]=$(calc "100 * ($(tree_ticks "$(pid_of "$window")") - $browser0) / $ticks_per_second / $elapsed" 2)
    printf '  %-11s %-15s context %-3s app %7s %% of a core, main thread %5s switches/s; browser %5s %%  (load %s)\n' \
        "$name" "$([ "$switching" -eq 1 ] && echo "tab switches" || echo "page kept")" \
        "$setting" "${app_share[$key]}" "${app_wakeups[$key]}" "${browser_share[$key]}" "$(loadavg)"
    printf '  %-27s by thread: %s\n' "" "$(threads_between "$work/app0" "$work/app1" "$app_pid" "$elapsed")"
}
if [[ " $parts " == *" app "* ]]; then
    echo "the application, ${phase} s per phase: one page kept in front, then a tab switch every 5 s"
    for setting in off on; do
        [ "$setting" = on ] && set_browser_context true || set_browser_context false
        e2e_launch "$app" "$work/app-$setting.log" "the application"
        app_pid=$e2e_app_pid
        sleep "$settle"
        for window in "$firefox_window" "$chromium_window"; do
            measure_app "$setting" "$window" 0
            [ "$tabs" -eq 0 ] || measure_app "$setting" "$window" 1
        done
        kill -TERM "$app_pid"
        e2e_wait 10 "the application did not quit" bash -c "! kill -0 $app_pid"
    done
    for name in firefox-esr chromium; do
        for switching in 0 1; do
            [ "$switching" -eq 0 ] || [ "$tabs" -ne 0 ] || continue
            off=${app_share[off $name $switching]} on=${app_share[on $name $switching]}
            ratio=$(calc "$on / ($off > 0 ? $off : 0.0001)" 2)
            per_poll=$(calc "(${app_ns[on $name $switching]} - ${app_ns[off $name $switching]}) * 3 / 1e6" 3)
            if [ "$switching" -eq 0 ]; then
                printf '  %-11s page kept:    %6s ms per poll  goal <= 1 ms  %s;  on/off %6s x  goal <= 1.5  %s\n' \
                    "$name" "$per_poll" "$(verdict "$per_poll" 1)" "$ratio" "$(verdict "$ratio" 1.5)"
            else
                printf '  %-11s tab switches: %6s ms per poll (with the saves of the switches);  on/off %6s x  goal <= 1.5  %s\n' \
                    "$name" "$per_poll" "$ratio" "$(verdict "$ratio" 1.5)"
            fi
            printf '  %-11s               browser %s %% on against %s %% off; main thread %s switches/s on, %s off\n' \
                "" "${browser_share[on $name $switching]}" "${browser_share[off $name $switching]}" \
                "${app_wakeups[on $name $switching]}" "${app_wakeups[off $name $switching]}"
        done
    done
fi

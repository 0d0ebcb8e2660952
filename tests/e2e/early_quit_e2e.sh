#!/usr/bin/env bash
# Quit signals in the first moments after launch: once the application has taken them over,
# SIGTERM, SIGINT or SIGHUP at any moment of start-up ends it in order (exit status 0, never
# the default action) and leaves a store that SQLite finds intact.
# Usage: early_quit_e2e.sh <marrowby binary>
set -u
app=$1
app_path=$(readlink -f "$app")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
e2e_require Xvfb openbox xdotool xprop sqlite3 dbus-run-session timeout
e2e_begin_private_session "$@"
e2e_start_display
e2e_private_environment "$here/../.."

# Whether the process catches `signal` (its bit in /proc/<pid>/status SigCgt).
catches() {
    local pid=$1 signal=$2 mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (( (16#$mask >> (signal - 1)) & 1 ))
}

# Whether the launch has reached `moment`: "takeover" (it catches the signal) or "lock" (it
# holds the store's lock file, before the store and the windows exist).
reached() {
    case $1 in
    # Only once the launch runs the application: the shell's child that is about to become it
    # may catch SIGINT for a moment with the shell's own handler, and a signal sent then is
    # gone before the application exists.
    takeover) [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$app_path" ] &&
        catches "$pid" "$number" ;;
    lock) [ -e "$BREVANTILE_STORE_DIRECTORY/Marrowby.store.lock" ] ;;
    esac
}

# The signal and the moment it is sent, from the first moment the application can catch it
# to well after its main window is up.
cases=("TERM takeover" "INT takeover" "HUP takeover" "TERM lock" "INT lock" "HUP lock" "TERM 0.3"
       "HUP 0.6" "TERM 1.0" "INT 1.5" "TERM 2.5")
run=0
for case in "${cases[@]}"; do
    read -r signal moment <<<"$case"
    label=$moment
    run=$((run + 1))
    export BREVANTILE_STORE_DIRECTORY=$work/store-$run
    log=$work/app-$run.log
    e2e_logs+=("$log")
    number=$(kill -l "$signal")
    "$app" >"$log" 2>&1 &
    pid=$!
    e2e_pids+=("$pid")
    # Seconds after the start count from the take-over at the earliest: before it (while a
    # loaded machine is still loading the libraries) no code of ours runs to catch anything.
    if [[ $moment =~ ^[0-9.]+$ ]]; then
        sleep "$moment"
        moment=takeover
    fi
    # Polled closely, so the signal follows the moment within a few milliseconds.
    deadline=$((SECONDS + 20))
    until reached "$moment"; do
        [ "$SECONDS" -ge "$deadline" ] && e2e_fail "launch $run never reached: $moment"
        sleep 0.002
    done
    kill -s "$signal" "$pid"
    deadline=$((SECONDS + 20))
    while kill -0 "$pid" 2>/dev/null; do
        [ "$SECONDS" -ge "$deadline" ] && e2e_fail "launch $run did not quit within 20 s of SIG$signal"
        sleep 0.1
    done
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] ||
        e2e_fail "SIG$signal at $label ended launch $run with status $status"
    store=$BREVANTILE_STORE_DIRECTORY/Marrowby.store
    integrity=ok
    [ -e "$store" ] && integrity=$(sqlite3 "$store" "PRAGMA integrity_check;" 2>&1)
    [ "$integrity" = ok ] || e2e_fail "the store of launch $run is damaged: $integrity"
    e2e_note "SIG$signal at $label: status 0, store $([ -e "$store" ] && echo intact || echo not yet created)"
done
echo "PASS"

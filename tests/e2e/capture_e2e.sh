#!/usr/bin/env bash
# The real application, end to end: under Xvfb with openbox it records two applications'
# windows into a temporary store, among them two classic X clients that give no _NET_WM_PID,
# survives a second launch (which exits 0) and saves everything when it receives SIGTERM.
# Usage: capture_e2e.sh <marrowby binary> <titled-window binary> <classic-window binary>
set -u
app=$1
window=$2
classic=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
e2e_require Xvfb openbox xdotool xprop xmessage sqlite3 dbus-run-session timeout
e2e_begin_private_session "$@"
e2e_start_display

export BREVANTILE_STORE_DIRECTORY=$work/store
e2e_private_environment "$here/../.."
e2e_logs+=("$work/app.log")

e2e_note "starting the application on $DISPLAY"
e2e_launch "$app" "$work/app.log" "the application"
app_pid=$e2e_app_pid
main_window=$e2e_window

e2e_note "switching between two stand-in applications"
"$window" Alphanotes "Quarterly report draft" >/dev/null 2>&1 &
alpha=$!
e2e_pids+=("$alpha")
"$window" Betaterm "Build log for release" >/dev/null 2>&1 &
beta=$!
e2e_pids+=("$beta")
e2e_await_window "$alpha" "the first stand-in application's window did not appear" 30
alpha_window=$e2e_window
e2e_await_window "$beta" "the second stand-in application's window did not appear" 30
beta_window=$e2e_window
for target in "$alpha_window" "$beta_window" "$alpha_window" "$beta_window"; do
    e2e_activate "$target" "a stand-in application's window did not become active"
    sleep 1.5
done

e2e_note "switching between two classic X clients without _NET_WM_PID"
# xmessage, and a plain xcb window of another class: both name themselves by WM_CLASS and
# WM_NAME only, so their titles can only be read by their application identity.
xmessage -title "Gamma notice" "Gamma" >/dev/null 2>&1 &
e2e_pids+=($!)
"$classic" Deltaclock "Delta clock 09:41" >/dev/null 2>&1 &
e2e_pids+=($!)
classic_window_of() { e2e_xdo search --onlyvisible --class "^$1\$" 2>/dev/null | head -n 1; }
e2e_wait 30 "the xmessage window did not appear" eval '[ -n "$(classic_window_of Xmessage)" ]'
e2e_wait 30 "the classic xcb window did not appear" eval '[ -n "$(classic_window_of Deltaclock)" ]'
gamma_window=$(classic_window_of Xmessage)
delta_window=$(classic_window_of Deltaclock)
for target in "$gamma_window" "$delta_window"; do
    xprop -id "$target" _NET_WM_PID | grep -q "not found" ||
        e2e_fail "a classic client's window has a _NET_WM_PID: $(xprop -id "$target" _NET_WM_PID)"
done
# Which of the two had the focus as they appeared, and for how long, is up to the window
# manager and the load: the alternation is judged from our own window's activation on, which
# ends whatever the appearances left.
e2e_activate "$main_window" "the main window did not become active before the classic clients"
sleep 0.5
classic_from=$(date +%s.%N)
for target in "$gamma_window" "$delta_window" "$gamma_window" "$delta_window"; do
    e2e_activate "$target" "a classic client's window did not become active"
    sleep 1.5
done

e2e_note "pausing and resuming capture"
# Pause and resume through the main window's Capture menu (Ctrl+Shift+P); the pause is kept.
e2e_activate "$main_window" "the main window did not become active for pausing"
sleep 0.5
e2e_xdo key --clearmodifiers ctrl+shift+p
sleep 1.5
e2e_xdo key --clearmodifiers ctrl+shift+p
sleep 1

e2e_note "launching a second copy"
# A second launch hands over to the first and exits 0; the first keeps running.
timeout 30 "$app" >"$work/second.log" 2>&1
status=$?
[ "$status" -ne 124 ] || e2e_fail "the second launch did not exit within 30 s"
[ "$status" -eq 0 ] || e2e_fail "the second launch exited with $status"
grep -q "handed over" "$work/second.log" || e2e_fail "the second launch did not hand over"
kill -0 "$app_pid" 2>/dev/null || e2e_fail "the first copy stopped after the second launch"

e2e_note "quitting with SIGTERM"
kill -TERM "$app_pid"
e2e_wait 15 "the application did not quit after SIGTERM" eval "! kill -0 $app_pid"
wait "$app_pid"
grep -q "Shutdown flush persisted every observed segment" "$work/app.log" ||
    e2e_fail "the shutdown flush did not report every segment saved"

store=$work/store/Marrowby.store
rows=$(sqlite3 "$store" "SELECT bundleIdentifier || '|' || IFNULL(contextTitle, '') FROM ActivitySegmentEntity;") ||
    e2e_fail "the store could not be read"
echo "$rows" | sed 's/^/  segment: /'
echo "$rows" | grep -q "^Alphanotes|Quarterly report draft$" || e2e_fail "no segment of the first application"
echo "$rows" | grep -q "^Betaterm|Build log for release$" || e2e_fail "no segment of the second application"
# The classic clients' segments since our window was activated, in order: they alternate,
# each with its own title. Each was held for 1.5 s. (Instants are stored as seconds since
# 2001-01-01 UTC.)
classic_rows=$(sqlite3 "$store" "SELECT bundleIdentifier || '|' || IFNULL(contextTitle, '')
    FROM ActivitySegmentEntity WHERE bundleIdentifier IN ('Xmessage', 'Deltaclock')
    AND start > $classic_from - 978307200 AND \"end\" - start >= 0.5 ORDER BY start;")
previous=
count=0
while IFS= read -r row; do
    case $row in
    "Xmessage|Gamma notice" | "Deltaclock|Delta clock 09:41") ;;
    *) e2e_fail "a classic client's segment lacks its own title: $row" ;;
    esac
    [ "$row" != "$previous" ] || e2e_fail "the classic clients' segments do not alternate: $classic_rows"
    previous=$row
    count=$((count + 1))
done <<<"$classic_rows"
[ "$count" -ge 4 ] || e2e_fail "only $count segments of the classic clients: $classic_rows"
paused=$(sqlite3 "$store" "SELECT COUNT(*) FROM ActivitySegmentEntity WHERE gapReasonRaw = 'capturePaused';")
[ "$paused" -ge 1 ] || e2e_fail "no paused interval was recorded"
echo "$rows" | grep -q "^dev.tamberwick.marrowby|" || e2e_fail "our own window was not recorded under our identity"
echo "PASS"

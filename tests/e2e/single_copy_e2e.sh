#!/usr/bin/env bash
# The real application, end to end: with a lock file that cannot be opened both launches run
# unguarded by it, yet the second finds the first on the session bus, hands over to it and
# exits 0, so only one copy records into the store. A launch for another store folder in the
# same session hands over too, creates nothing in that folder, and the running copy comes
# forward saying which folder it already records into.
# Usage: single_copy_e2e.sh <marrowby binary>
set -u
app=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
e2e_require Xvfb openbox xdotool xprop xmessage sqlite3 dbus-run-session timeout
e2e_begin_private_session "$@"
e2e_start_display

export BREVANTILE_STORE_DIRECTORY=$work/store
e2e_private_environment "$here/../.."
e2e_logs+=("$work/first.log" "$work/second.log" "$work/third.log")
# A folder where the lock file belongs: no launch can open it, whoever runs the test.
mkdir -p "$work/store/Marrowby.store.lock"

e2e_note "starting the first copy"
e2e_launch "$app" "$work/first.log" "the first copy"
first=$e2e_app_pid
grep -q "Could not open the store lock" "$work/first.log" ||
    e2e_fail "the first copy did not report the lock file it could not open"

e2e_note "launching a second copy"
timeout 30 "$app" >"$work/second.log" 2>&1
status=$?
[ "$status" -ne 124 ] || e2e_fail "the second launch did not exit within 30 s"
[ "$status" -eq 0 ] || e2e_fail "the second launch exited with $status"
grep -q "handed over" "$work/second.log" || e2e_fail "the second launch did not hand over"
grep -q "Capture started" "$work/second.log" && e2e_fail "the second launch started capture"
kill -0 "$first" 2>/dev/null || e2e_fail "the first copy stopped after the second launch"
grep -q "already recording into" "$work/first.log" &&
    e2e_fail "the first copy told a launch for its own store folder that it records elsewhere"

e2e_note "putting another application in front"
xmessage "Another application" >/dev/null 2>&1 &
e2e_pids+=($!)
# xmessage names no process on its window: it is found by its class.
other_window() { e2e_xdo search --onlyvisible --class '^Xmessage$' 2>/dev/null | head -n 1; }
has_other_window() { [ -n "$(other_window)" ]; }
e2e_wait 30 "the other application's window did not appear" has_other_window
e2e_activate "$(other_window)" "the other application's window did not become active"

first_in_front() {
    [ "$(e2e_xdo getactivewindow getwindowpid 2>/dev/null)" = "$first" ]
}

e2e_note "launching a copy for another store folder"
BREVANTILE_STORE_DIRECTORY=$work/other timeout 30 "$app" >"$work/third.log" 2>&1
status=$?
[ "$status" -ne 124 ] || e2e_fail "the launch for another folder did not exit within 30 s"
[ "$status" -eq 0 ] || e2e_fail "the launch for another folder exited with $status"
grep -q "handed over" "$work/third.log" || e2e_fail "the launch for another folder did not hand over"
grep -q "Capture started" "$work/third.log" && e2e_fail "the launch for another folder started capture"
[ -e "$work/other" ] && e2e_fail "the launch for another folder created it: $(ls -A "$work/other")"
e2e_wait 20 "the first copy did not come forward" first_in_front
sentence="Marrowby is already recording into “$work/store”, so the copy launched for “$work/other” was not started."
e2e_wait 20 "the first copy did not say which folder it records into" \
    grep -qF "$sentence" "$work/first.log"
e2e_screenshot another-folder
kill -0 "$first" 2>/dev/null || e2e_fail "the first copy stopped after the launch for another folder"

e2e_note "quitting the first copy"
kill -TERM "$first"
e2e_wait 15 "the first copy did not quit after SIGTERM" eval "! kill -0 $first"
store=$work/store/Marrowby.store
segments=$(sqlite3 "$store" "SELECT COUNT(*) FROM ActivitySegmentEntity;") ||
    e2e_fail "the store could not be read"
[ "$segments" -ge 1 ] || e2e_fail "the first copy recorded nothing"
overlapping=$(sqlite3 "$store" "SELECT COUNT(*) FROM ActivitySegmentEntity a
    JOIN ActivitySegmentEntity b ON a.id < b.id AND a.start < b.\"end\" AND b.start < a.\"end\";")
[ "$overlapping" -eq 0 ] || e2e_fail "$overlapping pairs of recorded segments overlap"
echo "PASS"

#!/usr/bin/env bash
# The real application, end to end: with a lock file that cannot be opened both launches run
# unguarded by it, yet the second finds the first on the session bus, hands over to it and
# exits 0, so only one copy records into the store.
# Usage: single_copy_e2e.sh <marrowby binary>
set -u
app=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
e2e_require Xvfb openbox xdotool xprop sqlite3 dbus-run-session timeout
e2e_begin_private_session "$@"
e2e_start_display

export BREVANTILE_STORE_DIRECTORY=$work/store
e2e_private_environment "$here/../.."
e2e_logs+=("$work/first.log" "$work/second.log")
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

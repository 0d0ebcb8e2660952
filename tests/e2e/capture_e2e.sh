#!/usr/bin/env bash
# The real application, end to end: under Xvfb with openbox it records two applications'
# windows into a temporary store, survives a second launch (which exits 0) and saves
# everything when it receives SIGTERM.
# Usage: capture_e2e.sh <marrowby binary> <titled-window binary>
set -u
app=$1
window=$2
for tool in Xvfb openbox xdotool sqlite3 dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
if [ -z "${MARROWBY_E2E_INNER:-}" ]; then
    # Run the rest inside a private session bus, so the hand-over uses its own bus name.
    MARROWBY_E2E_INNER=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log"; exit 1; }

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getmouselocation >/dev/null 2>&1 || { echo "SKIP: Xvfb did not start"; exit 77; }
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

export BREVANTILE_STORE_DIRECTORY=$work/store
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
# Installed as the build installs it, so our own windows carry our own identity.
mkdir -p "$work/data/applications"
cp "$(dirname "$0")/../../data/dev.tamberwick.marrowby.desktop" "$work/data/applications/"
export QT_LOGGING_RULES="dev.tamberwick.marrowby.*=true"
unset XCTestConfigurationFilePath

"$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
xdotool search --sync --onlyvisible --pid "$app_pid" >/dev/null 2>&1 &
wait $! || fail "the main window did not appear"
grep -q "Capture started" "$work/app.log" || fail "capture did not start"

"$window" Alphanotes "Quarterly report draft" >/dev/null 2>&1 &
alpha=$!
pids+=($alpha)
"$window" Betaterm "Build log for release" >/dev/null 2>&1 &
beta=$!
pids+=($beta)
alpha_window=$(xdotool search --sync --onlyvisible --pid "$alpha" | head -1)
beta_window=$(xdotool search --sync --onlyvisible --pid "$beta" | head -1)
for target in "$alpha_window" "$beta_window" "$alpha_window" "$beta_window"; do
    xdotool windowactivate --sync "$target" 2>/dev/null
    sleep 1.5
done

# Pause and resume through the main window's Capture menu (Ctrl+Shift+P); the pause is kept.
main_window=$(xdotool search --onlyvisible --pid "$app_pid" | head -1)
xdotool windowactivate --sync "$main_window" 2>/dev/null
sleep 0.5
xdotool key --clearmodifiers ctrl+shift+p
sleep 1.5
xdotool key --clearmodifiers ctrl+shift+p
sleep 1

# A second launch hands over to the first and exits 0; the first keeps running.
timeout 20 "$app" >"$work/second.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the second launch exited with $status"
grep -q "handed over" "$work/second.log" || fail "the second launch did not hand over"
kill -0 "$app_pid" 2>/dev/null || fail "the first copy stopped after the second launch"

kill -TERM "$app_pid"
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the application did not quit within 10 s of SIGTERM"
wait "$app_pid"
grep -q "Shutdown flush persisted every observed segment" "$work/app.log" ||
    fail "the shutdown flush did not report every segment saved"

store=$work/store/Marrowby.store
rows=$(sqlite3 "$store" "SELECT bundleIdentifier || '|' || IFNULL(contextTitle, '') FROM ActivitySegmentEntity;") ||
    fail "the store could not be read"
echo "$rows" | sed 's/^/  segment: /'
echo "$rows" | grep -q "^Alphanotes|Quarterly report draft$" || fail "no segment of the first application"
echo "$rows" | grep -q "^Betaterm|Build log for release$" || fail "no segment of the second application"
paused=$(sqlite3 "$store" "SELECT COUNT(*) FROM ActivitySegmentEntity WHERE gapReasonRaw = 'capturePaused';")
[ "$paused" -ge 1 ] || fail "no paused interval was recorded"
echo "$rows" | grep -q "^dev.tamberwick.marrowby|" || fail "our own window was not recorded under our identity"
echo "PASS"

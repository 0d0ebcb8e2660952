#!/usr/bin/env bash
# Browser context, end to end: under Xvfb with openbox and the desktop's accessibility bus,
# Firefox ESR and Chromium show pages served on two loopback hosts and a local file while the
# real application records. With browser context on, their segments carry the page's domain and
# the file page's carry none; after a restart with it off, no new segment carries one. A probe
# also measures what one read costs.
# Usage: browser_context_e2e.sh <marrowby binary> <probe binary>
set -u
app=$1
probe=$2
for tool in Xvfb openbox xdotool sqlite3 dbus-run-session gdbus python3 firefox-esr chromium; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
if [ -z "${MARROWBY_E2E_INNER:-}" ]; then
    # A private session bus, and a runtime folder of our own for the accessibility bus's
    # socket, so that runs beside each other never meet.
    runtime=$(mktemp -d)
    XDG_RUNTIME_DIR=$runtime MARROWBY_E2E_RUNTIME=$runtime MARROWBY_E2E_INNER=1 \
        dbus-run-session -- "$0" "$@"
    status=$?
    rm -rf "$runtime"
    exit $status
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log" | tail -40
    exit 1
}
started=$(date +%s)

# A free display, chosen by the server itself.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "SKIP: Xvfb did not start"; exit 77; }
export DISPLAY=:$(head -1 "$work/display")
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# The desktop's accessibility switch, as its own setting turns it on.
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled "<true>" >/dev/null ||
    fail "the accessibility bus could not be switched on"

# Pages on two loopback hosts, and one as a local file.
mkdir -p "$work/www"
page() { echo "<html><head><title>$1</title></head><body><h1>$1</h1></body></html>" >"$work/www/$2"; }
page "Alpha page" alpha.html
page "Beta page" beta.html
page "Gamma page" gamma.html
serve() {
    (cd "$work/www" && exec python3 -u -m http.server 0 --bind "$1") >"$work/http-$1.log" 2>&1 &
    pids+=($!)
}
serve 127.0.0.1
serve 127.0.0.2
port_of() {
    for _ in $(seq 50); do
        port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/http-$1.log" | head -1)
        [ -n "$port" ] && { echo "$port"; return; }
        sleep 0.1
    done
}
port1=$(port_of 127.0.0.1)
port2=$(port_of 127.0.0.2)
[ -n "$port1" ] && [ -n "$port2" ] || fail "the local web servers did not start"
alpha=http://127.0.0.1:$port1/alpha.html
beta=http://127.0.0.2:$port2/beta.html
gamma=file://$work/www/gamma.html

export BREVANTILE_STORE_DIRECTORY=$work/store
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$work/data/applications" "$work/config/Marrowby"
cp "$(dirname "$0")/../../data/dev.tamberwick.marrowby.desktop" "$work/data/applications/"
export QT_LOGGING_RULES="dev.tamberwick.marrowby.*=true"
unset XCTestConfigurationFilePath
prefs=$work/config/Marrowby/preferences.json
set_browser_context() {
    python3 - "$prefs" "$1" <<'EOF'
import json, os, sys
path, on = sys.argv[1], sys.argv[2] == "on"
data = json.load(open(path)) if os.path.exists(path) and os.path.getsize(path) else {}
data["brevantile.capture.browserContext"] = on
json.dump(data, open(path, "w"), indent=2)
EOF
}

start_app() {
    "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
    xdotool search --sync --onlyvisible --pid "$app_pid" >/dev/null 2>&1 &
    wait $! || fail "the main window did not appear"
    # The store may still be opening when the window shows; capture follows it.
    for _ in $(seq 150); do grep -q "Capture started" "$work/app.log" && break; sleep 0.2; done
    grep -q "Capture started" "$work/app.log" || fail "capture did not start within 30 s"
}
stop_app() {
    kill -TERM "$app_pid"
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null && fail "the application did not quit within 10 s of SIGTERM"
    wait "$app_pid"
}
window_of() { # class: the browser's visible window
    for _ in $(seq 150); do
        w=$(xdotool search --onlyvisible --class "$1" 2>/dev/null | tail -1)
        [ -n "$w" ] && { echo "$w"; return; }
        sleep 0.2
    done
}
front() { xdotool windowactivate --sync "$1" 2>/dev/null; }
shows() { # window, title: waits until the window shows the page
    for _ in $(seq 100); do
        xdotool getwindowname "$1" 2>/dev/null | grep -q "^$2" && return 0
        sleep 0.2
    done
    return 1
}
open_address() { # window, address, title: typed into the address bar as a user does
    for _ in 1 2 3; do
        front "$1"
        xdotool key --clearmodifiers ctrl+l
        sleep 0.5
        xdotool type --delay 20 "$2"
        xdotool key --clearmodifiers Return
        shows "$1" "$3" && return
    done
    fail "the browser did not open $3"
}
# Waits until the browser's accessible tree shows the page in front (the probe reads it the way
# capture does), then long enough for capture's 3 s browser poll to come round twice: a loaded
# machine may make one read miss its deadline.
settle() { # desktop identity, the host expected ("-" for a page without one)[, seconds after]
    for _ in $(seq 60); do
        "$probe" "$1" 1 2>/dev/null | grep -q " host=$2 " && { sleep "${3:-7}"; return; }
        sleep 0.5
    done
    fail "$1's accessible tree never showed the page on ${2/#-/no host}"
}

set_browser_context on
start_app

profile=$work/firefox
mkdir -p "$profile"
cat >"$profile/user.js" <<'EOF'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("app.update.disabledForTesting", true);
EOF
MOZ_CRASHREPORTER_DISABLE=1 firefox-esr --no-remote --new-instance --profile "$profile" "$alpha" \
    >"$work/firefox.log" 2>&1 &
pids+=($!)
firefox=$(window_of firefox-esr)
[ -n "$firefox" ] || fail "Firefox ESR showed no window"
front "$firefox"
shows "$firefox" "Alpha page" || fail "Firefox did not show the first page"
settle firefox-esr 127.0.0.1
open_address "$firefox" "$beta" "Beta page"
settle firefox-esr 127.0.0.2
open_address "$firefox" "$gamma" "Gamma page"
settle firefox-esr -

# Chromium shows its pages to the accessibility bus once its own accessibility is on.
chromium --no-sandbox --no-first-run --no-default-browser-check --disable-gpu --disable-quic \
    --disable-background-networking --disable-component-update --disable-sync \
    --disable-default-apps --user-data-dir="$work/chromium" --force-renderer-accessibility \
    "$beta" >"$work/chromium.log" 2>&1 &
pids+=($!)
chromium_window=$(window_of chromium)
[ -n "$chromium_window" ] || fail "Chromium showed no window"
front "$chromium_window"
shows "$chromium_window" "Beta page" || fail "Chromium did not show the first page"
settle chromium 127.0.0.2
open_address "$chromium_window" "$alpha" "Alpha page"
settle chromium 127.0.0.1

# What one read costs, with a page in front.
measure=$("$probe" chromium 20)
echo "  probe chromium: $measure"
open_address "$firefox" "$alpha" "Alpha page"
settle firefox-esr 127.0.0.1
measure_firefox=$("$probe" firefox-esr 20)
echo "  probe firefox-esr: $measure_firefox"
open_address "$chromium_window" "$gamma" "Gamma page"
settle chromium -
stop_app

store=$work/store/Marrowby.store
query="SELECT s.bundleIdentifier || '|' || IFNULL(d.host, '')
       FROM ActivitySegmentEntity s LEFT JOIN SegmentBrowserDomainEntity d ON d.segmentID = s.id
       WHERE s.bundleIdentifier IN ('firefox-esr', 'chromium') ORDER BY s.start;"
rows=$(sqlite3 "$store" "$query") || fail "the store could not be read"
echo "$rows" | sed 's/^/  segment: /'
# Each browser's domains in the order its segments were recorded (titles are not compared:
# a page loaded in the window in front changes the title without a new observation). An empty
# domain right after the second host is the file page.
in_order() { # browser, expected domains...
    echo "$rows" | python3 -c '
import sys
browser, expected = sys.argv[1], sys.argv[2:]
seen = [line.split("|", 1)[1] for line in sys.stdin.read().splitlines() if line.startswith(browser + "|")]
position = 0
for domain in seen:
    if position < len(expected) and domain == expected[position]:
        position += 1
sys.exit(0 if position == len(expected) else 1)' "$@"
}
in_order firefox-esr 127.0.0.1 127.0.0.2 "" 127.0.0.1 ||
    fail "Firefox's segments do not show 127.0.0.1, 127.0.0.2, the file page without a domain, 127.0.0.1"
in_order chromium 127.0.0.2 127.0.0.1 "" ||
    fail "Chromium's segments do not show 127.0.0.2, 127.0.0.1, the file page without a domain"
for m in "$measure" "$measure_firefox"; do
    echo "$m" | grep -q "reading=domain host=127.0.0.1 " || fail "the probe read no domain: $m"
    mean=$(echo "$m" | sed 's/.*cpu_ms_mean=\([0-9.]*\).*/\1/')
    python3 -c "import sys; sys.exit(0 if float('$mean') <= 20 else 1)" ||
        fail "one read costs more than 20 ms of processor time: $m"
done
domains_on=$(sqlite3 "$store" "SELECT COUNT(*) FROM SegmentBrowserDomainEntity;")
segments_on=$(sqlite3 "$store" "SELECT COUNT(*) FROM ActivitySegmentEntity WHERE bundleIdentifier IN ('firefox-esr', 'chromium');")

# Browser context off: the same pages, and not one more domain.
set_browser_context off
start_app
open_address "$chromium_window" "$beta" "Beta page"
settle chromium 127.0.0.2 4
open_address "$firefox" "$beta" "Beta page"
settle firefox-esr 127.0.0.2 4
stop_app
domains_off=$(sqlite3 "$store" "SELECT COUNT(*) FROM SegmentBrowserDomainEntity;")
segments_off=$(sqlite3 "$store" "SELECT COUNT(*) FROM ActivitySegmentEntity WHERE bundleIdentifier IN ('firefox-esr', 'chromium');")
[ "$segments_off" -gt "$segments_on" ] || fail "no browser segment was recorded with browser context off"
[ "$domains_off" -eq "$domains_on" ] || fail "a domain was recorded with browser context off"
echo "PASS in $(($(date +%s) - started)) s"

#!/usr/bin/env bash
# Browser context, end to end: under Xvfb with openbox and the desktop's accessibility bus,
# Firefox ESR and Chromium show pages served on two loopback hosts and a local file while the
# real application records. With browser context on, their segments carry the page's domain and
# the file page's carry none; after a restart with it off, no new segment carries one. A probe
# also measures what one read costs, and checks that the consent check the settings show agrees:
# no browser before one is opened here, then each browser read shows its pages.
# Usage: browser_context_e2e.sh <marrowby binary> <probe binary>
set -u
app=$1
probe=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
e2e_require Xvfb openbox xdotool xprop sqlite3 dbus-run-session gdbus python3 timeout \
    firefox-esr chromium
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
trap e2e_cleanup EXIT
e2e_logs+=("$work/app.log")
started=$(date +%s)

# A free display, chosen by the server itself, with openbox on it.
e2e_start_display

# The desktop's accessibility switch, as its own setting turns it on.
timeout 30 gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled "<true>" >/dev/null ||
    e2e_fail "the accessibility bus could not be switched on"

# Pages on two loopback hosts, and one as a local file.
mkdir -p "$work/www"
page() { echo "<html><head><title>$1</title></head><body><h1>$1</h1></body></html>" >"$work/www/$2"; }
page "Alpha page" alpha.html
page "Beta page" beta.html
page "Gamma page" gamma.html
e2e_serve_www
alpha=$www1/alpha.html
beta=$www2/beta.html
gamma=file://$work/www/gamma.html

export BREVANTILE_STORE_DIRECTORY=$work/store
e2e_private_environment "$here/../.."
mkdir -p "$work/config/Marrowby"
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
    e2e_launch "$app" "$work/app.log" "the application"
    app_pid=$e2e_app_pid
}
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
stop_app() {
    kill -TERM "$app_pid"
    e2e_wait 10 "the application did not quit within 10 s of SIGTERM" app_gone
    wait "$app_pid"
}
browser_window() { e2e_xdo search --onlyvisible --class "$1" 2>/dev/null | tail -1; }
has_browser_window() { [ -n "$(browser_window "$1")" ]; }
# Waits for the browser's visible window (class $1) and sets `e2e_window` to it.
await_browser() {
    e2e_wait 30 "$2" has_browser_window "$1"
    e2e_window=$(browser_window "$1")
}
front() { e2e_activate "$1" "the browser's window did not become active"; }
shows() { # window, title: waits up to 20 s until the window shows the page
    local deadline=$((SECONDS + 20))
    until e2e_xdo getwindowname "$1" 2>/dev/null | grep -q "^$2"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.2
    done
}
open_address() { # window, address, title: typed into the address bar as a user does
    for _ in 1 2 3; do
        front "$1"
        e2e_xdo key --clearmodifiers ctrl+l
        # The address bar takes the focus in the browser's own time, which nothing outside
        # shows; a try that types too early is made again.
        sleep 0.5
        e2e_xdo type --delay 20 "$2"
        e2e_xdo key --clearmodifiers Return
        shows "$1" "$3" && return
    done
    e2e_fail "the browser did not open $3"
}
# Waits until the browser's accessible tree shows the page in front (the probe reads it the way
# capture does), then long enough for capture's 3 s browser poll to come round twice: a loaded
# machine may make one read miss its deadline.
shows_host() { timeout 20 "$probe" "$1" 1 2>/dev/null | grep -q " host=$2 "; }
settle() { # desktop identity, the host expected ("-" for a page without one)[, seconds after]
    e2e_wait 30 "$1's accessible tree never showed the page on ${2/#-/no host}" shows_host "$1" "$2"
    sleep "${3:-7}"
}

set_browser_context on
start_app

# No browser on this display yet: the consent check says so, whatever this user runs on other
# displays (nothing there could show its pages here).
before=$(timeout 60 "$probe" firefox-esr 1 2>/dev/null)
echo "$before" | grep -q " consent=browserNotRunning " ||
    e2e_fail "with no browser open here the consent check did not say so: $before"

profile=$work/firefox
e2e_firefox_profile "$profile"
MOZ_CRASHREPORTER_DISABLE=1 firefox-esr --no-remote --new-instance --profile "$profile" "$alpha" \
    >"$work/firefox.log" 2>&1 &
e2e_pids+=($!)
await_browser firefox-esr "Firefox ESR showed no window"
firefox=$e2e_window
front "$firefox"
shows "$firefox" "Alpha page" || e2e_fail "Firefox did not show the first page"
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
e2e_pids+=($!)
await_browser chromium "Chromium showed no window"
chromium_window=$e2e_window
front "$chromium_window"
shows "$chromium_window" "Beta page" || e2e_fail "Chromium did not show the first page"
settle chromium 127.0.0.2
open_address "$chromium_window" "$alpha" "Alpha page"
settle chromium 127.0.0.1

# What one read costs, with a page in front.
measure=$(timeout 60 "$probe" chromium 20)
echo "  probe chromium: $measure"
open_address "$firefox" "$alpha" "Alpha page"
settle firefox-esr 127.0.0.1
measure_firefox=$(timeout 60 "$probe" firefox-esr 20)
echo "  probe firefox-esr: $measure_firefox"
open_address "$chromium_window" "$gamma" "Gamma page"
settle chromium -
stop_app

store=$work/store/Marrowby.store
query="SELECT s.bundleIdentifier || '|' || IFNULL(d.host, '')
       FROM ActivitySegmentEntity s LEFT JOIN SegmentBrowserDomainEntity d ON d.segmentID = s.id
       WHERE s.bundleIdentifier IN ('firefox-esr', 'chromium') ORDER BY s.start;"
rows=$(sqlite3 "$store" "$query") || e2e_fail "the store could not be read"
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
    e2e_fail "Firefox's segments do not show 127.0.0.1, 127.0.0.2, the file page without a domain, 127.0.0.1"
in_order chromium 127.0.0.2 127.0.0.1 "" ||
    e2e_fail "Chromium's segments do not show 127.0.0.2, 127.0.0.1, the file page without a domain"
for m in "$measure" "$measure_firefox"; do
    echo "$m" | grep -q "reading=domain host=127.0.0.1 " || e2e_fail "the probe read no domain: $m"
    # The settings' check agrees with the reads: a browser that is read shows its pages.
    echo "$m" | grep -q " consent=granted " || e2e_fail "the consent check refused a browser read: $m"
    mean=$(echo "$m" | sed 's/.*cpu_ms_mean=\([0-9.]*\).*/\1/')
    python3 -c "import sys; sys.exit(0 if float('$mean') <= 20 else 1)" ||
        e2e_fail "one read costs more than 20 ms of processor time: $m"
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
[ "$segments_off" -gt "$segments_on" ] || e2e_fail "no browser segment was recorded with browser context off"
[ "$domains_off" -eq "$domains_on" ] || e2e_fail "a domain was recorded with browser context off"
echo "PASS in $(($(date +%s) - started)) s"

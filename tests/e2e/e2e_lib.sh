# shellcheck shell=bash
# Shared by the end-to-end scripts (sourced, not run): a virtual display on a number the X
# server picks itself, openbox on it, a private application environment, and waits that are
# all bounded and say which step they were waiting for when they give up.
#
# A script sets `work` (a temporary folder) before calling e2e_start_display, and adds every
# background process it starts to `e2e_pids`.

e2e_pids=()
e2e_logs=()

# Skips the test (CTest's SKIP_RETURN_CODE) when a tool it needs is missing.
e2e_require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

e2e_note() { echo "[$(date +%H:%M:%S)] $*"; }

# Ends the test: says what failed, shows the logs of the applications started so far (a
# sanitizer's report whole, else the end), and keeps a screenshot of the display when
# E2E_ARTIFACTS names a folder.
e2e_fail() {
    echo "FAIL: $*"
    local log lines
    for log in "${e2e_logs[@]}"; do
        [ -s "$log" ] || continue
        lines=60
        grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log" && lines=2000
        sed "s|^|  $(basename "$log"): |" "$log" | tail -n "$lines"
    done
    e2e_screenshot failure
    exit 1
}

# Runs the command every 0.2 s until it succeeds; after `seconds` the test fails with
# "<step> (waited N s)".
e2e_wait() {
    local seconds=$1 step=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -ge "$deadline" ] && e2e_fail "$step (waited $seconds s)"
        sleep 0.2
    done
}

# xdotool with a bound of its own, so a display that stops answering cannot hang a step.
e2e_xdo() {
    timeout 10 xdotool "$@"
}

# Saves a PNG of the whole display as E2E_ARTIFACTS/<name>.png, when that folder is set.
e2e_screenshot() {
    [ -n "${E2E_ARTIFACTS:-}" ] && [ -n "${DISPLAY:-}" ] || return 0
    mkdir -p "$E2E_ARTIFACTS"
    timeout 10 import -window root "$E2E_ARTIFACTS/$1.png" >/dev/null 2>&1 || true
}

# Starts Xvfb on a display number it finds free itself (-displayfd writes the number once the
# server accepts connections) and asks for its root window; exits 77 when no server can be
# started. Returns 1, the server stopped, when its display does not answer.
e2e_start_xvfb() {
    local number=
    rm -f "$work/display"
    mkfifo "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" \
        >>"$work/xvfb.log" 2>&1 &
    e2e_xvfb=$!
    e2e_pids+=("$e2e_xvfb")
    # The read ends with the number, or at once when the server ends without writing one.
    if ! read -r -t 30 number <"$work/display" || ! [[ $number =~ ^[0-9]+$ ]]; then
        echo "SKIP: Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
        exit 77
    fi
    export DISPLAY=:$number
    timeout 10 xprop -root >/dev/null 2>"$work/display-error" && return 0
    {
        echo "display $DISPLAY did not answer; its server is $(kill -0 "$e2e_xvfb" 2>/dev/null ||
            echo "not ")running; xprop said: $(cat "$work/display-error")"
        ls -la /tmp/.X11-unix 2>&1
    } >>"$work/display-start.log"
    kill "$e2e_xvfb" 2>/dev/null
    return 1
}

# Waits, at most 30 s, until a window manager announces itself on the root window. The root's
# properties are watched, not polled: xprop -spy prints them once, then each one that changes.
e2e_window_manager_announced() {
    local spy_fd spy status
    exec {spy_fd}< <(exec timeout 30 xprop -root -spy 2>/dev/null)
    spy=$!
    grep -q -m1 '_NET_SUPPORTING_WM_CHECK(WINDOW): window id' <&"$spy_fd"
    status=$?
    kill "$spy" 2>/dev/null
    exec {spy_fd}<&-
    return "$status"
}

# A display of our own with openbox on it. A server whose display does not answer, or a
# window manager that ends before it takes over (seen when its 30 s are up), is started again,
# three tries each: on a busy machine another test's server may be starting or stopping beside
# ours. What each try met is kept in display-start.log, shown with the other logs when the test
# fails.
e2e_start_display() {
    e2e_logs+=("$work/xvfb.log" "$work/openbox.log" "$work/display-start.log")
    local try
    for try in 1 2 3; do
        e2e_start_xvfb && break
        [ "$try" -lt 3 ] || e2e_fail "no display of our own answered (three servers tried)"
    done
    for try in 1 2 3; do
        openbox --sm-disable >>"$work/openbox.log" 2>&1 &
        local openbox=$!
        e2e_pids+=("$openbox")
        e2e_window_manager_announced && return 0
        kill -0 "$openbox" 2>/dev/null && break
        echo "openbox ended before it took over $DISPLAY (try $try)" >>"$work/display-start.log"
    done
    e2e_fail "openbox did not take over the display $DISPLAY"
}

# Serves the files of $work/www over HTTP on two loopback hosts, 127.0.0.1 and 127.0.0.2 (two
# hosts, so two domains), each on a port its server picks; sets `www1` and `www2` to their
# addresses (http://host:port).
e2e_serve_www() {
    local host
    for host in 127.0.0.1 127.0.0.2; do
        (cd "$work/www" && exec python3 -u -m http.server 0 --bind "$host") \
            >"$work/http-$host.log" 2>&1 &
        e2e_pids+=($!)
    done
    e2e_wait 10 "the local web servers did not start" e2e_www_serving
    www1=http://127.0.0.1:$(e2e_www_port 127.0.0.1)
    www2=http://127.0.0.2:$(e2e_www_port 127.0.0.2)
}
e2e_www_port() { sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/http-$1.log" | head -1; }
e2e_www_serving() { [ -n "$(e2e_www_port 127.0.0.1)" ] && [ -n "$(e2e_www_port 127.0.0.2)" ]; }

# Makes a Firefox profile folder that starts without first-run pages, update checks or
# questions about being the default browser.
e2e_firefox_profile() {
    mkdir -p "$1"
    cat >"$1/user.js" <<'PREFS'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("app.update.disabledForTesting", true);
PREFS
}

# Points the application at a store folder and private configuration and data folders under
# $work, with our desktop file installed as the build installs it, so our windows carry our
# own identity.
# Runs the calling script again inside a private session bus (the single-instance hand-over
# must reach no other copy), then makes its work folder, removed at exit. Call it with "$@".
e2e_begin_private_session() {
    if [ -z "${MARROWBY_E2E_INNER:-}" ]; then
        MARROWBY_E2E_INNER=1 exec dbus-run-session -- "$0" "$@"
    fi
    work=$(mktemp -d)
    trap e2e_cleanup EXIT
}

# One known zone and locale, so seeded clock times, the keys that walk time fields and the
# texts checked mean the same on every machine; Qt's own xcb platform and file dialog.
e2e_fixed_locale() {
    export TZ=Europe/Berlin LANG=en_US.UTF-8
    unset LC_ALL LANGUAGE QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP
    export QT_QPA_PLATFORM=xcb
}

e2e_private_environment() {
    local source_dir=$1
    export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
    mkdir -p "$work/data/applications" "$work/config"
    cp "$source_dir/data/dev.tamberwick.marrowby.desktop" "$work/data/applications/"
    export QT_LOGGING_RULES="dev.tamberwick.marrowby.*=true"
    unset XCTestConfigurationFilePath
}

# The first visible window of a process, if any.
e2e_window_of() {
    e2e_xdo search --onlyvisible --pid "$1" 2>/dev/null | head -n 1
}

e2e_has_window() {
    [ -n "$(e2e_window_of "$1")" ]
}

# Waits for a visible window of the process and sets `e2e_window` to its id (a variable, not
# output: a failure inside $(...) would end only the subshell).
e2e_await_window() {
    local pid=$1 step=$2 seconds=${3:-60}
    e2e_wait "$seconds" "$step" e2e_has_window "$pid"
    # shellcheck disable=SC2034 # read by the scripts
    e2e_window=$(e2e_window_of "$pid")
}

# Starts the application binary $1 with its output in $2, as copy $3 (named in failures), and
# waits for its window and for capture to start; sets `e2e_app_pid` and `e2e_window`.
e2e_launch() {
    local binary=$1 log=$2 copy=$3
    "$binary" >"$log" 2>&1 &
    e2e_app_pid=$!
    e2e_pids+=("$e2e_app_pid")
    e2e_await_window "$e2e_app_pid" "$copy's window did not appear"
    e2e_wait 30 "$copy did not start capture" grep -q "Capture started" "$log"
}

e2e_is_active() {
    [ "$(e2e_xdo getactivewindow 2>/dev/null)" = "$1" ]
}

# Activates a window through the window manager and waits until it is the active one.
e2e_activate() {
    local window=$1 step=$2
    local deadline=$((SECONDS + 20))
    until e2e_is_active "$window"; do
        [ "$SECONDS" -ge "$deadline" ] && e2e_fail "$step (waited 20 s)"
        e2e_xdo windowactivate "$window" >/dev/null 2>&1
        sleep 0.3
    done
}

# Stops the processes started, politely and then for good, within a few seconds.
e2e_cleanup() {
    local pid
    for pid in "${e2e_pids[@]}"; do kill "$pid" 2>/dev/null; done
    local deadline=$((SECONDS + 5))
    for pid in "${e2e_pids[@]}"; do
        while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$work"
}

# Driving the application started as $app_pid: its windows by title, keys and typed text.
windows_named() {
    e2e_xdo search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null
}
has_window_named() { [ -n "$(windows_named "$1")" ]; }
no_window_named() { [ -z "$(windows_named "$1")" ]; }

# Waits for a window of the application whose title matches, and activates it.
await_window() {
    local pattern=$1 why=$2 seconds=${3:-30}
    e2e_wait "$seconds" "$why" has_window_named "$pattern"
    e2e_window=$(windows_named "$pattern" | head -n 1)
    e2e_activate "$e2e_window" "$why: it never became the active window"
}

await_closed() {
    e2e_wait "${3:-30}" "$2" no_window_named "$1"
}

key() {
    e2e_xdo key --clearmodifiers --delay 80 "$@" || e2e_fail "xdotool could not send $*"
    sleep 0.3
}

type_text() {
    e2e_xdo type --clearmodifiers --delay 40 "$1" || e2e_fail "xdotool could not type $1"
    sleep 0.3
}

# Sends the keys again every 5 s, for at most 40 s, until the check holds. A review still
# loading its day, or still storing the last edit, leaves its commands disabled, so a key that
# had no effect is sent again; only for keys whose repetition does nothing more once they have
# taken effect (opening a sheet, marking a day ready).
retry_keys() {
    local check=$1 why=$2
    shift 2
    local deadline=$((SECONDS + 40)) again
    until "$check"; do
        [ "$SECONDS" -ge "$deadline" ] && e2e_fail "$why (waited 40 s)"
        key "$@"
        again=$((SECONDS + 5))
        while [ "$SECONDS" -lt "$again" ] && ! "$check"; do sleep 0.2; done
    done
}

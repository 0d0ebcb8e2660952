#!/usr/bin/env bash
# The real application on a Wayland desktop, end to end: under a headless compositor (sway,
# KWin with a virtual output, or GNOME Shell with a virtual monitor and Marrowby's extension) it
# records two native Wayland windows with different app ids
# and titles, focused in turn, into a temporary store; and the compositor's idle notification,
# read through the application's own Wayland source, reports the user idle after its time-out
# (and, where a virtual keyboard can type, active again after a key press).
# Sway refuses to run as root, so as root the test runs the whole session as an unprivileged
# user with its own runtime folder and session bus.
# Under sway the windows are foot terminals; under KWin and GNOME Shell (where foot cannot start
# without a real output) they are a small Qt client of our own. GNOME Shell lets no client
# focus another's window, so there the second window takes the focus by opening and gives it
# back by closing.
# Usage: wayland_capture_e2e.sh sway|kwin|gnome <marrowby binary> <idle probe binary> <window binary>
set -u
compositor=$1
app=$2
probe=$3
window=$4
user=marrowby-e2e
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"

if [ -z "${MARROWBY_E2E_INNER:-}" ]; then
    case $compositor in
    sway) needed=(sway swaymsg foot wtype) ;;
    kwin) needed=(kwin_wayland) ;;
    gnome) needed=(gnome-shell gsettings dbus-daemon) ;;
    *) echo "usage: $0 sway|kwin|gnome <marrowby> <probe> <window>"; exit 2 ;;
    esac
    e2e_require "${needed[@]}" sqlite3 dbus-run-session timeout
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    chmod 755 "$work"
    mkdir -p "$work/runtime" "$work/home" "$work/store" "$work/config" "$work/data/applications"
    cp "$(dirname "$0")/../../data/dev.tamberwick.marrowby.desktop" "$work/data/applications/"
    chmod 700 "$work/runtime"
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        id "$user" >/dev/null 2>&1 ||
            useradd --system --no-create-home --shell /usr/sbin/nologin "$user" 2>/dev/null
        id "$user" >/dev/null 2>&1 || { echo "SKIP: no unprivileged user for the compositor"; exit 77; }
        chown -R "$user" "$work"
        as_user=(runuser -u "$user" --)
    fi
    if [ "$compositor" = kwin ]; then
        # kwin_wayland carries a file capability (CAP_SYS_RESOURCE) that a container may not be
        # allowed to grant, which makes it fail to start at all; a copy without it runs the
        # same. It must keep its name: KWin's own platform plugin checks it.
        mkdir -p "$work/kwin"
        cp "$(command -v kwin_wayland)" "$work/kwin/kwin_wayland"
        chmod 755 "$work/kwin" "$work/kwin/kwin_wayland"
    fi
    if [ "$compositor" = gnome ]; then
        # Marrowby's extension, as the user has it once installed and turned on.
        extensions="$work/home/.local/share/gnome-shell/extensions"
        mkdir -p "$extensions"
        cp -r "$(dirname "$0")/../../data/gnome-shell/marrowby@tamberwick.dev" "$extensions/"
        [ "$(id -u)" -ne 0 ] || chown -R "$user" "$work/home"
    fi
    "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
        LANG=C.UTF-8 MARROWBY_E2E_INNER=1 MARROWBY_E2E_WORK="$work" \
        dbus-run-session -- "$0" "$@"
    exit $?
fi

# Inside: the test user's own session bus; everything below runs as that user.
work=$MARROWBY_E2E_WORK
trap e2e_cleanup EXIT
e2e_logs+=("$work/compositor.log" "$work/app.log" "$work/probe.log")

if [ "$compositor" = sway ]; then
    printf 'xwayland disable\n' >"$work/sway.conf"
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$work/sway.conf" >"$work/compositor.log" 2>&1 &
    e2e_pids+=($!)
    sway_sockets() {
        socket=$(cd "$work/runtime" && ls wayland-? 2>/dev/null | head -1)
        ipc=$(ls "$work/runtime"/sway-ipc.*.sock 2>/dev/null | head -1)
        [ -n "$socket" ] && [ -n "$ipc" ]
    }
    e2e_wait 10 "step 1: headless sway did not open its sockets" sway_sockets
    export SWAYSOCK=$ipc XDG_CURRENT_DESKTOP=sway
    source_line="windows come from the compositor's toplevel list"
    focus() { timeout 10 swaymsg "[app_id=$1] focus" >/dev/null 2>&1; }
    open_window() { foot --app-id "$1" --title "$2" sleep 600 >/dev/null 2>&1 & }
    has_window() { timeout 10 swaymsg -t get_tree 2>/dev/null | grep -q "\"app_id\": \"$1\""; }
elif [ "$compositor" = gnome ]; then
    # GNOME Shell wants a system bus (for logind, which it does without); a private one serves.
    dbus-daemon --session --address="unix:path=$work/system-bus" --nofork >/dev/null 2>&1 &
    e2e_pids+=($!)
    e2e_wait 5 "step 1: the stand-in system bus did not start" test -S "$work/system-bus"
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/system-bus"
    gsettings set org.gnome.shell disable-user-extensions false
    gsettings set org.gnome.shell enabled-extensions "['marrowby@tamberwick.dev']"
    gnome-shell --headless --wayland --no-x11 --virtual-monitor 1280x720 \
        >"$work/compositor.log" 2>&1 &
    e2e_pids+=($!)
    shell_call() {
        timeout 30 gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell "$@"
    }
    overview() { shell_call --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive 2>/dev/null; }
    shell_socket() {
        socket=$(cd "$work/runtime" && ls wayland-? 2>/dev/null | head -1)
        [ -n "$socket" ]
    }
    e2e_wait 30 "step 1: GNOME Shell did not open its socket" shell_socket
    # The shell opens on its overview, where no window has the focus; a user leaves it.
    in_overview() { overview | grep -q true; }
    e2e_wait 30 "step 1: GNOME Shell did not finish starting" in_overview
    shell_call --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive "<false>" \
        >/dev/null || e2e_fail "step 1: GNOME Shell's overview could not be left"
    timeout 30 gdbus call --session --dest dev.tamberwick.marrowby.FocusedWindow \
        --object-path /dev/tamberwick/marrowby/FocusedWindow \
        --method dev.tamberwick.marrowby.FocusedWindow.GetFocusedWindow >/dev/null ||
        e2e_fail "step 1: GNOME Shell does not run Marrowby's extension"
    export XDG_CURRENT_DESKTOP=GNOME
    source_line="GNOME Shell runs the Marrowby extension"
    open_window() { QT_QPA_PLATFORM=wayland "$window" "$1" "$2" "$1" >/dev/null 2>&1 & }
    focused_app() {
        timeout 10 gdbus call --session --dest dev.tamberwick.marrowby.FocusedWindow \
            --object-path /dev/tamberwick/marrowby/FocusedWindow \
            --method dev.tamberwick.marrowby.FocusedWindow.GetFocusedWindow 2>/dev/null |
            sed -n "s/^(true, [a-z]*, '\([^']*\)'.*/\1/p"
    }
else
    socket=marrowby-kwin
    QT_LOGGING_RULES="kwin_scripting=true" "$work/kwin/kwin_wayland" --virtual --no-lockscreen --no-global-shortcuts --socket "$socket" \
        --width 1024 --height 768 >"$work/compositor.log" 2>&1 &
    e2e_pids+=($!)
    kwin_ready() {
        [ -S "$work/runtime/$socket" ] &&
            dbus-send --session --print-reply --reply-timeout=5000 --dest=org.kde.KWin /Scripting \
                org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1
    }
    e2e_wait 20 "step 1: KWin did not open its socket and scripting" kwin_ready
    export XDG_CURRENT_DESKTOP=KDE
    source_line="KWin runs the window script"
    # KWin takes requests to activate a window from its own scripts only: load one per request.
    kwin_script() {
        local name=marrowby-e2e-$RANDOM
        printf '%s\n' "$1" >"$work/$name.js"
        dbus-send --session --print-reply --dest=org.kde.KWin /Scripting \
            org.kde.kwin.Scripting.loadScript string:"$work/$name.js" string:"$name" >/dev/null 2>&1 &&
            dbus-send --session --print-reply --dest=org.kde.KWin /Scripting \
                org.kde.kwin.Scripting.start >/dev/null 2>&1
        local status=$?
        sleep 0.3
        dbus-send --session --print-reply --dest=org.kde.KWin /Scripting \
            org.kde.kwin.Scripting.unloadScript string:"$name" >/dev/null 2>&1
        return $status
    }
    focus() {
        kwin_script "var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < list.length; ++i)
    if (String(list[i].resourceClass) === '$1') {
        if (workspace.windowList) workspace.activeWindow = list[i]; else workspace.activeClient = list[i];
    }"
    }
    open_window() { QT_QPA_PLATFORM=wayland "$window" "$1" "$2" "$1" >/dev/null 2>&1 & }
    # A script's print() lands in KWin's log.
    has_window() {
        grep -q "marrowby-e2e-window $1" "$work/compositor.log" && return 0
        kwin_script "var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < list.length; ++i)
    if (String(list[i].resourceClass) === '$1') print('marrowby-e2e-window $1');" >/dev/null
        grep -q "marrowby-e2e-window $1" "$work/compositor.log"
    }
fi
export WAYLAND_DISPLAY=$socket XDG_SESSION_TYPE=wayland

# The application, as a native Wayland client. On GNOME Shell its own window would keep the
# focus from the test's windows (GNOME gives a new window the focus only when the user has not
# just used another), so there it draws off screen: capture does not depend on its windows.
app_platform=wayland
[ "$compositor" = gnome ] && app_platform=offscreen
BREVANTILE_STORE_DIRECTORY="$work/store" XDG_CONFIG_HOME="$work/config" \
    XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=$app_platform \
    QT_LOGGING_RULES="dev.tamberwick.marrowby.*=true" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
e2e_pids+=($app_pid)
e2e_wait 15 "step 2: capture did not start" grep -q "Capture started" "$work/app.log"
grep -q "$source_line" "$work/app.log" ||
    e2e_fail "step 2: the $compositor session did not choose its window source"

if [ "$compositor" = gnome ]; then
    has_focus() { [ "$(focused_app)" = "$1" ]; }
    wait_focus() { # app id, step
        e2e_wait 15 "$2: GNOME Shell did not give $1 the focus" has_focus "$1"
    }
    open_window alphanotes "Quarterly report draft"
    e2e_pids+=($!)
    wait_focus alphanotes "step 3"
    sleep 1.5
    open_window betaterm "Build log for release"
    second=$!
    e2e_pids+=($second)
    wait_focus betaterm "step 4"
    sleep 1.5
    kill "$second"
    wait_focus alphanotes "step 4"
    sleep 1.5
else
    open_window alphanotes "Quarterly report draft"
    e2e_pids+=($!)
    open_window betaterm "Build log for release"
    e2e_pids+=($!)
    for id in alphanotes betaterm; do
        e2e_wait 8 "step 3: the $id window did not appear" has_window "$id"
    done
    sleep 1
    for id in alphanotes betaterm alphanotes betaterm; do
        focus "$id" || e2e_fail "step 4: $compositor could not focus $id"
        sleep 1.5
    done
fi

# Idleness: no input for longer than the notification's time-out, then a key press (where a
# virtual keyboard can type: not on KWin or GNOME Shell).
resume=yes
[ "$compositor" = sway ] || resume=no
"$probe" 6 "$resume" "$compositor" >"$work/probe.log" 2>&1 &
probe_pid=$!
e2e_pids+=($probe_pid)
e2e_wait 25 "step 5: the compositor did not report idleness" grep -q "idle reported" "$work/probe.log"
if [ "$resume" = yes ]; then
    timeout 10 wtype x >/dev/null 2>&1 || e2e_fail "step 5: wtype could not type"
fi
probe_gone() { ! kill -0 "$probe_pid" 2>/dev/null; }
e2e_wait 30 "step 5: the idle source did not see the key press in time" probe_gone
wait "$probe_pid" || e2e_fail "step 5: the idle source did not see the key press"
sed 's/^/  probe: /' "$work/probe.log"

kill -TERM "$app_pid"
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
e2e_wait 10 "step 6: the application did not quit within 10 s of SIGTERM" app_gone
wait "$app_pid"

store=$work/store/Marrowby.store
rows=$(sqlite3 "$store" "SELECT IFNULL(bundleIdentifier, kindRaw) || '|' || IFNULL(contextTitle, '') || '|' || printf('%.1f', \"end\" - start) FROM ActivitySegmentEntity ORDER BY start;") ||
    e2e_fail "step 7: the store could not be read"
echo "$rows" | sed 's/^/  segment: /'
echo "$rows" | grep -q "^alphanotes|Quarterly report draft|" || e2e_fail "step 7: no segment of the first window"
echo "$rows" | grep -q "^betaterm|Build log for release|" || e2e_fail "step 7: no segment of the second window"
if [ "$compositor" = gnome ]; then
    order=$(echo "$rows" | cut -d'|' -f1 | grep -E '^(alphanotes|betaterm)$' | uniq | tr '\n' ' ')
    [ "$order" = "alphanotes betaterm alphanotes " ] ||
        e2e_fail "step 7: the windows' segments do not alternate as the focus did ($order)"
fi
echo "PASS"

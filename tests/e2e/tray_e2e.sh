#!/usr/bin/env bash
# The real application's tray, end to end, through the session bus as desktops with a status
# notifier tray see it (Plasma, XFCE, GNOME with AppIndicator support): a stand-in watcher is
# the tray; the test reads the icon's tooltip and menu and clicks menu items as the tray does.
# Pausing and resuming from the menu leave the pause in the store; the window closed to the
# tray comes back through "Open Review"; "Quit" ends the application in order.
# Usage: tray_e2e.sh <marrowby binary> <marrowby_e2e_tray_host binary>
set -u
app=$1
host=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
e2e_require Xvfb openbox xdotool xprop sqlite3 dbus-run-session gdbus python3 timeout
e2e_begin_private_session "$@"
e2e_fixed_locale
e2e_start_display
export BREVANTILE_STORE_DIRECTORY=$work/store
e2e_private_environment "$here/../.."
e2e_logs+=("$work/app.log" "$work/host.log")
store=$work/store/Marrowby.store
# gdbus writes the menu's labels in the locale's encoding.
gdbus() { LC_ALL=C.UTF-8 command gdbus "$@"; }

e2e_note "starting the tray"
# The tray ends with the test: its input is a pipe nobody writes to.
mkfifo "$work/host.in"
"$host" <"$work/host.in" >"$work/host.log" 2>&1 &
e2e_pids+=("$!")
exec 7>"$work/host.in"
e2e_wait 15 "the tray did not come up on the session bus" grep -q "^ready" "$work/host.log"

e2e_note "starting the application"
e2e_launch "$app" "$work/app.log" "the application"
app_pid=$e2e_app_pid
e2e_wait 20 "the application put no icon in the tray" grep -q "^item " "$work/host.log"
read -r _ item item_path < <(grep "^item " "$work/host.log" | head -n 1)
e2e_note "tray icon: $item $item_path"

item_property() {
    gdbus call --session --dest "$item" --object-path "$item_path" \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
menu_path=$(item_property Menu | sed -n "s/^(<objectpath '\(.*\)'>,)$/\1/p")
[ -n "$menu_path" ] || e2e_fail "the tray icon has no menu (Menu: $(item_property Menu))"

# The menu as the tray shows it: it tells the application the menu is about to open, then
# reads its layout. Prints "<id>\t<label>" for every item, submenus' items too.
menu_items() {
    gdbus call --session --dest "$item" --object-path "$menu_path" \
        --method com.canonical.dbusmenu.AboutToShow 0 >/dev/null 2>&1
    gdbus call --session --dest "$item" --object-path "$menu_path" \
        --method com.canonical.dbusmenu.GetLayout -- 0 -1 "@as []" |
        LC_ALL=C.UTF-8 python3 -c '
import re, sys
# gdbus prints an item as (id, {..., label: <text>, ...}, [...]) with its texts in single
# quotes (\x27).
item = r"\((\d+), \{[^{}]*?\x27label\x27: <\x27((?:[^\x27\\]|\\.)*)\x27>"
for number, label in re.findall(item, sys.stdin.read()):
    print(number + "\t" + label.replace("_", ""))'
}

menu_labels() { menu_items | cut -f2 | paste -sd '|'; }

# Finds the item labelled $1 in the opened menu, submenus included, and clicks it as the tray
# does.
click() {
    local label=$1 id
    id=$(menu_items | awk -F '\t' -v label="$label" '$2 == label {print $1; exit}')
    [ -n "$id" ] || e2e_fail "the tray menu has no \"$label\" (it holds: $(menu_labels))"
    gdbus call --session --dest "$item" --object-path "$menu_path" \
        --method com.canonical.dbusmenu.Event "$id" clicked "<0>" 0 >/dev/null ||
        e2e_fail "the tray could not click \"$label\""
}

menu_has() { menu_items | cut -f2 | grep -qxF "$1"; }

e2e_note "reading the icon and its menu"
for label in "Open Review" "Pause" "15 Minutes" "Settings…" "Quit Marrowby"; do
    menu_has "$label" || e2e_fail "the tray menu lacks \"$label\" (it holds: $(menu_labels))"
done
item_property ToolTip | grep -q "Capturing" || e2e_fail "the tray icon's tooltip does not say capture is on: $(item_property ToolTip)"

e2e_note "pausing from the tray"
click "15 Minutes"
e2e_wait 10 "the tray menu did not offer Resume after the pause" menu_has "Resume"
item_property ToolTip | grep -q "Paused until" || e2e_fail "the tray icon's tooltip does not say capture is paused: $(item_property ToolTip)"
sleep 2
e2e_note "resuming from the tray"
click "Resume"
e2e_wait 10 "the tray menu did not offer Pause after resuming" menu_has "Pause"
paused_gap() {
    [ "$(sqlite3 "$store" "SELECT COUNT(*) FROM ActivitySegmentEntity
        WHERE kindRaw = 'gap' AND gapReasonRaw = 'capturePaused' AND \"end\" - start >= 1.5;")" -ge 1 ]
}
e2e_wait 15 "the pause from the tray is not in the store" paused_gap

e2e_note "closing the window to the tray and opening it from there"
# The first-run setup comes up over the main window; it is closed first, as a user may.
# Closes the window $1 with the window manager's alt+F4, as a user does, until `$2` holds: the
# key goes to the active window, and under load the keyboard focus may follow the activation
# late, so an unanswered close is sent again (the window activated again), for at most 30 s.
# (Keys sent to a named window instead also take the main window down with the setup window; a
# bare Qt program does the same, so the test does not send them that way.)
close_with_keys() {
    local window=$1 closed=$2 why=$3 deadline=$((SECONDS + 30)) again
    until "$closed"; do
        [ "$SECONDS" -ge "$deadline" ] && e2e_fail "$why (waited 30 s)"
        e2e_activate "$window" "$why: it never became the active window"
        sleep 0.3
        e2e_xdo key alt+F4 || e2e_fail "xdotool could not send alt+F4"
        again=$((SECONDS + 5))
        while [ "$SECONDS" -lt "$again" ] && ! "$closed"; do sleep 0.2; done
    done
}
setup_closed() { no_window_named '^Setup'; }
no_window_left() { ! e2e_has_window "$app_pid"; }
await_window '^Setup' "the first-run setup did not appear"
close_with_keys "$e2e_window" setup_closed "the setup window did not close"
main_window=$(e2e_window_of "$app_pid")
[ -n "$main_window" ] || e2e_fail "the main window closed with the setup window"
close_with_keys "$main_window" no_window_left "the window did not close to the tray"
kill -0 "$app_pid" 2>/dev/null || e2e_fail "closing the window ended the application"
click "Open Review"
e2e_await_window "$app_pid" "Open Review in the tray did not bring the window back"

e2e_note "quitting from the tray"
click "Quit Marrowby"
e2e_wait 20 "Quit in the tray did not end the application" eval "! kill -0 $app_pid 2>/dev/null"
wait "$app_pid"
status=$?
[ "$status" -eq 0 ] || e2e_fail "the application exited with $status after Quit"
echo "PASS"

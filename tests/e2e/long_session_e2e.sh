#!/usr/bin/env bash
# A long session of the real application under Xvfb with openbox, driven through xdotool, that
# visits every screen and sheet and ends with SIGTERM, as a desktop session ends:
#   the first-run setup (a client, a project and a rate); then, each round,
#   review: the seeded day's open blocks ignored, the day marked ready to bill, its export sheet, the save dialog cancelled,
#   the sheet still usable, the save dialog cancelled again, the sheet cancelled;
#   capture paused and resumed;
#   records; clients: a client created, named and coloured through the colour dialog, and a
#   project added to it; rules: one added, moved down the list, its matches shown, deleted;
#   settings: an excluded application added through the file dialog, Export All Data's save
#   dialog cancelled, the history deletion sheet cancelled (and, in the last round, used);
# and at the end SIGTERM: the process must exit with status 0 after its final flush, with the
# segment it was recording in the store. Every step is checked in the store.
# LONG_SESSION_ROUNDS repeats the rounds (default 1; a round takes about 45 s, a little more
# under the sanitizers). Set E2E_ARTIFACTS to a folder to keep screenshots.
# Usage: long_session_e2e.sh <marrowby binary> <marrowby-seed-store binary>
set -u
app=$(realpath "$1")
seed=$(realpath "$2")
rounds=${LONG_SESSION_ROUNDS:-1}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
e2e_require Xvfb openbox xdotool xprop sqlite3 dbus-run-session timeout
if [ ! -x "$app" ] || [ ! -x "$seed" ]; then
    echo "FAIL: $app or $seed is not a program"
    exit 1
fi
e2e_begin_private_session "$@"
started=$SECONDS

e2e_fixed_locale
e2e_start_display
e2e_private_environment "$here/../.."
# An application to exclude, found by its desktop file.
printf '[Desktop Entry]\nType=Application\nName=Example Editor\nExec=true\n' \
    >"$work/data/applications/org.example.Editor.desktop"

step_number=0
step() {
    step_number=$((step_number + 1))
    e2e_note "round $round, step $step_number: $*"
}
shot() { e2e_screenshot "$(printf '%d-%02d' "$round" "$step_number")-$1"; }
round=0

# --- the application -----------------------------------------------------------------------

# Clicks a point of the main window, given in the window's own coordinates.
click_main() {
    focus_main
    e2e_xdo mousemove --window "$main_window" "$1" "$2" click 1 ||
        e2e_fail "xdotool could not click at $1,$2 of the main window"
    sleep 0.5
}

focus_main() { e2e_activate "$main_window" "the main window did not become active"; }
app_has_exited() { ! kill -0 "$app_pid" 2>/dev/null; }

# --- the store -----------------------------------------------------------------------------

export BREVANTILE_STORE_DIRECTORY=$work/store
store=$work/store/Marrowby.store
sql() { sqlite3 -cmd ".timeout 5000" "$store" "$1" 2>>"$work/sqlite.log"; }
store_says() { [ "$(sql "$1")" = "$2" ]; }
await_store() {
    local query=$1 expected=$2 why=$3
    local deadline=$((SECONDS + 30))
    until store_says "$query" "$expected"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "  expected: $expected"
            echo "  stored:   $(sql "$query")"
            e2e_fail "$why (waited 30 s)"
        fi
        sleep 0.2
    done
}
local_date() { echo "date($1 + 978307200, 'unixepoch', 'localtime')"; }

day=$(date -d yesterday +%F)
"$seed" --days 10 --fixed-day "$day" "$work/store" >"$work/seed.log" 2>&1 ||
    { cat "$work/seed.log"; e2e_fail "marrowby-seed-store could not seed the store"; }

log=$work/app.log
e2e_logs+=("$log")
"$app" >"$log" 2>&1 &
app_pid=$!
e2e_pids+=("$app_pid")

step "first-run setup"
await_window '^Setup' "the setup window did not appear on the first launch" 60
key Return
key Return
key Return
type_text "Long Session Studio"
key Tab
type_text "Session care"
key Tab
type_text "64"
key Return
await_store "SELECT COUNT(*) FROM ClientEntity c JOIN ProjectEntity p ON p.clientID = c.id
             WHERE c.name = 'Long Session Studio' AND p.name = 'Session care'" "1" \
    "the setup's client and project were not stored"
key Return
await_closed '^Setup' "the setup window did not close after its last page"
e2e_wait 30 "the main window did not appear" has_window_named '^Marrowby$'
main_window=$(windows_named '^Marrowby$' | head -n 1)
focus_main
# Without a tray the review screen shows its notice bar from the start; the clicks below are on
# the other screens, which have none.

export_sheet_open() { has_window_named '^Export'; }
sheet_shown() { windows_named '^Export' | grep -qx "$sheet_window"; }
sheet_gone() { ! sheet_shown; }
save_dialog_open() { has_window_named '^Save As'; }
settings_open() { has_window_named '^Settings'; }

# Presses the export sheet's default button until the save dialog opens (the button stays
# disabled until the preview is built).
press_export_until_save_dialog() {
    local deadline=$((SECONDS + 40))
    until save_dialog_open; do
        [ "$SECONDS" -ge "$deadline" ] && e2e_fail "the export sheet's Export… opened no save dialog (waited 40 s)"
        if e2e_is_active "$sheet_window"; then
            key Return
            local settle=$((SECONDS + 3))
            while [ "$SECONDS" -lt "$settle" ] && ! save_dialog_open; do sleep 0.2; done
        else
            e2e_activate "$sheet_window" "the export sheet lost the focus"
        fi
    done
}

ignored_blocks() {
    sql "SELECT COUNT(*) FROM SegmentReviewEntity r JOIN ActivitySegmentEntity s ON s.id = r.segmentID
         WHERE $(local_date s.start) = '$day' AND r.isIgnored = 1"
}
one_ignored() { [ "$(ignored_blocks)" -ge 1 ]; }
two_ignored() { [ "$(ignored_blocks)" -ge 2 ]; }
day_approved() {
    store_says "SELECT COUNT(*) FROM DayReviewApprovalEntity WHERE $(local_date dayStart) = '$day'" "1"
}
paused_gaps() { sql "SELECT COUNT(*) FROM ActivitySegmentEntity WHERE gapReasonRaw = 'capturePaused'"; }

tour() {
    step "review: the export sheet, its save dialog cancelled twice, the sheet cancelled"
    focus_main
    key ctrl+1
    # The seeded day is the day before today; a later round starts where the last one left.
    key ctrl+t
    key ctrl+bracketleft
    # Only a day ready to bill exports: its two unassigned blocks are ignored first.
    if ! day_approved; then
        retry_keys one_ignored "Next Unresolved and Delete ignored no block" ctrl+j Delete
        sleep 1.5
        retry_keys two_ignored "Next Unresolved and Delete ignored no second block" ctrl+j Delete
        sleep 1.5
    fi
    retry_keys day_approved "Mark Ready to Bill (Ctrl+Return) stored no approval of the day" ctrl+Return
    retry_keys export_sheet_open "Export… (Ctrl+E) did not open the export sheet" ctrl+e
    await_window '^Export' "the export sheet did not open"
    sheet_window=$e2e_window
    local attempt
    for attempt in 1 2; do
        press_export_until_save_dialog
        await_window '^Save As' "the save dialog did not come forward (attempt $attempt)"
        shot save-dialog
        key Escape
        await_closed '^Save As' "the save dialog did not close on Escape (attempt $attempt)"
        # The sheet says the export was cancelled and stays open.
        await_window 'canceled' "cancelling the save dialog gave no alert (attempt $attempt)"
        key Return
        await_closed 'canceled' "the cancelled export's alert did not close on Return"
        sheet_shown || e2e_fail "the export sheet closed with its save dialog"
        e2e_activate "$sheet_window" "the export sheet did not take the focus back"
    done
    key Escape
    e2e_wait 30 "the export sheet did not close on Escape" sheet_gone

    step "capture paused and resumed"
    local gaps
    gaps=$(paused_gaps)
    focus_main
    key ctrl+shift+p
    sleep 2
    key ctrl+shift+p
    await_store "SELECT COUNT(*) > $gaps FROM ActivitySegmentEntity
                 WHERE gapReasonRaw = 'capturePaused'" "1" \
        "pausing and resuming capture stored no paused stretch"

    step "records"
    key ctrl+2
    sleep 2
    shot records

    step "clients: a client named and coloured, and a project"
    key ctrl+3
    sleep 1
    key ctrl+shift+n
    await_store "SELECT COUNT(*) FROM ClientEntity WHERE name = 'New Client'" "1" \
        "New Client (Ctrl+Shift+N) stored no client"
    local client="Session Client $round"
    type_text "$client"
    key Tab
    await_store "SELECT COUNT(*) FROM ClientEntity WHERE name = '$client'" "1" \
        "the new client's name was not stored"
    key space
    await_window '^Color' "the colour dialog did not open"
    shot colour
    key alt+r
    key ctrl+a
    type_text "$((40 + round))"
    key Tab
    key Return
    await_closed '^Color' "the colour dialog did not close on OK"
    await_store "SELECT COUNT(*) FROM ClientAppearanceEntity a JOIN ClientEntity c
                 ON c.id = a.clientID WHERE c.name = '$client'" "1" \
        "the colour chosen in the colour dialog was not stored"
    click_main 453 45 # New Project
    await_store "SELECT COUNT(*) FROM ProjectEntity p JOIN ClientEntity c ON c.id = p.clientID
                 WHERE c.name = '$client'" "1" "New Project stored no project"
    type_text "Session project $round"
    key Return
    await_store "SELECT COUNT(*) FROM ProjectEntity WHERE name = 'Session project $round'" "1" \
        "the new project's name was not stored"

    step "rules: one added, moved down, its matches shown, deleted"
    focus_main
    key ctrl+4
    sleep 1
    local marker="longsession$round"
    click_main 328 45 # New Rule
    click_main 1039 151 # the title condition's text
    type_text "$marker"
    key Return
    await_store "SELECT priority FROM AttributionRuleEntity WHERE titleContains = '$marker'" "0" \
        "the new rule was not stored first in the list"
    # Dragged from the top row to below the fourth.
    focus_main
    e2e_xdo mousemove --window "$main_window" 499 87 mousedown 1
    local y
    for y in 95 109 129 159 189 209 229 240; do
        e2e_xdo mousemove --window "$main_window" 499 "$y"
        sleep 0.1
    done
    e2e_xdo mouseup 1
    await_store "SELECT priority > 0 FROM AttributionRuleEntity WHERE titleContains = '$marker'" \
        "1" "dragging the new rule down the list did not change its place"
    # The matches of the rule now first (two conditions, no conflicts: a fixed layout).
    click_main 499 87
    click_main 1121 501 # Show Matches…
    await_window '^Matches' "Show Matches… opened no sheet"
    key Escape
    await_closed '^Matches' "the matches sheet did not close on Escape"
    local row
    row=$(sql "SELECT priority FROM AttributionRuleEntity WHERE titleContains = '$marker'")
    click_main 499 $((87 + 34 * row)) # the new rule where it now stands
    shot rules
    click_main 528 45 # Delete
    await_window 'Delete this rule' "Delete asked for no confirmation"
    key shift+Tab
    key space
    await_store "SELECT COUNT(*) FROM AttributionRuleEntity WHERE titleContains = '$marker'" "0" \
        "the confirmed deletion did not remove the rule"

    step "settings: an excluded application, Export All Data cancelled, the history sheet"
    focus_main
    retry_keys settings_open "Settings… (Ctrl+,) did not open the settings window" ctrl+comma
    await_window '^Settings' "the settings window did not open"
    local settings=$e2e_window
    key ctrl+Tab # Capture
    key Tab Tab Tab # titles, browser context, Add Application…
    # From the second round on, the list of excluded applications holds one and takes a Tab.
    [ "$(sql "SELECT COUNT(*) FROM ExclusionRuleEntity")" -gt 0 ] && key Tab
    key space
    await_window '^Add Application' "Add Application… opened no application chooser"
    # The chooser lists the installed applications by name; typing narrows it to the editor.
    type_text "Example Editor"
    key Return
    await_closed '^Add Application' "the application chooser did not close"
    await_store "SELECT COUNT(*) > 0 FROM ExclusionRuleEntity
                 WHERE applicationBundleIdentifier = 'org.example.Editor'" "1" \
        "the excluded application was not stored"
    e2e_activate "$settings" "the settings window did not take the focus back"
    key ctrl+Tab # Privacy & Data, on Keep history
    key Tab      # Export…
    key space
    await_window '^Save As' "Export All Data opened no save dialog"
    shot export-all
    key Escape
    await_closed '^Save As' "Export All Data's save dialog did not close on Escape"
    e2e_activate "$settings" "the settings window did not take the focus back"
    key Tab # Delete History's Delete…
    key space
    await_window '^Recovery' "Delete History opened no sheet"
    shot history-sheet
    key Escape
    await_closed '^Recovery' "the history deletion sheet did not close on Escape"
    if [ "$round" -eq "$rounds" ]; then
        e2e_activate "$settings" "the settings window did not take the focus back"
        key space
        await_window '^Recovery' "Delete History opened no sheet the second time"
        e2e_xdo mousemove --window "$e2e_window" 641 521 click 1 # Delete selected history
        await_store "SELECT COUNT(*) FROM ActivitySegmentEntity WHERE $(local_date start) = '$day'" \
            "0" "deleting the last seven days left segments of $day"
        await_closed '^Recovery' "the history deletion sheet did not close after deleting"
    fi
    e2e_activate "$settings" "the settings window did not take the focus back"
    key alt+F4
    await_closed '^Settings' "the settings window did not close"
}

for round in $(seq 1 "$rounds"); do
    step_number=0
    tour
    app_has_exited && e2e_fail "the application ended during round $round"
done

round=end
step "SIGTERM"
focus_main
sleep 2 # capture is recording the active window
terminated_at=$(($(date +%s) - 978307200))
kill -TERM "$app_pid"
e2e_wait 20 "the application did not exit within 20 s of SIGTERM" app_has_exited
wait "$app_pid"
status=$?
[ "$status" -eq 0 ] || e2e_fail "the application exited with status $status after SIGTERM"
grep -q "Shutdown flush persisted every observed segment" "$log" ||
    e2e_fail "the application did not report its final flush"
# The segment open when the signal came was stored, ending at the signal.
await_store "SELECT MAX(\"end\") >= $terminated_at - 2 FROM ActivitySegmentEntity" "1" \
    "the segment recorded up to SIGTERM is not in the store"
! grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log" ||
    e2e_fail "the application reported a sanitizer error"
echo "PASS: $rounds round(s) in $((SECONDS - started)) s"

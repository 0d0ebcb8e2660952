#!/usr/bin/env bash
# A user's journey through the real application, under Xvfb with openbox, driven by the keyboard
# through xdotool, with every result checked on disk:
#   1. first-run setup on an empty store stores the first client, project and rate;
#   2. on a seeded day, a block is assigned through the row menu, one is split, two are merged,
#      one is ignored, missing work is added and the day is marked ready to bill;
#   3. the day is exported through the save dialog as CSV and as the timesheet PDF, and its
#      summary is copied to the clipboard; a save dialog opens in the Documents folder (XDG)
#      until a file of its kind has been saved elsewhere, and then in that folder;
#   4. Export All Data writes valid JSON, readable only by its owner, with every segment;
#   5. after Ctrl+Q and a new launch the day is still ready to bill (its summary can still be
#      copied, unchanged) and its exports are recorded.
# Set E2E_ARTIFACTS to a folder to keep a screenshot of every step (and of a failure).
# Usage: journey_e2e.sh <marrowby binary> <marrowby-seed-store binary>
set -u
app=$(realpath "$1")
seed=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
e2e_require Xvfb openbox xdotool xprop xclip sqlite3 pdftotext python3 dbus-run-session timeout \
    import identify
if [ ! -x "$app" ] || [ ! -x "$seed" ]; then
    echo "FAIL: $app or $seed is not a program"
    exit 1
fi
e2e_begin_private_session "$@"
started=$SECONDS

e2e_fixed_locale
e2e_start_display
e2e_private_environment "$here/../.."
out=$work/out
mkdir -p "$out"
cd "$out" || e2e_fail "the output folder could not be entered"
# The user's Documents folder, as the desktop names it; the save dialogs start there, never in
# the folder the application was started from.
documents=$work/documents
mkdir -p "$documents"
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$documents" >"$XDG_CONFIG_HOME/user-dirs.dirs"

step_number=0
step() {
    step_number=$((step_number + 1))
    e2e_note "step $step_number: $*"
}
shot() { e2e_screenshot "$(printf '%02d' "$step_number")-$1"; }

# --- the application -----------------------------------------------------------------------

launches=0
launch() {
    launches=$((launches + 1))
    export BREVANTILE_STORE_DIRECTORY=$1
    store=$1/Marrowby.store
    local log=$work/app-$launches.log
    e2e_logs+=("$log")
    "$app" >"$log" 2>&1 &
    app_pid=$!
    e2e_pids+=("$app_pid")
    await_window '^Marrowby$' "the main window did not appear (launch $launches)" 60
    main_window=$e2e_window
}


# After an edit has reached the store the review reloads the day; its next command waits.
settle() { sleep 1.5; }

focus_main() {
    e2e_activate "$main_window" "the main window did not become active"
}

app_has_exited() { ! kill -0 "$app_pid" 2>/dev/null; }

quit_with_ctrl_q() {
    focus_main
    key ctrl+q
    e2e_wait 20 "the application did not quit within 20 s of Ctrl+Q" app_has_exited
    wait "$app_pid"
    local status=$?
    [ "$status" -eq 0 ] || e2e_fail "the application exited with status $status after Ctrl+Q"
}

# --- the store -----------------------------------------------------------------------------

sql() {
    sqlite3 -cmd ".timeout 5000" "$store" "$1" 2>>"$work/sqlite.log"
}
store_says() {
    [ "$(sql "$1")" = "$2" ]
}
# Waits until the query gives the expected text; on time-out shows what the store holds.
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

local_time() { echo "time($1 + 978307200, 'unixepoch', 'localtime')"; }
local_date() { echo "date($1 + 978307200, 'unixepoch', 'localtime')"; }

# --- 1. first-run setup --------------------------------------------------------------------

# The distinct colours of a window as drawn on the display.
colours_of() {
    timeout 10 import -window "$1" "$work/window.png" 2>/dev/null &&
        identify -format '%k' "$work/window.png" 2>/dev/null
}
# A window that paints itself draws its texts and buttons; an unpainted one is one flat colour.
painted() {
    local colours
    colours=$(colours_of "$1")
    [ "${colours:-0}" -gt 8 ]
}

step "first-run setup on an empty store"
launch "$work/first-store"
# Before anything raises or activates it, the setup window paints itself within 5 s of
# appearing; it must not stay black until something exposes it.
e2e_wait 30 "the setup window did not appear on the first launch" has_window_named '^Setup'
e2e_wait 5 "the setup window stayed one flat colour after it appeared" \
    painted "$(windows_named '^Setup' | head -n 1)"
await_window '^Setup' "the setup window did not appear on the first launch"
shot setup
# Welcome, privacy and window titles: Return is each page's primary button.
key Return
key Return
key Return
type_text "Harbor Lane Studio"
key Tab
type_text "Website care"
key Tab
type_text "72.50"
shot first-client
key Return
await_store "SELECT c.name || '|' || p.name || '|' || b.hourlyRate FROM ClientEntity c
             JOIN ProjectEntity p ON p.clientID = c.id JOIN ClientBillingEntity b ON b.clientID = c.id" \
    "Harbor Lane Studio|Website care|72.5" \
    "the first client, project and rate from the setup were not stored"
shot ready
key Return
await_closed '^Setup' "the setup window did not close after its last page"
quit_with_ctrl_q

# --- 2. review of a seeded day -------------------------------------------------------------

day=$(date -d yesterday +%F)
step "seeding a store with a known day, $day"
"$seed" --days 10 --fixed-day "$day" "$work/seeded-store" >"$work/seed.log" 2>&1 ||
    { cat "$work/seed.log"; e2e_fail "marrowby-seed-store could not seed the store"; }
# How many segments the seeding wrote: how many there are depends on the weekdays the seeded
# days fall on, so the data export below is held to this count, not to a figure of its own.
seeded_segments=$(sqlite3 "$work/seeded-store/Marrowby.store" \
    "SELECT COUNT(*) FROM ActivitySegmentEntity") ||
    e2e_fail "the seeded store could not be read"
# Export… opens on the format chosen in Settings; this user chose Detailed.
python3 - "$XDG_CONFIG_HOME/Marrowby/preferences.json" <<'PY' ||
import json, os, sys
path = sys.argv[1]
values = json.load(open(path)) if os.path.exists(path) else {}
values["brevantile.export.defaultMode"] = "detailed"
json.dump(values, open(path, "w"))
PY
    e2e_fail "the export format preference could not be written"
launch "$work/seeded-store"
focus_main
sleep 1
no_window_named '^Setup' || e2e_fail "the setup window came back after the setup was completed"
key ctrl+bracketleft # Previous Day

in_day="$(local_date start) = '$day'"
segment_review() {
    echo "SELECT IFNULL(p.name, '') || '|' || r.isIgnored FROM SegmentReviewEntity r
          JOIN ActivitySegmentEntity s ON s.id = r.segmentID
          LEFT JOIN ProjectEntity p ON p.id = r.assignedProjectID
          WHERE $(local_date s.start) = '$day' AND s.contextTitle = '$1'"
}
items_of_day="SELECT $(local_time i.start) || '-' || $(local_time i.end) || ' ' || i.originRaw || ' ' ||
               p.name FROM ReviewedWorkItemEntity i JOIN ProjectEntity p ON p.id = i.projectID
               WHERE $(local_date i.start) = '$day' ORDER BY i.start"

# Until the day has loaded Next Unresolved does nothing; once anything of the day is stored the
# keys are not sent again, so a slow store cannot make them ignore a second block.
day_touched() {
    ! store_says "SELECT COUNT(*) FROM SegmentReviewEntity r JOIN ActivitySegmentEntity s
                  ON s.id = r.segmentID WHERE $(local_date s.start) = '$day'" "0"
}

step "ignoring the chat block no rule assigns (Next Unresolved, then Delete)"
shot seeded-day
retry_keys day_touched "Next Unresolved and Delete changed nothing on the seeded day" ctrl+j Delete
await_store "$(segment_review '#general | Freelance Guild | Slack')" "|1" \
    "ignoring the chat block with Delete did not reach the store"
shot ignored
settle

step "assigning the terminal block through its row menu"
key ctrl+j
key Menu
sleep 0.5
# Assign › Contoso Health › Patient portal (clients and projects in name order).
key Down Right Down Right Down
shot row-menu
key Return
# shellcheck disable=SC2088 # a window title, not a path
await_store "$(segment_review '~/src/patient-portal: pytest -x')" "Patient portal|0" \
    "assigning the terminal block through the row menu did not reach the store"
settle

split_sheet_open() { has_window_named '^Split Block'; }
missing_work_sheet_open() { has_window_named '^Add Missing Work'; }
day_approved() {
    store_says "SELECT COUNT(*) FROM DayReviewApprovalEntity WHERE $(local_date dayStart) = '$day'" "1"
}

step "splitting the contract block at its middle"
focus_main
key Down Down # past the lunch break to the contract block
retry_keys split_sheet_open "Split… (Ctrl+D) did not open the split sheet" ctrl+d
await_window '^Split Block' "the split sheet did not open"
shot split
key Return
await_closed '^Split Block' "the split sheet did not close after Save"
await_store "$items_of_day" "13:00:00-14:00:00 observed-reviewed Contract review
14:00:00-15:00:00 observed-reviewed Contract review" \
    "splitting the contract block did not store its two halves"
settle

step "merging the first two blocks (both Webshop relaunch)"
focus_main
key Home
key ctrl+m
await_store "SELECT COUNT(*) FROM ReviewedWorkItemEntity i WHERE $in_day AND
             $(local_time i.start) = '09:00:00' AND $(local_time i.end) = '10:45:00'" "1" \
    "merging the editor and browser blocks did not store one item from 09:00 to 10:45"
settle

step "adding missing work from 08:00 to 08:30"
retry_keys missing_work_sheet_open "Add Missing Work… (Ctrl+N) did not open its sheet" ctrl+n
await_window '^Add Missing Work' "the missing-work sheet did not open"
# The sheet opens on its buttons: back past Description and Billable to Client; the client and
# project pickers choose by their first letters.
key shift+Tab shift+Tab shift+Tab
type_text "Ad"
key Tab
type_text "C"
shot missing-work
key Return
await_closed '^Add Missing Work' "the missing-work sheet did not close after Save"
await_store "SELECT COUNT(*) FROM ReviewedWorkItemEntity i WHERE $in_day AND i.originRaw = 'manual'" \
    "1" "the missing work was not stored"
settle

step "marking the day ready to bill"
focus_main
retry_keys day_approved "Mark Ready to Bill (Ctrl+Return) stored no approval of the day" ctrl+Return
shot ready-to-bill
# Marking the day ready turns its remaining blocks into reviewed work as they stand.
await_store "$items_of_day" "08:00:00-08:30:00 manual Contract review
09:00:00-10:45:00 observed-reviewed Webshop relaunch
11:15:00-12:15:00 observed-reviewed Patient portal
13:00:00-14:00:00 observed-reviewed Contract review
14:00:00-15:00:00 observed-reviewed Contract review
15:00:00-16:00:00 observed-reviewed Brand refresh" \
    "the day's reviewed items are not the ones the review made"

# --- 3. exports of the day ----------------------------------------------------------------

file_exists() { [ -s "$1" ]; }

# Opens the export sheet on the shown day, with the output picker set by its first letters
# (the sheet opens with nothing focused: five Tabs pass Period, Client, Project and Format).
export_sheet_open() { has_window_named '^Export'; }
open_export_sheet() {
    focus_main
    retry_keys export_sheet_open "Export… (Ctrl+E) did not open the export sheet" ctrl+e
    await_window '^Export' "the export sheet did not open"
    sheet_window=$e2e_window
    if [ -n "$1" ]; then
        # From Period, where the sheet opens: Client, Project, the format, then Output.
        key Tab Tab Tab Tab
        type_text "$1"
    fi
}

# Presses the sheet's primary button (Return, its default) until the awaited window opens:
# the button stays disabled until the preview is built.
press_export_until() {
    local done_check=$1 why=$2
    local deadline=$((SECONDS + 40))
    until "$done_check"; do
        [ "$SECONDS" -ge "$deadline" ] && e2e_fail "$why (waited 40 s)"
        if e2e_is_active "$sheet_window"; then
            key Return
            local settle=$((SECONDS + 3))
            while [ "$SECONDS" -lt "$settle" ] && ! "$done_check"; do sleep 0.2; done
        else
            e2e_activate "$sheet_window" "$why: the export sheet lost the focus"
        fi
    done
}

save_dialog_open() { has_window_named '^Save As'; }
sheet_closed() { no_window_named '^Export'; }

# Answers the save dialog with a path typed into its file name field; a bare file name is saved
# in the folder the dialog opened in, and `expected` says which file that must give.
save_as() {
    local typed=$1 what=$2 path=${3:-$1}
    await_window '^Save As' "the save dialog for $what did not open"
    e2e_note "  the save dialog is open"
    shot "save-$what"
    key ctrl+a
    type_text "$typed"
    key Return
    e2e_wait 30 "saving $what as \"$typed\" wrote no file at $path (the dialog opened elsewhere?)" \
        file_exists "$path"
    e2e_note "  $path is written"
}

step "exporting the day as CSV through the save dialog, cancelled once, then saved"
open_export_sheet ""
shot export-csv
press_export_until save_dialog_open "the export sheet's Export… did not open the save dialog (CSV)"
await_window '^Save As' "the save dialog for CSV did not come forward"
key Escape
await_closed '^Save As' "the save dialog did not close on Escape"
# Cancelled, the sheet says so and stays open; its next export goes through.
await_window 'canceled' "cancelling the save dialog gave no alert"
key Return
await_closed 'canceled' "the cancelled export's alert did not close on Return"
has_window_named '^Export' || e2e_fail "the export sheet closed with its cancelled save dialog"
e2e_activate "$sheet_window" "the export sheet did not take the focus back after the cancel"
press_export_until save_dialog_open "the export sheet's second Export… did not open the save dialog"
save_as "$out/day.csv" CSV
await_closed '^Export' "the export sheet did not close after the CSV was saved"
python3 - "$out/day.csv" "$day" <<'PY' || e2e_fail "the CSV export is not the reviewed day"
import csv, sys
from collections import Counter
from decimal import Decimal
path, day = sys.argv[1:]
with open(path, newline="", encoding="utf-8") as f:
    rows = list(csv.DictReader(f))
    header = list(rows[0].keys()) if rows else []
print("  CSV header:", ",".join(header))
for needed in ("date", "client", "project", "actual_seconds", "billed_seconds", "rate",
               "currency", "amount"):
    assert needed in header, f"no {needed} column"
lines = Counter((r["client"], r["project"], r["actual_seconds"], r["amount"]) for r in rows)
expected = Counter({
    ("Adatum Legal", "Contract review", "1800", "60"): 1,
    ("Northwind Traders", "Webshop relaunch", "6300", "166.25"): 1,
    ("Contoso Health", "Patient portal", "3600", "110"): 1,
    ("Adatum Legal", "Contract review", "3600", "120"): 2,
    ("Fabrikam Studio", "Brand refresh", "3600", "82.5"): 1,
})
assert lines == expected, f"lines {sorted(lines.items())}"
assert all(r["date"] == day for r in rows), "a line of another day"
assert all(r["currency"] == "EUR" for r in rows), "a line without the store's currency"
actual = sum(int(r["actual_seconds"]) for r in rows)
billed = sum(int(r["billed_seconds"]) for r in rows)
amount = sum(Decimal(r["amount"]) for r in rows)
assert (actual, billed, amount) == (22500, 22500, Decimal("658.75")), (actual, billed, amount)
print(f"  CSV: {len(rows)} lines, {actual} s, EUR {amount}")
PY
await_store "SELECT totalsActualSeconds || ' ' || totalsAmount FROM ExportSnapshotEntity
             WHERE formatRaw LIKE '%CSV%' OR formatRaw LIKE '%csv%'" "22500 658.75" \
    "the CSV export was not recorded with the totals its file holds"

step "exporting the day as the timesheet PDF through the save dialog"
open_export_sheet "P"
shot export-pdf
press_export_until save_dialog_open "the export sheet's Export… did not open the save dialog (PDF)"
# The CSV went to another folder: the first PDF still starts in Documents.
save_as day.pdf PDF "$documents/day.pdf"
await_closed '^Export' "the export sheet did not close after the PDF was saved"
# Kept beside the screenshots, to be looked at as a user would.
[ -n "${E2E_ARTIFACTS:-}" ] && cp "$documents/day.pdf" "$out/day.csv" "$E2E_ARTIFACTS/" 2>/dev/null
pdf_text=$(pdftotext -layout "$documents/day.pdf" - 2>&1) || e2e_fail "pdftotext could not read the PDF: $pdf_text"
for expected in "Northwind Traders" "Webshop relaunch" "Adatum Legal" "Contract review" \
    "Contoso Health" "Patient portal" "Fabrikam Studio" "Brand refresh" "6h 15m" "658.75"; do
    grep -qF "$expected" <<<"$pdf_text" || {
        sed 's/^/  pdf: /' <<<"$pdf_text"
        e2e_fail "the timesheet PDF does not show \"$expected\""
    }
done

step "copying the day's summary"
copy_summary() {
    open_export_sheet "Cop"
    shot copy-summary
    press_export_until sheet_closed "copying the summary did not end the export sheet"
    summary=$(timeout 10 xclip -o -selection clipboard 2>/dev/null) ||
        e2e_fail "the clipboard holds no text after copying the summary"
}
copy_summary
first_summary=$summary
sed 's/^/  clipboard: /' <<<"$summary"
for expected in "Timesheet" "Northwind Traders / Webshop relaunch" "Adatum Legal / Contract review" \
    "Reviewed total: 6h 15m" "658.75"; do
    grep -qF "$expected" <<<"$summary" || e2e_fail "the copied summary does not say \"$expected\""
done
await_store "SELECT COUNT(*) FROM ExportSnapshotEntity" "3" \
    "the CSV, PDF and copied summary were not each recorded as an export"

# --- 4. Export All Data ----------------------------------------------------------------------

step "exporting all data through the save dialog"
# Paused, capture closes no segment while the export and the count below read the store.
focus_main
key ctrl+shift+p
sleep 1
settings_open() { has_window_named '^Settings'; }
retry_keys settings_open "Settings… (Ctrl+,) did not open the settings window" ctrl+comma
await_window '^Settings' "the settings window did not open"
key ctrl+Tab ctrl+Tab # General, Capture, Privacy & Data
key Tab Tab           # Keep history, Export…
shot settings
key space
save_as all.json "all data" "$documents/all.json"
mode=$(stat -c %a "$documents/all.json")
[ "$mode" = 600 ] || e2e_fail "the data export can be read by others (mode $mode, not 600)"
lists=(segments reviewedItems dayApprovals clients exportSnapshots)
counts=$(python3 - "$documents/all.json" "${lists[@]}" <<'PY'
import json, sys
document = json.load(open(sys.argv[1], encoding="utf-8"))
print(" ".join(str(len(document[name])) if isinstance(document.get(name), list) else "none"
               for name in sys.argv[2:]))
PY
) || e2e_fail "the data export is not valid JSON"
read -r -a in_file <<<"$counts"
in_store=$(sql "SELECT (SELECT COUNT(*) FROM ActivitySegmentEntity) || ' ' ||
                       (SELECT COUNT(*) FROM ReviewedWorkItemEntity) || ' ' ||
                       (SELECT COUNT(*) FROM DayReviewApprovalEntity) || ' ' ||
                       (SELECT COUNT(*) FROM ClientEntity) || ' ' ||
                       (SELECT COUNT(*) FROM ExportSnapshotEntity)")
echo "  all data (${lists[*]}): $counts; the store: $in_store"
[ "$counts" = "$in_store" ] || e2e_fail "the data export's lists ($counts) do not match the store ($in_store)"
[ "${in_file[0]}" -ge "$seeded_segments" ] ||
    e2e_fail "the data export holds ${in_file[0]} segments, fewer than the $seeded_segments seeded"

# --- 5. quit and launch again --------------------------------------------------------------

step "quitting with Ctrl+Q"
approval=$(sql "SELECT revision FROM DayReviewApprovalEntity WHERE $(local_date dayStart) = '$day'")
quit_with_ctrl_q

step "launching again: the day is still ready to bill"
launch "$work/seeded-store"
focus_main
sleep 1
key ctrl+bracketleft
sleep 1
shot relaunched
store_says "SELECT revision FROM DayReviewApprovalEntity WHERE $(local_date dayStart) = '$day'" \
    "$approval" || e2e_fail "the day's approval changed across the relaunch"
# A day that is not ready blocks its export: copying it again proves the app still sees it ready.
copy_summary
[ "$summary" = "$first_summary" ] ||
    e2e_fail "the summary copied after the relaunch differs from the first: $summary"
await_store "SELECT COUNT(*) FROM ExportDayRevisionEntity d JOIN ExportSnapshotEntity s
             ON s.id = d.snapshot WHERE $(local_date d.dayStart) = '$day' AND d.revision = '$approval'" \
    "4" "the day's four exports were not recorded at the revision marked ready"

step "exporting the day as CSV again: the dialog opens where the last CSV went"
open_export_sheet "CS"
press_export_until save_dialog_open "the export sheet's Export… did not open the save dialog (CSV again)"
save_as again.csv "CSV again" "$out/again.csv"
await_closed '^Export' "the export sheet did not close after the second CSV was saved"

step "the day's exports in Records"
focus_main
key ctrl+2
sleep 2
shot records
quit_with_ctrl_q

for log in "${e2e_logs[@]}"; do
    ! grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log" ||
        e2e_fail "the application reported a sanitizer error in $(basename "$log")"
done
echo "PASS in $((SECONDS - started)) s"

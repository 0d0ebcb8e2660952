#!/usr/bin/env bash
# The application as a user installs it: `cmake --install` into a temporary prefix (with a
# blank in its name), and the installed program started under Xvfb with openbox, with that
# prefix's data first on XDG_DATA_DIRS and nothing of ours in the user's own folders.
#   1. its window carries the installed icon (the sizes the icon theme has, drawn from its PNGs)
#      and the identity of the installed desktop entry (WM_CLASS as the entry's StartupWMClass);
#   2. Launch at login, turned on in Settings, writes an autostart entry that runs the
#      installed program, quoted, and passes desktop-file-validate;
#   3. capture starts, and after SIGTERM the store holds our own window under the desktop
#      entry's id and name.
# Set E2E_ARTIFACTS to a folder to keep screenshots and the window's icon as a PNG.
# Usage: installed_app_e2e.sh <build folder>
set -u
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
e2e_require Xvfb openbox xdotool xprop sqlite3 dbus-run-session timeout cmake python3 convert \
    desktop-file-validate
e2e_begin_private_session "$@"
e2e_fixed_locale

id=dev.tamberwick.marrowby
prefix="$work/installed prefix"
e2e_note "installing into $prefix"
timeout 120 cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    e2e_fail "cmake --install failed: $(tail -n 5 "$work/install.log")"
entry=$prefix/share/applications/$id.desktop
[ -f "$entry" ] || e2e_fail "the installation has no desktop entry"

e2e_start_display
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_DATA_DIRS="$prefix/share:/usr/share"
export BREVANTILE_STORE_DIRECTORY=$work/store
export QT_LOGGING_RULES="dev.tamberwick.marrowby.*=true"
unset XCTestConfigurationFilePath
# A returning user: the first-run setup is done, so the main window is in front.
mkdir -p "$XDG_CONFIG_HOME/Marrowby" "$XDG_DATA_HOME"
echo '{"brevantile.onboarding.completed": true}' >"$XDG_CONFIG_HOME/Marrowby/preferences.json"
e2e_logs+=("$work/app.log")

e2e_note "starting the installed program on $DISPLAY"
e2e_launch "$prefix/bin/marrowby" "$work/app.log" "the installed program"
app_pid=$e2e_app_pid
main_window=$e2e_window
e2e_activate "$main_window" "the main window did not become active"
e2e_screenshot installed-main-window

e2e_note "checking the window's identity and icon"
wm_class=$(xprop -id "$main_window" WM_CLASS)
startup_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$startup_class" ] || e2e_fail "the installed desktop entry names no StartupWMClass"
echo "$wm_class" | grep -q "= \"$startup_class\", " ||
    e2e_fail "the window's WM_CLASS ($wm_class) is not the desktop entry's $startup_class"
# _NET_WM_ICON as numbers: width, height and that many ARGB pixels, for each size in turn.
xprop -id "$main_window" -notype -len 100000000 -f _NET_WM_ICON 32c _NET_WM_ICON >"$work/icon.txt"
icon_pngs=$prefix/share/icons/hicolor
python3 - "$work/icon.txt" "$icon_pngs" "$id" "$work" <<'PY' || e2e_fail "the window does not carry the installed icon"
import os, subprocess, sys
text, theme, app_id, work = sys.argv[1:]
values = [int(v) for v in open(text).read().split("=", 1)[1].replace(",", " ").split()]
icons, at = {}, 0
while at + 2 <= len(values):
    width, height = values[at], values[at + 1]
    icons.setdefault((width, height), values[at + 2 : at + 2 + width * height])
    at += 2 + width * height
print("icon sizes on the window:", sorted(icons))
# The icon built into the program comes in four sizes; these three only the theme has.
for size in (22, 48, 512):
    if (size, size) not in icons:
        sys.exit(f"no {size}x{size} icon: the installed icon theme was not used")
# Where Qt draws a size from the PNG of that size, the pixels are the PNG's, but for the
# rounding of Qt's premultiplied alpha in the colours of translucent edge pixels.
def channels(p):
    return [(p >> shift) & 255 for shift in (24, 16, 8, 0)]
for size in (16, 48, 512):
    png = os.path.join(theme, f"{size}x{size}", "apps", app_id + ".png")
    rgba = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], capture_output=True,
                          check=True).stdout
    installed = [(rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]
                 for i in range(0, len(rgba), 4)]
    shown = icons[(size, size)]
    if len(shown) != len(installed):
        sys.exit(f"the {size}x{size} icon has {len(shown)} pixels, {png} {len(installed)}")
    for a, b in zip(shown, installed):
        (alpha_a, *rgb_a), (alpha_b, *rgb_b) = channels(a), channels(b)
        if abs(alpha_a - alpha_b) > 1 or (
                alpha_b >= 16 and max(abs(x - y) for x, y in zip(rgb_a, rgb_b)) > 2):
            sys.exit(f"the {size}x{size} icon differs from {png}: {a:#010x} for {b:#010x}")
# One size as a picture, for whoever looks at the artifacts.
pixels = icons[(48, 48)]
with open(os.path.join(work, "icon-48.rgba"), "wb") as out:
    for p in pixels:
        out.write(bytes([(p >> 16) & 255, (p >> 8) & 255, p & 255, (p >> 24) & 255]))
PY
if [ -n "${E2E_ARTIFACTS:-}" ]; then
    mkdir -p "$E2E_ARTIFACTS"
    convert -size 48x48 -depth 8 "rgba:$work/icon-48.rgba" -scale 400% "$E2E_ARTIFACTS/window-icon-48.png"
fi

e2e_note "turning Launch at login on in Settings"
settings_open() { has_window_named '^Settings'; }
retry_keys settings_open "Settings… (Ctrl+,) did not open the settings window" ctrl+comma
await_window '^Settings' "the settings window did not open"
autostart=$XDG_CONFIG_HOME/autostart/$id.desktop
key Tab # from the General tab to its switch
key space
e2e_wait 20 "turning the switch on wrote no autostart entry" test -s "$autostart"
e2e_screenshot installed-general-settings
echo "autostart entry:"
sed 's/^/  /' "$autostart"
grep -qxF "Exec=\"$prefix/bin/marrowby\"" "$autostart" ||
    e2e_fail "the autostart entry does not run the installed program"
desktop-file-validate "$autostart" >"$work/autostart.out" 2>&1 && [ ! -s "$work/autostart.out" ] ||
    e2e_fail "the autostart entry does not validate: $(cat "$work/autostart.out")"

e2e_note "quitting with SIGTERM"
kill -TERM "$app_pid"
e2e_wait 15 "the installed program did not quit after SIGTERM" eval "! kill -0 $app_pid"
wait "$app_pid"
status=$?
[ "$status" -eq 0 ] || e2e_fail "the installed program exited with status $status"
own=$(sqlite3 "$work/store/Marrowby.store" "SELECT COUNT(*) FROM ActivitySegmentEntity
    WHERE bundleIdentifier = '$id' AND applicationName = 'Marrowby';") ||
    e2e_fail "the store could not be read"
[ "$own" -ge 1 ] || e2e_fail "capture recorded no segment of our own window under $id: $(sqlite3 \
    "$work/store/Marrowby.store" "SELECT bundleIdentifier, applicationName FROM ActivitySegmentEntity;")"
echo "PASS"

#!/usr/bin/env bash
# `cmake --install` into a temporary prefix puts every file where a Linux desktop looks for it,
# and each passes its format's own check: the desktop entry (desktop-file-validate), the
# catalogue entry (appstreamcli), the icons (their sizes), the manual page (man's warnings).
# The catalogue's newest release and the manual page's header name the project's version.
# Usage: installed_tree_test.sh <build folder> <source folder> <project version> <GNOME Shell version>
set -u
build=$1
source_dir=$2
version=$3
shell_version=$4
for tool in desktop-file-validate appstreamcli identify man gzip python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/prefix
timeout 120 cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -n 5 "$work/install.log")"
echo "installed tree:"
(cd "$prefix" && find . | sort | sed 's/^/  /')

id=dev.tamberwick.marrowby
sizes=(16 22 24 32 48 64 128 256 512)
expected=(
    bin/marrowby
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/icons/hicolor/scalable/apps/$id.svg
    share/man/man1/marrowby.1.gz
)
for size in "${sizes[@]}"; do expected+=("share/icons/hicolor/${size}x$size/apps/$id.png"); done
[ -f "$source_dir/LICENSE" ] && expected+=(share/doc/marrowby/copyright)
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$wanted" ] || fail "the installed files differ from those expected:
$(diff <(echo "$wanted") <(echo "$actual"))"
[ -x "$prefix/bin/marrowby" ] || fail "the installed program cannot be run"

for size in "${sizes[@]}"; do
    got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png") ||
        fail "the ${size}px icon is not an image"
    [ "$got" = "${size}x$size" ] || fail "the ${size}px icon is $got"
done

desktop-file-validate "$prefix/share/applications/$id.desktop" >"$work/desktop.out" 2>&1
status=$?
cat "$work/desktop.out"
[ "$status" -eq 0 ] && [ ! -s "$work/desktop.out" ] || fail "the desktop entry does not validate"

appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the catalogue entry does not validate"
python3 - "$prefix/share/metainfo/$id.metainfo.xml" "$id" "$version" <<'PY' || fail "the catalogue entry does not describe this installation"
import sys, xml.etree.ElementTree as ET
component = ET.parse(sys.argv[1]).getroot()
app_id, version = sys.argv[2], sys.argv[3]
problems = []
if component.findtext("id") != app_id:
    problems.append(f"its id is {component.findtext('id')}")
if component.findtext("launchable") != app_id + ".desktop":
    problems.append(f"it launches {component.findtext('launchable')}")
releases = component.findall("releases/release")
if not releases or releases[0].get("version") != version:
    problems.append(f"its newest release is not {version}")
if not component.findall("screenshots/screenshot/image"):
    problems.append("it shows no screenshot")
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
PY

page=$prefix/share/man/man1/marrowby.1.gz
gzip -t "$page" || fail "the manual page is not compressed whole"
zcat "$page" | head -n 1 | grep -q "\"Marrowby $version\"" ||
    fail "the manual page's header does not name Marrowby $version: $(zcat "$page" | head -n 1)"
MANWIDTH=80 man --warnings -l "$page" >"$work/man.out" 2>"$work/man.err" ||
    fail "man could not show the page: $(cat "$work/man.err")"
[ ! -s "$work/man.err" ] || fail "man warns about the page: $(cat "$work/man.err")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES SIGNALS; do
    grep -q "^$section" "$work/man.out" || fail "the manual page has no $section section"
done
grep -q BREVANTILE_STORE_DIRECTORY "$work/man.out" || fail "the manual page does not name the store's variable"

# The GNOME Shell extension, asked for on its own, is the copy for the configured shell.
timeout 60 cmake --install "$build" --prefix "$work/extension" --component gnome-shell-extension \
    >"$work/extension.log" 2>&1 || fail "the extension did not install: $(tail -n 5 "$work/extension.log")"
metadata=$work/extension/share/gnome-shell/extensions/marrowby@tamberwick.dev/metadata.json
python3 - "$metadata" "$shell_version" <<'PY' || fail "the installed extension is not the one for GNOME Shell $shell_version"
import json, sys
data = json.load(open(sys.argv[1], encoding="utf-8"))
sys.exit(0 if sys.argv[2] in data["shell-version"] and data["uuid"] == "marrowby@tamberwick.dev" else 1)
PY
[ -f "$work/extension/share/gnome-shell/extensions/marrowby@tamberwick.dev/extension.js" ] ||
    fail "the installed extension has no extension.js"
echo "PASS"

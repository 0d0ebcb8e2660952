#!/usr/bin/env bash
# `cpack -G DEB` makes a Debian package of the installation: its control fields and declared
# dependencies (dpkg-deb --info), its files, all under /usr (dpkg-deb --contents), and what
# lintian says of it. Lintian's errors and warnings fail the test, except those named below
# with their reason; its other findings are shown.
# Usage: debian_package_test.sh <build folder> <project version>
set -u
build=$1
version=$2
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Known findings, each with why it stays:
#   no-copyright-file: the project has no licence yet, so there is nothing to put there;
#   initial-upload-closes-no-bugs: the package is not uploaded to Debian's archive, so no
#   request-for-packaging bug exists for its first change log entry to close.
accepted=(no-copyright-file initial-upload-closes-no-bugs)

(cd "$work" && timeout 300 cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out") \
    >"$work/cpack.log" 2>&1 || fail "cpack failed: $(tail -n 10 "$work/cpack.log")"
deb=$work/out/marrowby_${version}-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$work/out")"

dpkg-deb --info "$deb" | tee "$work/info" || fail "dpkg-deb cannot read the package"
field() { sed -n "s/^ $1: //p" "$work/info"; }
[ "$(field Package)" = marrowby ] || fail "the package is not named marrowby"
[ "$(field Version)" = "$version-1" ] || fail "the package's version is not $version-1"
[ -n "$(field Maintainer)" ] || fail "the package names no maintainer"
depends=$(field Depends)
# What the program links (found by dpkg-shlibdeps) and what it only loads at run time.
for package in libqt6widgets6 libqt6dbus6 libqcoro6core0 libsqlite3-0 libxcb1 libwayland-client0 \
    libqt6svg6 fonts-liberation2 adwaita-icon-theme; do
    echo ", $depends," | grep -q ", $package[ ,(]" || fail "the package does not depend on $package"
done

dpkg-deb --contents "$deb" >"$work/contents" || fail "dpkg-deb cannot list the package"
sed 's/^/  /' "$work/contents"
id=dev.tamberwick.marrowby
for file in usr/bin/marrowby usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/icons/hicolor/16x16/apps/$id.png \
    usr/share/icons/hicolor/512x512/apps/$id.png usr/share/man/man1/marrowby.1.gz \
    usr/share/doc/marrowby/changelog.Debian.gz; do
    grep -q " \./$file\$" "$work/contents" || fail "the package lacks /$file"
done
outside=$(awk '{print $6}' "$work/contents" | grep -vE '^\./(usr/.*)?$')
[ -z "$outside" ] || fail "the package puts files outside /usr: $outside"
awk '$2 != "root/root"' "$work/contents" | grep -q . && fail "the package holds files not owned by root"

lintian --fail-on none --display-info "$deb" >"$work/lintian" 2>"$work/lintian.err" ||
    fail "lintian did not run: $(cat "$work/lintian.err")"
echo "lintian says:"
sed 's/^/  /' "$work/lintian"
unexpected=$(grep -E '^[EW]: ' "$work/lintian" | while read -r line; do
    tag=$(echo "$line" | awk '{print $3}')
    printf '%s\n' "${accepted[@]}" | grep -qx "$tag" || echo "$line"
done)
[ -z "$unexpected" ] || fail "lintian finds more than the known findings:
$unexpected"
echo "PASS"

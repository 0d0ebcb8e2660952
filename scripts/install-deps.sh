#!/usr/bin/env bash
# Installs what Marrowby needs on Debian 12: by default what building and running the
# application need; `--tests` adds what the tests and the end-to-end tests drive (virtual
# displays, compositors, browsers, the format check), `--bench` what the benchmarks add.
# Installs only what is missing, so it is cheap to run before every build.
set -euo pipefail
build_and_run=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-l10n-tools qt6-wayland
  qcoro-qt6-dev libsqlitecpp-dev libsqlite3-dev
  libboost-dev libicu-dev librsvg2-bin
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-screensaver0-dev libxcb-dpms0-dev
  libwayland-dev wayland-protocols plasma-wayland-protocols libdbus-1-dev
  # The timesheet's font, the icons, the session bus and the accessibility bus (browser
  # context), and a virtual display for starting without one.
  fonts-liberation2 adwaita-icon-theme dbus at-spi2-core xvfb xauth
)
tests=(
  libgtest-dev libgmock-dev clang-format
  openbox xdotool xclip x11-utils imagemagick poppler-utils python3 sqlite3 libglib2.0-bin
  sway foot wtype kwin-wayland gnome-shell
  firefox-esr chromium
  desktop-file-utils appstream lintian man-db
)
bench=(libbenchmark-dev openbox xdotool)

packages=("${build_and_run[@]}")
for group in "$@"; do
  case $group in
  --tests) packages+=("${tests[@]}") ;;
  --bench) packages+=("${bench[@]}") ;;
  *) echo "usage: $0 [--tests] [--bench]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

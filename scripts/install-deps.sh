#!/usr/bin/env bash
# Installs everything Marrowby needs to build, run and test on Debian 12.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-l10n-tools
  qcoro-qt6-dev libsqlitecpp-dev libsqlite3-dev
  libboost-dev libicu-dev librsvg2-bin
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-screensaver0-dev libxcb-dpms0-dev
  libwayland-dev wayland-protocols plasma-wayland-protocols qt6-wayland
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox xdotool xclip x11-utils imagemagick fonts-liberation2 poppler-utils dbus adwaita-icon-theme python3
  sway foot wtype kwin-wayland gnome-shell
  at-spi2-core libglib2.0-bin firefox-esr chromium sqlite3
  desktop-file-utils appstream lintian man-db
)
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

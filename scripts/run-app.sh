#!/usr/bin/env bash
# Installs what Marrowby needs, builds it and starts it (under a virtual display when no
# display is present).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DMARROWBY_BUILD_TESTS=OFF
cmake --build build --target marrowby
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1440x900x24" ./build/marrowby "$@"
fi
exec ./build/marrowby "$@"

#!/usr/bin/env bash
# Installs what Marrowby needs, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-tests -G Ninja -DMARROWBY_BUILD_TESTS=ON
cmake --build build-tests
cd build-tests
# X11 adapter tests start their own virtual display; everything else runs offscreen.
ctest --output-on-failure -j "$(nproc)" "$@"

#!/usr/bin/env bash
# Installs what Marrowby and its tests need, builds everything and runs every test through
# CTest. MARROWBY_WERROR=ON (as CI sets it) makes every compiler warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cmake -S . -B build-tests -G Ninja -DMARROWBY_BUILD_TESTS=ON \
  -DMARROWBY_WERROR="${MARROWBY_WERROR:-OFF}"
cmake --build build-tests
cd build-tests
# X11 adapter tests start their own virtual display; everything else runs offscreen.
ctest --output-on-failure -j "$(nproc)" "$@"

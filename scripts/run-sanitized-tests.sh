#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize and
# runs every test through CTest with leak detection on. Any memory fault, leak or undefined
# behaviour fails the test it happens in. Extra arguments go to ctest (e.g. -R Capture).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cmake -S . -B build-sanitize -G Ninja -DMARROWBY_BUILD_TESTS=ON -DMARROWBY_SANITIZE=ON
cmake --build build-sanitize -j "${JOBS:-4}"
cd build-sanitize
source "$root/scripts/sanitizer-env.sh"
ctest --output-on-failure -j "${JOBS:-4}" "$@"

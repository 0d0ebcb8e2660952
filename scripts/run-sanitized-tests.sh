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
# Every suppression is named, with its reason, in sanitizer-address.supp (memory errors) and
# sanitizer-leaks.supp (leaks).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$root/scripts/sanitizer-address.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --output-on-failure -j "${JOBS:-4}" "$@"

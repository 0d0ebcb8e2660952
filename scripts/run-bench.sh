#!/usr/bin/env bash
# Installs what Marrowby needs, builds the benchmarks in Release and runs each of them.
# Pass a benchmark name (e.g. review_blocks, app_memory) to run only that one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARROWBY_BUILD_TESTS=OFF \
  -DMARROWBY_BUILD_BENCH=ON
cmake --build build-bench
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
for bench in build-bench/bench/bench_*; do
  # Only the executables (the build keeps generated-source folders beside them).
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  name=$(basename "$bench")
  if [ $# -gt 0 ] && [ "bench_$1" != "$name" ]; then continue; fi
  echo "== ${name#bench_}"
  "$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
# The running app's peak memory with a year of history, under Xvfb (see bench/app_memory.sh).
if [ $# -eq 0 ] || [ "$1" = app_memory ]; then
  echo "== app_memory"
  bash bench/app_memory.sh build-bench/marrowby build-bench/marrowby-seed-store
fi

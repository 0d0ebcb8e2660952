#!/usr/bin/env bash
# Lists the C++ files that differ from what clang-format makes of them with the repository's
# .clang-format, and fails when there is one. `--fix` formats them in place instead.
# CLANG_FORMAT names another clang-format than Debian's (version 14).
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
command -v "$clang_format" >/dev/null || { echo "$clang_format is not installed" >&2; exit 2; }
fix=no
[ "${1:-}" = --fix ] && fix=yes
# clang-format names each file it would change in a warning of its own.
report=$(git ls-files -z -- '*.cpp' '*.h' | xargs -0 "$clang_format" --style=file --dry-run 2>&1) ||
    { echo "$report" >&2; exit 2; }
mapfile -t differing < <(echo "$report" |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
[ "$fix" = yes ] && [ ${#differing[@]} -gt 0 ] && "$clang_format" --style=file -i "${differing[@]}"
[ ${#differing[@]} -eq 0 ] && exit 0
printf '%s\n' "${differing[@]}"
if [ "$fix" = yes ]; then
    echo "formatted ${#differing[@]} files" >&2
    exit 0
fi
echo "${#differing[@]} files differ from .clang-format (scripts/check-format.sh --fix formats them)" >&2
exit 1

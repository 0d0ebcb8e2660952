#!/usr/bin/env bash
# Runs the end-to-end tests of the real application (the user's journey, the long session,
# capture and the others) against the AddressSanitizer and UndefinedBehaviorSanitizer build,
# with the sanitizer options of run-sanitized-tests.sh, which builds build-sanitize first.
# A memory fault, leak or undefined behaviour in the app ends it with a non-zero status or a
# crash, which fails the step it happens in; the test's output then shows the app's log with
# the report. Extra arguments go to ctest (e.g. --repeat until-fail:3).
# LONG_SESSION_ROUNDS=N then also runs the long session for N rounds outside CTest, whose limit
# fits one (a round takes about 45 s under the sanitizers: 30 make about twenty minutes).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
env -u LONG_SESSION_ROUNDS "$root/scripts/run-sanitized-tests.sh" -R '^e2e_' "$@"
if [ "${LONG_SESSION_ROUNDS:-1}" -gt 1 ]; then
    source "$root/scripts/sanitizer-env.sh"
    "$root/tests/e2e/long_session_e2e.sh" "$root/build-sanitize/marrowby" \
        "$root/build-sanitize/marrowby-seed-store"
fi

#!/usr/bin/env bash
# Runs the end-to-end tests of the real application (the user's journey, the long session,
# capture and the others) against the AddressSanitizer and UndefinedBehaviorSanitizer build,
# with the sanitizer options of run-sanitized-tests.sh, which builds build-sanitize first.
# LONG_SESSION_ROUNDS=10 makes the long session one of about twenty minutes. A memory fault,
# leak or undefined behaviour in the app ends it with a non-zero status or a crash, which fails
# the step it happens in; the test's output then shows the app's log with the report. Extra
# arguments go to ctest (e.g. --repeat until-fail:3).
set -euo pipefail
exec "$(dirname "$0")/run-sanitized-tests.sh" -R '^e2e_' "$@"

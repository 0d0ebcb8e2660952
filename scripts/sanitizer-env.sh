# The sanitizer options every sanitized run uses; sourced with the repository root in $root.
# Every suppression is named, with its reason, in sanitizer-address.supp (memory errors) and
# sanitizer-leaks.supp (leaks).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$root/scripts/sanitizer-address.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

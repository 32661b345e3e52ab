#!/usr/bin/env bash
# Builds the framework, MIDI and preset test programs (wrapperlib_tests, midi_tests,
# preset_tests, presetmanager_tests, with the bundles and the engine library they load) with
# ThreadSanitizer (GCC) into ./build-tsan (override with TARNIX_TSAN_BUILD_DIR) and runs each
# program there; any report fails the run. JUCE and the VST3 SDK are compiled without
# instrumentation (TARNIX_SANITIZE_THIRD_PARTY): our code is what is checked, and the sanitizer's
# run-time still sees their locks and threads. Benchmarks and fuzzers are left out.
#
# Extra arguments go to every test program (for example --gtest_filter='ProductState*').
# TARNIX_SOAK_SECONDS lengthens the restore-while-playing soak (a few seconds by default).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARNIX_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${TARNIX_JOBS:-$(nproc)}"
programs=(wrapperlib_tests midi_tests preset_tests presetmanager_tests)

# shellcheck source=scripts/sanitizer-build.sh
source "$root/scripts/sanitizer-build.sh"
configure_sanitizer_build "$root" "$build" "-fsanitize=thread -fno-omit-frame-pointer"
cmake --build "$build" --parallel "$jobs" --target "${programs[@]}"

# One suppression (scripts/tsan.supp): JUCE's shutdown ending its own threads, which the
# uninstrumented JUCE code hides from the sanitizer.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
export TARNIX_TEST_MODE=1
cd "$build"
status=0
for program in "${programs[@]}"; do
  echo "== $program"
  if ! "bin/$program" --gtest_brief=1 "$@"; then
    status=1
  fi
done
exit $status

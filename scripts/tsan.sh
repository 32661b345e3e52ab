#!/usr/bin/env bash
# Builds the framework, MIDI and preset test programs (wrapperlib_tests, midi_tests,
# preset_tests, presetmanager_tests) and the editor's (wrapperlib_display_tests), with the bundles
# and the engine library they load, with ThreadSanitizer (GCC) into ./build-tsan (override with
# TARNIX_TSAN_BUILD_DIR) and runs each program there; any report fails the run. JUCE and the VST3
# SDK are compiled without instrumentation (TARNIX_SANITIZE_THIRD_PARTY): our code is what is
# checked, and the sanitizer's run-time still sees their locks and threads. Benchmarks and
# fuzzers are left out.
#
# The editor's program runs on a virtual display of its own (xvfb-run; its tests start openbox
# where they need a window manager), painting in software as under AddressSanitizer
# (scripts/sanitize.sh): the OpenGL driver's threads are not instrumented, and the two tests of
# the editor's OpenGL judgement run in the ordinary suite only (its own --gtest_filter replaces
# that exclusion).
#
# Extra arguments go to every test program (for example --gtest_filter='ProductState*').
# TARNIX_SOAK_SECONDS lengthens the restore-while-playing soak (a few seconds by default).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARNIX_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${TARNIX_JOBS:-$(nproc)}"
programs=(wrapperlib_tests midi_tests preset_tests presetmanager_tests wrapperlib_display_tests)

# shellcheck source=scripts/sanitizer-build.sh
source "$root/scripts/sanitizer-build.sh"
configure_sanitizer_build "$root" "$build" "-fsanitize=thread -fno-omit-frame-pointer"
cmake --build "$build" --parallel "$jobs" --target "${programs[@]}"

# Suppressions (scripts/tsan.supp): JUCE's shutdown ending its own threads, which the
# uninstrumented JUCE code hides from the sanitizer.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
export TARNIX_TEST_MODE=1
cd "$build"
status=0
for program in "${programs[@]}"; do
  echo "== $program"
  if [[ $program != wrapperlib_display_tests ]]; then
    if ! "bin/$program" --gtest_brief=1 "$@"; then
      status=1
    fi
    continue
  fi
  # JUCE asks gsettings for the display's scale in a child process that allocates between its
  # fork and its exec; under the sanitizer such a child now and then never reaches the exec and
  # spins (the editor goes on without it after 200 ms). The program runs in a process group of
  # its own, ended with whatever is left of it.
  setsid env TARNIX_UI_OPENGL=0 xvfb-run --auto-servernum \
    --server-args="-screen 0 2880x2000x24 -nolisten tcp" "bin/$program" --gtest_brief=1 \
    --gtest_filter='-EditorTest.OpenGLIsJudgedAndSoftwarePaintingLooksTheSame:EditorTest.ADriverFoundUnusableIsNotAskedAgainInTheProcess' \
    "$@" &
  group=$!
  if ! wait "$group"; then
    status=1
  fi
  kill -- "-$group" 2>/dev/null || true
done
exit $status

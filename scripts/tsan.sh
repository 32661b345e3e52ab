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

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

sanitizers="-fsanitize=thread -fno-omit-frame-pointer"
# GCC 12 reports reads of uninitialised values inside std::regex and boost::signals2 in
# sanitizer builds that its normal builds do not see (scripts/sanitize.sh keeps the same).
warnings="-Wno-maybe-uninitialized"
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S "$root" -B "$build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_C_FLAGS="-g $sanitizers" -DCMAKE_CXX_FLAGS="-g $sanitizers" \
  -DTARNIX_EXTRA_WARNING_FLAGS="$warnings" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" \
  -DTARNIX_BUILD_BENCH=OFF -DTARNIX_BUILD_FUZZERS=OFF -DTARNIX_SANITIZE_THIRD_PARTY=OFF
cmake --build "$build" --parallel "$jobs" --target "${programs[@]}"

# No suppression is needed: the uninstrumented JUCE and SDK code gives no false report here.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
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

#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer (GCC) into
# ./build-asan (override with TARNIX_ASAN_BUILD_DIR) and runs the whole test suite there with
# leak detection on. Any sanitizer report fails the run. Extra arguments go to ctest
# (for example -R engine_tests). Benchmarks are left out, and JUCE and the VST3 SDK are
# compiled without instrumentation (TARNIX_SANITIZE_THIRD_PARTY): our code is what is checked.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARNIX_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${TARNIX_JOBS:-$(nproc)}"

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# GCC 12 with the address sanitizer reports reads of uninitialised values inside std::regex and
# boost::signals2 (inlined into six of our files) that its normal builds do not see and that no
# run of the sanitizer has ever confirmed; the normal build keeps that warning an error.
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
cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 1800 "$@"

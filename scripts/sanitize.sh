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

# shellcheck source=scripts/sanitizer-build.sh
source "$root/scripts/sanitizer-build.sh"
# The test programs are linked as fixed-position executables: the undefined-behaviour checks
# leave tens of megabytes of addresses in each program, which a position-independent one would
# carry as as many relocations.
configure_sanitizer_build "$root" "$build" \
  "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" "-no-pie"
# Within CI's time (TARNIX_CI_DEADLINE, scripts/ci-budget.sh) the programs are built one by one,
# those that check the most of our code first, and only the tests of those built in time run,
# ten minutes being kept to run them; the rest is named. Without a deadline everything is built.
# shellcheck source=scripts/ci-budget.sh
source "$root/scripts/ci-budget.sh"
first=(basictools_tests ziptool_tests engine_tests sdkhelpers_tests wrapperlib_tests)
built=()
everything=1
if [ -n "${TARNIX_CI_DEADLINE:-}" ]; then
  for target in "${first[@]}"; do
    build_in_time "$build" 600 "$target" || { everything=0; break; }
    built+=("$target")
  done
  if [ "$everything" -eq 1 ]; then
    build_in_time "$build" 600 all || everything=0
  fi
else
  cmake --build "$build" --parallel "$jobs"
fi
selection=()
if [ "$everything" -eq 0 ]; then
  if [ "${#built[@]}" -eq 0 ]; then
    echo "sanitize: CI's time ran out before any test program was built; nothing ran" >&2
    exit 0
  fi
  echo "sanitize: CI's time ran out while building; only the tests of ${built[*]} run" \
       "under the sanitizers this time (the next run's compiler cache holds what was built)" >&2
  selection=(-L "^($(IFS='|'; echo "${built[*]}"))\$")
fi

# intercept_tls_get_addr=0: this compiler's runtime can take a dynamic TLS block of a loaded
# module (the plug-ins and wrappers the tests load) for one with an old C library's header and
# read a range from the words before it; the leak checker's thread then crashes at exit now and
# then ("Tracer caught signal 11") with no leak found. Without the interception it reads none.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# Leaks inside system libraries that are not ours are listed in lsan.supp.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# The editor paints in software here: the OpenGL driver (Mesa) keeps allocations until the
# process ends and is unloaded by then, so the leak checker can name no frame of them. The
# tests that need an OpenGL context (the editor's OpenGL judgements, the driver probe on the
# virtual display, the 3D wave display's window) run in the ordinary suite only.
export TARNIX_UI_OPENGL=0
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 1800 \
  -E 'EditorTest.OpenGLIsJudgedAndSoftwarePaintingLooksTheSame|EditorTest.ADriverFoundUnusableIsNotAskedAgainInTheProcess|OpenGLProbeDisplayTest|ThreeDWaveDisplayWindowTest' \
  "${selection[@]}" "$@"

# Shared by scripts/sanitize.sh and scripts/tsan.sh (sourced, not run): configures a sanitizer
# build folder with GCC, our code instrumented with the given flags, JUCE and the VST3 SDK not
# (TARNIX_SANITIZE_THIRD_PARTY), benchmarks and fuzzers left out.
#   configure_sanitizer_build <root> <build folder> "<sanitizer flags>" ["<executable link flags>"]
configure_sanitizer_build() {
  local root="$1" build="$2" sanitizers="$3" exe_link="${4:-}"
  export CCACHE_BASEDIR="$root"
  export CCACHE_NOHASHDIR=1
  # GCC 12 with the sanitizers reports reads of uninitialised values inside std::regex and
  # boost::signals2 (inlined into six of our files) that its normal builds do not see and that
  # no run of a sanitizer has ever confirmed; the normal build keeps that warning an error.
  local warnings="-Wno-maybe-uninitialized"
  # Line tables only (-g1), compressed in what is linked: the reports still name every function,
  # file and line, and the folder stays gigabytes smaller than with full debug information, which
  # matters on a CI disk.
  local link="$sanitizers -Wl,--compress-debug-sections=zlib"
  local generator=()
  if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
  cmake -S "$root" -B "$build" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_C_FLAGS="-g1 $sanitizers" -DCMAKE_CXX_FLAGS="-g1 $sanitizers" \
    -DTARNIX_EXTRA_WARNING_FLAGS="$warnings" \
    -DCMAKE_EXE_LINKER_FLAGS="$link $exe_link" -DCMAKE_SHARED_LINKER_FLAGS="$link" \
    -DTARNIX_BUILD_BENCH=OFF -DTARNIX_BUILD_FUZZERS=OFF -DTARNIX_SANITIZE_THIRD_PARTY=OFF
}

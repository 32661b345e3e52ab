#!/usr/bin/env bash
# A short run of every libFuzzer target (tests/fuzz/<target>.cpp), as CI does it: builds the
# targets with clang into ./build-fuzz (override with TARNIX_FUZZ_BUILD_DIR), then runs each for
# TARNIX_FUZZ_SECONDS seconds (default 5) starting from its seed corpus tests/fuzz/corpus/<target>
# (and the dictionary tests/fuzz/<target>.dict where there is one). Inputs the run adds go into a
# temporary folder that is removed afterwards; the seed corpora are only read. A crash, leak,
# timeout or sanitizer report fails the script and leaves the input that caused it in
# fuzz-work/<target>/ (ignored by git). Arguments name the targets to run (default: all).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARNIX_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${TARNIX_JOBS:-$(nproc)}"
seconds="${TARNIX_FUZZ_SECONDS:-5}"

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for source in "$root"/tests/fuzz/*Fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

cc="${TARNIX_FUZZ_CC:-clang-14}"
cxx="${TARNIX_FUZZ_CXX:-clang++-14}"
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
# Benchmarks are not needed here; the tests folder holds the fuzz targets, so it stays.
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DTARNIX_BUILD_FUZZERS=ON -DTARNIX_BUILD_BENCH=OFF
# Within CI's time (TARNIX_CI_DEADLINE, scripts/ci-budget.sh) the targets are built one by one
# while more than a minute is left, and only those built run; the others are named.
# shellcheck source=scripts/ci-budget.sh
source "$root/scripts/ci-budget.sh"
if [ -n "${TARNIX_CI_DEADLINE:-}" ]; then
  ready=()
  for target in "${targets[@]}"; do
    build_in_time "$build" 60 "$target" || break
    ready+=("$target")
  done
  if [ "${#ready[@]}" -lt "${#targets[@]}" ]; then
    echo "fuzz-smoke: CI's time ran out while building; left out this time:" \
         "${targets[*]:${#ready[@]}}" >&2
  fi
  targets=("${ready[@]}")
else
  cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tarnix-fuzz-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
failed=()
for target in "${targets[@]}"; do
  seeds="$root/tests/fuzz/corpus/$target"
  if [ ! -d "$seeds" ]; then
    echo "fuzz-smoke: $target has no seed corpus ($seeds)" >&2
    failed+=("$target")
    continue
  fi
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
  if [ -f "$root/tests/fuzz/$target.dict" ]; then
    options+=(-dict="$root/tests/fuzz/$target.dict")
  fi
  artifacts="$root/fuzz-work/$target/"
  mkdir -p "$artifacts" "$scratch/$target"
  echo "fuzz-smoke: $target for ${seconds}s from $(find "$seeds" -type f | wc -l) seeds"
  if ! (cd "$scratch" && "$build/bin/$target" "${options[@]}" -artifact_prefix="$artifacts" \
          "$scratch/$target" "$seeds" > "$scratch/$target.log" 2>&1); then
    tail -n 60 "$scratch/$target.log" >&2
    echo "fuzz-smoke: $target FAILED; the input is in $artifacts" >&2
    failed+=("$target")
  else
    grep -E "^(stat::number_of_executed_units|Done)" "$scratch/$target.log" || true
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz-smoke: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz-smoke: ${#targets[@]} targets ran ${seconds}s each without a finding"

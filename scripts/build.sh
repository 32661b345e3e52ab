#!/usr/bin/env bash
# Configures and builds the whole tree into ./build (override with TARNIX_BUILD_DIR).
#   TARNIX_BUILD_TARGETS  only these targets (blank-separated) and what they need, not the
#                         whole tree (run.sh builds the programs it runs this way)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARNIX_BUILD_DIR:-$root/build}"

# ccache keys on paths relative to the checkout, so a fresh clone elsewhere still hits.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="${TARNIX_BUILD_TYPE:-Release}" "$@"
targets=()
for target in ${TARNIX_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"

#!/usr/bin/env bash
# Installs what is needed and builds the product.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
echo "Build finished: ${TARNIX_BUILD_DIR:-$root/build}"

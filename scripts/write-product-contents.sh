#!/usr/bin/env bash
# Rewrites resources/Tarnix3.xml, the product's processor contents description, from the
# engine's parameter table and factory program and the start-up sound ("Init") of
# resources/factory-src (see tests/tools/ProductContentsWriter.cpp).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARNIX_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh" >/dev/null
mkdir -p "$root/resources"
"$build/bin/ProductContentsWriter" "$root/resources/Tarnix3.xml" "$root/resources/factory-src"
echo "wrote $root/resources/Tarnix3.xml"

#!/usr/bin/env bash
# Installs what is needed, builds the product, installs the plug-in bundle Tarnix3.vst3 into
# ~/.vst3 (replacing an older copy) and plays a short phrase through the installed bundle with
# the headless VST3 host into a WAV file, whose path is printed.
#   TARNIX_BUILD_DIR   the build folder (default ./build)
#   TARNIX_VST3_DIR    where the bundle is installed (default ~/.vst3)
#   TARNIX_RUN_WAV     the WAV file written (default <build>/Tarnix3-phrase.wav)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARNIX_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
echo "Build finished: $build"

bundle="$build/Tarnix3.vst3"
install_dir="${TARNIX_VST3_DIR:-$HOME/.vst3}"
if [ ! -f "$bundle/Contents/x86_64-linux/Tarnix3.so" ]; then
  echo "run.sh: $bundle was not built" >&2
  exit 1
fi
mkdir -p "$install_dir"
# Copied beside the old copy first, so an interrupted copy never leaves a broken bundle.
staging="$install_dir/.Tarnix3.vst3.new"
rm -rf "$staging"
cp -R "$bundle" "$staging"
rm -rf "$install_dir/Tarnix3.vst3"
mv "$staging" "$install_dir/Tarnix3.vst3"
echo "Installed: $install_dir/Tarnix3.vst3"

wav="${TARNIX_RUN_WAV:-$build/Tarnix3-phrase.wav}"
"$build/bin/Vst3HeadlessHost" "$install_dir/Tarnix3.vst3" "$wav"

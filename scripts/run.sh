#!/usr/bin/env bash
# Installs what is needed, builds the product, installs the plug-in bundle Tarnix3.vst3 into
# ~/.vst3 (replacing an older copy) and starts the stand-alone program Tarnix3 on the installed
# bundle. Without an audio device (no ALSA playback device, no JACK or PulseAudio server) or
# without a display, it says so and plays a short phrase through the installed bundle with the
# headless VST3 host into a WAV file instead, whose path is printed.
#   TARNIX_BUILD_DIR   the build folder (default ./build)
#   TARNIX_VST3_DIR    where the bundle is installed (default ~/.vst3)
#   TARNIX_RUN_WAV     the WAV file written (default <build>/Tarnix3-phrase.wav)
#   TARNIX_RUN_HEADLESS=1  the phrase render even where Tarnix3 could run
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

# Where Tarnix3 can play: a display, and an ALSA playback device or a sound server.
have_audio() {
  compgen -G "/dev/snd/pcmC*D*p" > /dev/null && return 0
  JACK_NO_START_SERVER=1 jack_lsp > /dev/null 2>&1 && return 0
  command -v pactl > /dev/null && pactl info > /dev/null 2>&1 && return 0
  return 1
}
tarnix3="$build/Tarnix3/Contents/x86_64-linux/Tarnix3"
if [ "${TARNIX_RUN_HEADLESS:-0}" != 1 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] \
    && [ -x "$tarnix3" ] && have_audio; then
  echo "Starting Tarnix3 (close its window to quit)"
  "$tarnix3" --plugin-path "$install_dir/Tarnix3.vst3"
else
  echo "run.sh: no audio device or no display for Tarnix3: rendering a phrase with the headless host instead"
  wav="${TARNIX_RUN_WAV:-$build/Tarnix3-phrase.wav}"
  "$build/bin/Vst3HeadlessHost" "$install_dir/Tarnix3.vst3" "$wav"
fi

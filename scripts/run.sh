#!/usr/bin/env bash
# Installs what is needed, builds what it runs (the plug-in bundle, Tarnix3, the headless host
# and what they need; scripts/test.sh builds the rest), installs the plug-in bundle
# Tarnix3.vst3 into ~/.vst3 (replacing an older copy) and starts the stand-alone program
# Tarnix3 on the installed bundle. Without an audio device (no ALSA playback device, no JACK or
# PulseAudio server) or without a display, it says so and plays a short phrase through the
# installed bundle with the headless VST3 host into a WAV file instead, and ends with a summary:
# where the bundle went, the WAV file with its length and peak level, and where the plug-in's
# log is.
#   TARNIX_BUILD_DIR   the build folder (default ./build)
#   TARNIX_VST3_DIR    where the bundle is installed (default ~/.vst3)
#   TARNIX_RUN_WAV     the WAV file written (default <build>/Tarnix3-phrase.wav)
#   TARNIX_RUN_HEADLESS=1  the phrase render even where Tarnix3 could run
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARNIX_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
TARNIX_BUILD_TARGETS="tarnix_vst3 Tarnix3 Vst3HeadlessHost" "$root/scripts/build.sh"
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

print_summary() {
  # The summary: the WAV's length and peak level are read back from the file itself.
  data_dir="$HOME/.local/share"
  case "${XDG_DATA_HOME:-}" in /*) data_dir="$XDG_DATA_HOME" ;; esac
  data_dir="${TARNIX_DATA_DIR:-$data_dir}"
  echo
  echo "Summary"
  echo "  plug-in installed: $install_dir/Tarnix3.vst3"
  python3 - "$1" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "rb") as w:
    rate, frames, width = w.getframerate(), w.getnframes(), w.getsampwidth()
    data = w.readframes(frames)
samples = struct.unpack("<%dh" % (len(data) // 2), data) if width == 2 else ()
peak = max((abs(x) for x in samples), default=0) / 32768.0
level = "%.1f dBFS" % (20 * math.log10(peak)) if peak > 0 else "silent"
print("  WAV written:       %s" % sys.argv[1])
print("  length:            %.2f s (%d frames at %d Hz)" % (frames / rate, frames, rate))
print("  peak level:        %s (%.3f)" % (level, peak))
PY
  echo "  plug-in log:       $data_dir/Meridane/Tarnix3/Tarnix3.log (when it logged anything)"
}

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
  print_summary "$wav"
fi

#!/usr/bin/env bash
# Installs what is needed, builds the product, installs the plug-in bundle Tarnix3.vst3 into
# ~/.vst3 (replacing an older copy) and plays a short phrase through the installed bundle with
# the headless VST3 host into a WAV file. Ends with a summary: where the bundle went, the WAV
# file with its length and peak level, and where the plug-in's log is.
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

# The summary: the WAV's length and peak level are read back from the file itself.
data_dir="$HOME/.local/share"
case "${XDG_DATA_HOME:-}" in /*) data_dir="$XDG_DATA_HOME" ;; esac
data_dir="${TARNIX_DATA_DIR:-$data_dir}"
echo
echo "Summary"
echo "  plug-in installed: $install_dir/Tarnix3.vst3"
python3 - "$wav" <<'PY'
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

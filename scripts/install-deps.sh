#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: packages already present are
# left alone, and the package lists are refreshed only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3 binutils
  clang-14 libclang-rt-14-dev clang-format-14
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libboost-dev libboost-serialization-dev libboost-filesystem-dev libboost-system-dev
  librapidxml-dev libsqlite3-0 libsqlite3-dev
  juce-modules-source
  # JUCE's Linux back end: the system's zlib, libpng and libjpeg (Debian's JUCE bundles none),
  # FreeType for fonts, X11 headers (the libraries load at run time), ALSA for the audio devices.
  zlib1g-dev libpng-dev libjpeg-dev libfreetype-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
  libxcomposite-dev libxrender-dev libasound2-dev
  # OpenGL for the editor's root component (Mesa; software rendering under Xvfb), JACK's headers
  # for the stand-alone program's JACK devices, and a JACK server for its tests.
  libgl-dev libglu1-mesa-dev mesa-common-dev libgl1-mesa-dri libjack-jackd2-dev jackd2
  # ALSA's JACK plug-in: the stand-alone program's test plays on an ALSA device routed to JACK.
  libasound2-plugins
  # The UI's fonts (copied into the build's resources) and the icon font's generator.
  fonts-font-awesome fonts-texgyre python3-fonttools
  # A virtual display for the UI tests that need a real window.
  xvfb xauth x11-utils xdotool
  # A window manager for the tests of window frames, focus and keys as a desktop has them, and
  # its command-line client, with which a test closes a window as the window manager's own close.
  openbox wmctrl
  # localedef and the locale sources, with which tests make a decimal-comma locale.
  locales
  # The stress tests print every thread's stack with it when they stall.
  gdb
  # A real DAW for the product's bundle: Ardour's Lua session tool and VST3 scanner, no window.
  ardour
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

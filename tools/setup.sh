#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the tools and the front-ends use.
# Safe to run again: apt-get skips what is already there. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev libpng-dev zlib1g-dev
  libgif-dev libimagequant-dev libseccomp-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  clang libclang-rt-14-dev
  console-data console-setup-linux
  xvfb xdotool x11-utils xterm tmux ffmpeg imagemagick valgrind sox hyperfine
  emscripten binaryen node-acorn chromium chromium-driver python3-selenium
)

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -q
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

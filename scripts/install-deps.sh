#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need (clang's sanitizer
# and libFuzzer runtimes, which clang only recommends, for the test tree).
# Idempotent: asks apt only for what is missing, and updates the lists only then.
set -euo pipefail

packages=(
  build-essential g++ clang cmake ninja-build ccache pkg-config
  libclang-rt-dev
  libsdl2-dev libepoxy-dev libvorbis-dev libpng-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
  libfltk1.3-dev fluid libjpeg-dev libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  libgl1-mesa-dri libegl1 libegl-mesa0 libgles2 mesa-utils-bin
  xvfb xauth x11-utils imagemagick fonts-wqy-microhei python3 libxtst-dev
  # SDL's message box on X loads a core font; without one it cannot show and the box tests
  # see none (xvfb only recommends them, and recommends are left out below).
  xfonts-base
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

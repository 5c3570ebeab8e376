#!/usr/bin/env bash
# Installs what the build and the tests need (Debian packages) and configures build/.
# Idempotent: quick when everything is already present.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  ecj default-jdk-headless openjdk-17-jre-zero zip unzip
  qt6-base-dev libgl-dev xvfb xauth x11-apps xdotool
  libssl-dev openssl ca-certificates zlib1g-dev libjpeg-dev libmng-dev libpng-dev
  libosmesa6-dev libgles-dev libegl-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-noto-cjk
  python3 tzdata imagemagick python3-numpy python3-geographiclib python3-pexpect
  libfluidsynth-dev fluidsynth timgm6mb-soundfont libasound2-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi

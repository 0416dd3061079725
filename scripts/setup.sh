#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need (only the missing ones), then builds everything.
# With --packages it stops after the packages.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(build-essential cmake pkg-config liballegro4-dev libvorbis-dev libfreetype-dev
          libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick espeak-ng sox
          vorbis-tools fonts-dejavu-core fonts-bebas-neue fonts-league-spartan fonts-lobster procps libx11-dev
          zlib1g-dev desktop-file-utils appstream dpkg-dev libgif-dev clang libclang-rt-dev llvm valgrind
          libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpqxx-dev postgresql clang-format libasound2-dev libxfixes-dev
          libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg tidy libssl-dev
          strace curl python3 openssl)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "${1:-}" = --packages ] && exit 0

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

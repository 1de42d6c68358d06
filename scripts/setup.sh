#!/usr/bin/env bash
# Installs every Debian package the project needs, then configures and builds it.
# Safe to run again: apt-get skips what is installed, CMake rebuilds only what changed.
#   setup.sh [TARGET...]   builds only these targets (default: everything)
# BUILD_DIR (default build/), BUILD_TYPE (default RelWithDebInfo) and JOBS,
# the number of parallel build jobs (default: every core), are read from the
# environment.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools libgl-dev libxcb1-dev
  libasound2-dev libasound2-plugins alsa-utils
  pulseaudio pulseaudio-utils faketime
  sox sndfile-tools python3
  clang libclang-rt-14-dev
  xvfb xauth x11-utils imagemagick openbox icewm wmctrl xdotool
  fonts-liberation2 fonts-dejavu-core
  desktop-file-utils appstream
)

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  echo "setup: reading the package lists (apt-get update)"
  $sudo apt-get update -qq
  echo "setup: installing ${#missing[@]} Debian packages, a few minutes on a fresh machine: ${missing[*]}"
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  echo "setup: packages installed"
fi

build=${BUILD_DIR:-$here/build}
type=${BUILD_TYPE:-RelWithDebInfo}
# Once configured, the build runs CMake again by itself when a CMakeLists.txt
# or a globbed folder changes.
if [ ! -f "$build/build.ninja" ] ||
   [ "$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)" != "$type" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type"
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" -j"${JOBS:-$(nproc)}" "${targets[@]}"

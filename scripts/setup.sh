#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Vorn Viewer needs.
# Safe to run again: only missing packages are installed, and apt-get update runs only then.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libtbb-dev libfmt-dev libspdlog-dev nlohmann-json3-dev libpugixml-dev
  zlib1g-dev libpng-dev libicu-dev
  libcairo2-dev libfreetype-dev libharfbuzz-dev fonts-dejavu-core
  fonts-tlwg-loma-ttf fonts-liberation
  libimgui-dev libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  xvfb xauth
  libqpdf-dev cups-client poppler-utils
  libglib2.0-dev
  qpdf cups printer-driver-cups-pdf ghostscript fonts-nanum
)
# The libFuzzer build (README) needs clang-16; asked for with --fuzz.
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang-16 libclang-rt-16-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}" >&2
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

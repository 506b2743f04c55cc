#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
# Adding a dependency is one line in PACKAGES. Run as root it installs with
# apt-get; otherwise it prints the exact apt-get line and stops.
set -euo pipefail

PACKAGES=(
  cmake
  g++
  make
  nlohmann-json3-dev
  libsqlite3-dev
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libglm-dev
  libcli11-dev
  libglfw3-dev
  libgles-dev
  libegl-dev
  libstb-dev
  libgl1-mesa-dri
  libegl-mesa0
  xvfb
  xauth
  fonts-dejavu-core
  clang
  libclang-rt-dev
  time
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Iron Idle needs these Debian packages, which are not installed: ${missing[*]}" >&2
  echo "Install them as root, then run this command again:" >&2
  echo "  sudo apt-get update && sudo $line" >&2
  exit 1
fi

echo "Installing missing packages: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null

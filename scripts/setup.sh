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
  libfmt-dev
  libfast-float-dev
  libopenal-dev
  vorbis-tools
  python3-numpy
  libgl1-mesa-dri
  libegl-mesa0
  xvfb
  xauth
  fonts-dejavu-core
  fonts-dosis
  clang
  libclang-rt-dev
  ccache
  time
  emscripten
  node-acorn
  nodejs
  chromium
  python3-matplotlib
  python3-tqdm
  python3-scipy
  python3-pil
  libtinygltf-dev
  libmeshoptimizer-dev
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

# npm comes with some builds of nodejs and as its own package with Debian's.
command -v npm >/dev/null 2>&1 || missing+=(npm)

# The npm packages of the tests (the browser driver, the glTF validator), at
# the versions package-lock.json pins.
install_npm_packages() {
  local root
  root="$(cd "$(dirname "$0")/.." && pwd)"
  if [ ! -f "$root/node_modules/playwright-core/package.json" ] ||
     [ ! -f "$root/node_modules/gltf-validator/package.json" ]; then
    echo "Installing playwright-core and gltf-validator from npm (package-lock.json)" >&2
    (cd "$root" && npm ci --no-audit --no-fund --loglevel=error >&2)
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  install_npm_packages
  exit 0
fi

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
install_npm_packages

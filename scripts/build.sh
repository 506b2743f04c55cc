#!/usr/bin/env bash
# Configures and builds the project into a build folder.
# Usage: scripts/build.sh [--sanitize] [cmake target...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$root/build/release"
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build_dir="$root/build/sanitize"
  # Debug keeps the assertions; -O1, as AddressSanitizer advises, plays the
  # game about seven times faster than -O0 under the sanitizers, and line
  # tables (-g1) are all their reports' stacks need. With the sanitizers at
  # -O1, GCC 12 warns of values "maybe used uninitialized" inside
  # libstdc++'s <regex>, falsely; the plain build (-O2) keeps that warning.
  flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1 -Wno-maybe-uninitialized" -DIRON_SANITIZE=ON)
fi
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build_dir" "${flags[@]}" >&2
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --build "$build_dir" --parallel "$jobs" ${1:+--target "$@"} >&2
echo "$build_dir"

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
  flags=(-DCMAKE_BUILD_TYPE=Debug -DIRON_SANITIZE=ON)
fi
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build_dir" "${flags[@]}" >&2
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --build "$build_dir" --parallel "$jobs" ${1:+--target "$@"} >&2
echo "$build_dir"

#!/usr/bin/env bash
# Whole-process figure: the peak resident memory of the headless game after
# one hour and after 24 hours of bot play on the in-memory store, and the
# difference (the goal: within 512 kB).
#   bench/resident-memory.sh [PROGRAM]   (default build/release/iron-idle)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build/release/iron-idle}"
[ -x "$program" ] || { echo "resident-memory: $program is not built (scripts/build.sh iron-idle)" >&2; exit 2; }
peak() {
  /usr/bin/time -f %M "$program" --headless --memory --seed 1 --bot --minutes "$1" 2>&1 >/dev/null | tail -1
}
hour="$(peak 60)"
day="$(peak 1440)"
echo "resident memory after 1 h of game time:  ${hour} kB"
echo "resident memory after 24 h of game time: ${day} kB"
echo "difference: $((day - hour)) kB (goal: within 512 kB)"

#!/usr/bin/env bash
# Lighthouse's mobile audit of the built site (a phone on a slow mobile link
# and a slower CPU, as Lighthouse simulates them), served by the game's own
# server: prints each category's score and the first paint, the largest
# paint and the total blocking time, and keeps the reports. Lighthouse is
# not one of the project's dependencies (nothing else needs it and CI does
# not run it): npx fetches the pinned version from npm the first time.
#
#   scripts/build-web && bench/web/lighthouse.sh [SITE_DIR] [OUT_DIR]   (build/web/site, build/lighthouse)
#
# LIGHTHOUSE names another lighthouse command (an installed one).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
site="$(cd "${1:-$root/build/web/site}" && pwd)"
out="${2:-$root/build/lighthouse}"
port="${PORT:-8765}"
mkdir -p "$out"
python3 "$root/scripts/web_server.py" --directory "$site" --port "$port" --bind 127.0.0.1 >/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
sleep 1
lighthouse=${LIGHTHOUSE:-npx --yes lighthouse@12.8.2}
CHROME_PATH="$(command -v chromium)" $lighthouse "http://127.0.0.1:$port/" --form-factor=mobile --quiet \
  --chrome-flags="--headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader --ignore-gpu-blocklist" \
  --output=json --output=html --output-path="$out/report"
node -e '
const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
for (const c of Object.values(r.categories)) console.log(`${c.title.padEnd(16)} ${Math.round(c.score * 100)}`);
for (const id of ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "speed-index"])
  console.log(`${r.audits[id].title.padEnd(26)} ${r.audits[id].displayValue}`);
' "$out/report.report.json"

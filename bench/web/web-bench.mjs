// The web build's weight and start-up: the size of what a phone downloads
// (raw and gzip-compressed, as a web server would send it) and the time
// from the start of the page load to the first drawn frame in headless
// chromium, over several fresh loads. It reports; it never passes or fails.
//
//   scripts/build-web && node bench/web/web-bench.mjs [SITE_DIR] [LOADS]
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { launchChromium, PHONE, serve } from "../../tests/web/harness.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const siteDir = resolve(process.argv[2] || join(root, "build/web/site"));
const loads = Number(process.argv[3] || 5);

const kib = (n) => (n / 1024).toFixed(1).padStart(8) + " KiB";
console.log("file                raw           gzip -9");
let total = 0;
for (const name of ["iron-idle.wasm", "iron-idle.js", "iron-idle.data", "index.html", "iron-idle-page.js"]) {
  const bytes = readFileSync(join(siteDir, name));
  const gz = gzipSync(bytes, { level: 9 }).length;
  total += gz;
  console.log(`${name.padEnd(18)}${kib(bytes.length)}  ${kib(gz)}`);
}
console.log(`${"all, gzip".padEnd(18)}${" ".repeat(14)}${kib(total)}`);

const site = await serve(siteDir);
const browser = await launchChromium();
const times = [];
try {
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext(PHONE); // a fresh cache and storage each time
    const page = await context.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => window.ironIdle && (ironIdle.firstFrameMs !== null || ironIdle.error), null,
                               { timeout: 60000 });
    const { ms, error } = await page.evaluate(() => ({ ms: ironIdle.firstFrameMs, error: ironIdle.error }));
    if (error) throw new Error(`the page reported: ${error}`);
    times.push(ms);
    await context.close();
  }
} finally {
  await browser.close();
  await site.close();
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
console.log(`page load to first drawn frame (headless chromium, software WebGL, localhost, ${loads} loads): ` +
            `median ${median.toFixed(0)} ms, fastest ${times[0].toFixed(0)} ms, slowest ${times.at(-1).toFixed(0)} ms`);

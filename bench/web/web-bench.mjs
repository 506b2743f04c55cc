// The web build's weight and start-up: the size of what a phone downloads
// (raw, gzip and brotli, as the build writes them beside each file and the
// game's server sends them), and the time from the start of a page load to
// the first drawn frame in headless chromium, served by the game's own
// server (scripts/web_server.py): a first visit (a fresh profile, all over
// the network) and a return (the service worker's cache); and the frames
// per second while the game plays. It reports; it never passes or fails.
//
//   scripts/build-web && node bench/web/web-bench.mjs [SITE_DIR] [LOADS]
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";
import { launchChromium, PHONE, serve } from "../../tests/web/harness.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const siteDir = resolve(process.argv[2] || join(root, "build/web/site"));
const loads = Number(process.argv[3] || 5);

const kib = (n) => (n / 1024).toFixed(1).padStart(8) + " KiB";
function listFiles(dir) {
  return readdirSync(dir).flatMap((e) => (statSync(join(dir, e)).isDirectory() ? listFiles(join(dir, e)) : [join(dir, e)]));
}
// The copy the server would send in an encoding: the build's own, or (for a
// build that wrote none, or a file it leaves raw) what it would be.
function encodedSize(path, suffix, encode) {
  return existsSync(path + suffix) ? statSync(path + suffix).size : Math.min(statSync(path).size, encode(readFileSync(path)).length);
}
const gzip = (b) => gzipSync(b, { level: 9 });
const brotli = (b) => brotliCompressSync(b, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } });

console.log("file                          raw       gzip -9     brotli 11");
const total = { raw: 0, gz: 0, br: 0 };
for (const path of listFiles(siteDir).filter((p) => !/\.(gz|br)$/.test(p)).sort()) {
  const raw = statSync(path).size;
  const gz = /\.(png|ogg)$/.test(path) ? raw : encodedSize(path, ".gz", gzip);
  const br = /\.(png|ogg)$/.test(path) ? raw : encodedSize(path, ".br", brotli);
  total.raw += raw; total.gz += gz; total.br += br;
  console.log(`${relative(siteDir, path).padEnd(26)}${kib(raw)}  ${kib(gz)}  ${kib(br)}`);
}
console.log(`${"all".padEnd(26)}${kib(total.raw)}  ${kib(total.gz)}  ${kib(total.br)}`);

async function firstFrame(context, page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.ironIdle && (ironIdle.firstFrameMs !== null || ironIdle.error), null,
                             { timeout: 120000 });
  const { ms, error } = await page.evaluate(() => ({ ms: ironIdle.firstFrameMs, error: ironIdle.error }));
  if (error) throw new Error(`the page reported: ${error}`);
  return ms;
}

// Animation frames the page runs in three seconds of play, per second.
function frameRate(page) {
  return page.evaluate(() => new Promise((done) => {
    let frames = 0;
    const start = performance.now();
    const tick = () => {
      ++frames;
      if (performance.now() - start < 3000) requestAnimationFrame(tick);
      else done(frames / ((performance.now() - start) / 1000));
    };
    requestAnimationFrame(tick);
  }));
}

const site = await serve(siteDir);
const browser = await launchChromium();
const first = [];
const again = [];
const rates = [];
try {
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext(PHONE); // a fresh cache and storage each time
    const page = await context.newPage();
    first.push(await firstFrame(context, page, site.url));
    // The return visit, once the service worker holds the build.
    const cached = await page.evaluate(async () => {
      for (let n = 0; n < 200; ++n) {
        if (navigator.serviceWorker?.controller && (await caches.keys()).length) return true;
        await new Promise((r) => setTimeout(r, 50));
      }
      return false;
    });
    if (cached) again.push(await firstFrame(context, page, site.url));
    if (i === 0) rates.push(await frameRate(page));
    await context.close();
  }
} finally {
  await browser.close();
  await site.close();
}
const summary = (times) => {
  const t = [...times].sort((a, b) => a - b);
  return `median ${t[Math.floor(t.length / 2)].toFixed(0)} ms, fastest ${t[0].toFixed(0)} ms, slowest ${t.at(-1).toFixed(0)} ms`;
};
console.log(`page load to first drawn frame (headless chromium, software WebGL, localhost, ${loads} loads):`);
console.log(`  first visit (network, compressed): ${summary(first)}`);
if (again.length) console.log(`  return visit (service worker cache): ${summary(again)}`);
console.log(`frames per second while playing, at the phone's pixel ratio ${PHONE.deviceScaleFactor}: ${rates[0].toFixed(1)}`);

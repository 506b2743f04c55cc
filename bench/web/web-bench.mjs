// The web build's weight, start-up and frame rate beside a bare page: the
// size of what a phone downloads (raw, gzip and brotli, as the build writes
// them beside each file and the game's server sends them); the time from the
// start of a page load to the first drawn frame in headless chromium, served
// by the game's own server (scripts/web_server.py): a first visit (a fresh
// profile, all over the network) and a return (the service worker's cache);
// and the frames per second while the game plays. The bare page
// (bench/web/bare: a WebGL 2 clear-and-present loop on the game page's
// canvas policy, in build/web/bench-site) is measured in the same run on the
// same phone (390 x 844 at ratio 2, software GL), so each of the game's
// figures stands beside what the browser does with no game at all, with its
// goal: frames per second within 5 % of the bare page's, the first frame
// within 2 times the bare page's; where the game's first visit spends its
// start, step by step; what the first frame needs, as the browser received
// it (brotli, goal at most 600 kB); and the same start under Lighthouse's
// mobile throttling (the CPU four times slower, 1.6 Mbit/s down with
// 150 ms round trips): its first frame and the longest tasks of the start,
// each with the steps of the start it ran, as the page marks them (goal:
// none over 200 ms). It reports; it never passes or fails.
//
//   scripts/build-web && node bench/web/web-bench.mjs [SITE_DIR] [LOADS] [WINDOWS] [THROTTLED]
//
// SITE_DIR the game's site (build/web/site; the bare page is bench-site
// beside it), LOADS the page loads timed of each (5), WINDOWS the 3-second
// windows of frames counted on each page (6, in rounds that take turns
// between the two pages, so that a busy machine weighs on both alike),
// THROTTLED the throttled first visits (3).
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";
import { launchChromium, PHONE, serve } from "../../tests/web/harness.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const siteDir = resolve(process.argv[2] || join(root, "build/web/site"));
const benchDir = join(dirname(siteDir), "bench-site");
const loads = Number(process.argv[3] || 5);
const windows = Number(process.argv[4] || 6);
const throttledLoads = Number(process.argv[5] || 3);
for (const [index, name, value] of [[3, "LOADS", loads], [4, "WINDOWS", windows], [5, "THROTTLED", throttledLoads]])
  if (!Number.isInteger(value) || value < 1) {
    console.error(`web-bench: ${name} must be a whole number of 1 or more, not "${process.argv[index]}"`);
    process.exit(2);
  }
if (!existsSync(join(benchDir, "index.html"))) {
  console.error(`web-bench: ${benchDir} holds no bare page (index.html): run scripts/build-web first`);
  process.exit(2);
}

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

// The steps of the game page's start, as it marks them on its performance
// timeline (web/iron-idle-page.js, src/frontend/web/WebMain.cpp), each
// timed from the mark before it (the first from the start of the load).
const START_STEPS = [
  ["context-made", "the page, its scripts and the WebGL context"],
  ["downloaded", "the module (compiled) and the data downloaded"],
  ["main", "the module's script run and started"],
  ["shaders-started", "the context taken, the shaders handed over"],
  ["data-read", "the scene data read"],
  ["assets-read", "the models read"],
  ["save-opened", "the save opened"],
  ["renderer-made", "the renderer: atlases, shaders, textures, meshes"],
  ["scene-built", "the scene built"],
  ["first-frame", "the first frame run and drawn"],
];
const steps = Object.fromEntries(START_STEPS.map(([name]) => [name, []]));

// What the page had received by its first frame: each file's bytes as
// sent (the page, its scripts, the module and the data), from the
// browser's resource timing.
let firstFrameFiles = null;
async function firstFrame(page, url, timeSteps = false) {
  await page.goto(url);
  await page.waitForFunction(() => window.ironIdle && (ironIdle.firstFrameMs !== null || ironIdle.error), null,
                             { timeout: 300000 });
  const { ms, error, marks, files } = await page.evaluate(() => ({
    ms: ironIdle.firstFrameMs, error: ironIdle.error,
    marks: Object.fromEntries(performance.getEntriesByType("mark").map((m) => [m.name, m.startTime])),
    files: [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")]
      .filter((e) => e.responseEnd <= ironIdle.firstFrameMs)
      .map((e) => [new URL(e.name).pathname.slice(1) || "index.html", e.encodedBodySize])
      .filter(([name], i, all) => all.findIndex(([other]) => other === name) === i), // once each (a second use is cached)
  }));
  if (timeSteps && !firstFrameFiles) firstFrameFiles = files;
  if (error) throw new Error(`${url} reported: ${error}`);
  if (timeSteps) {
    let before = 0;
    for (const [name] of START_STEPS) {
      const at = marks[`iron-idle:${name}`];
      if (at === undefined) continue;
      steps[name].push(at - before);
      before = at;
    }
  }
  return ms;
}

// Animation frames the page runs in three seconds, per second.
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

// The canvas's drawing buffer as the page's WebGL context has it: the two
// pages' must be the same for their frame rates to compare.
function drawingBuffer(page) {
  return page.evaluate(() => {
    const gl = document.getElementById("canvas").getContext("webgl2");
    const a = gl.getContextAttributes();
    return `${gl.drawingBufferWidth} x ${gl.drawingBufferHeight}, ${a.antialias ? `${gl.getParameter(gl.SAMPLES)}x multisampled` : "no multisampling"}`;
  });
}

// The game in play: a new character started from the creation screen, the
// lifter lifting on its own, the HUD over it.
async function openPlayingGame(browser) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await firstFrame(page, site.url);
  const start = await page.evaluate(() => ironIdle.controlCenter("StartButton"));
  if (start) await page.touchscreen.tap(start.x, start.y);
  await page.waitForFunction(() => !ironIdle.state(false).active.includes("CreationScreen"), null, { timeout: 60000 });
  return { context, page };
}
async function openBarePage(browser) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await firstFrame(page, bare.url);
  return { context, page };
}

const site = await serve(siteDir);
const bare = await serve(benchDir);
const browser = await launchChromium();
const first = [];
const again = [];
const bareFirst = [];
const rates = { game: [], bare: [] };
const throttled = { first: [], tasks: [] };
const buffers = {};
try {
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext(PHONE); // a fresh cache and storage each time
    const page = await context.newPage();
    first.push(await firstFrame(page, site.url, true));
    // The return visit, once the service worker holds the build.
    const cached = await page.evaluate(async () => {
      for (let n = 0; n < 200; ++n) {
        if (navigator.serviceWorker?.controller && (await caches.keys()).length) return true;
        await new Promise((r) => setTimeout(r, 50));
      }
      return false;
    });
    if (cached) again.push(await firstFrame(page, site.url));
    await context.close();
    const bareContext = await browser.newContext(PHONE);
    bareFirst.push(await firstFrame(await bareContext.newPage(), bare.url));
    await bareContext.close();
  }
  // Rounds of up to three windows a page, the pages taking turns; one page
  // runs at a time, a second of its frames before the first window.
  for (let done = 0; done < windows;) {
    const round = Math.min(3, windows - done);
    for (const [name, open] of [["game", openPlayingGame], ["bare", openBarePage]]) {
      const { context, page } = await open(browser);
      buffers[name] = await drawingBuffer(page);
      await page.waitForTimeout(1000);
      for (let w = 0; w < round; ++w) rates[name].push(await frameRate(page));
      await context.close();
    }
    done += round;
  }
  // The first visit under Lighthouse's mobile throttling, with every task
  // of the start over 50 ms (the browser's long tasks) until a second
  // after the first frame.
  for (let i = 0; i < throttledLoads; ++i) {
    const context = await browser.newContext(PHONE);
    await context.addInitScript(() => {
      window.ironBenchLongTasks = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.ironBenchLongTasks.push({ start: e.startTime, duration: e.duration });
      }).observe({ type: "longtask", buffered: true });
    });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", {
      offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8,
    });
    throttled.first.push(await firstFrame(page, site.url));
    await page.waitForTimeout(1000);
    // Each task with the steps of the start it ran (the page's marks in it).
    throttled.tasks.push(await page.evaluate(() => {
      const marks = performance.getEntriesByType("mark").filter((m) => m.name.startsWith("iron-idle:"));
      return window.ironBenchLongTasks.map(({ start, duration }) => ({
        duration,
        steps: marks.filter((m) => m.startTime >= start && m.startTime <= start + duration)
          .map((m) => m.name.slice("iron-idle:".length)),
      }));
    }));
    await context.close();
  }
} finally {
  await browser.close();
  await site.close();
  await bare.close();
}
const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
const summary = (times) => {
  const t = [...times].sort((a, b) => a - b);
  return `median ${median(t).toFixed(0)} ms, fastest ${t[0].toFixed(0)} ms, slowest ${t.at(-1).toFixed(0)} ms`;
};
const fps = (values) => `median ${median(values).toFixed(1)} (${[...values].sort((a, b) => a - b).map((v) => v.toFixed(1)).join(", ")})`;
const percent = (x) => `${x >= 0 ? "+" : ""}${(100 * x).toFixed(1)} %`;

console.log(`\npage load to first drawn frame (headless chromium, software WebGL, localhost, ${loads} loads each):`);
console.log(`  game, first visit (network, compressed): ${summary(first)}`);
if (again.length) console.log(`  game, return visit (service worker cache): ${summary(again)}`);
console.log(`  bare page (network):                     ${summary(bareFirst)}`);
if (steps["first-frame"].length) {
  console.log("  where the game's first visit goes (median of each step):");
  for (const [name, what] of START_STEPS)
    if (steps[name].length) console.log(`    ${median(steps[name]).toFixed(0).padStart(5)} ms  ${what}`);
}
const firstRatio = median(first) / median(bareFirst);
console.log(`  game's first visit / bare page's: ${firstRatio.toFixed(2)}x (goal: within 2x; ` +
            `${firstRatio <= 2 ? "met" : "missed"})`);
if (firstFrameFiles) {
  const sent = firstFrameFiles.reduce((sum, [, bytes]) => sum + bytes, 0);
  console.log(`\nwhat the first frame needs, as sent (${firstFrameFiles.length} files):`);
  for (const [name, bytes] of [...firstFrameFiles].sort((a, b) => b[1] - a[1]))
    console.log(`  ${name.padEnd(26)}${kib(bytes)}`);
  console.log(`  ${"all".padEnd(26)}${kib(sent)} = ${(sent / 1000).toFixed(0)} kB (goal: at most 600 kB; ` +
              `${sent <= 600e3 ? "met" : "missed"})`);
}
if (throttled.first.length) {
  const tasks = throttled.tasks.map((t) => [...t].sort((a, b) => b.duration - a.duration));
  const worst = Math.max(0, ...tasks.flat().map((t) => t.duration));
  // A task's steps: the first and the last of the start's marks in it.
  const ran = ({ steps }) => (steps.length > 2 ? `${steps[0]} … ${steps.at(-1)}` : steps.join(", "));
  console.log("\nunder mobile throttling (CPU 4x slower, 1.6 Mbit/s down, 150 ms round trips), first visits:");
  console.log(`  page load to first drawn frame: ${summary(throttled.first)}`);
  for (const [i, t] of tasks.entries())
    console.log(`  load ${i + 1}: tasks over 50 ms: ` +
                (t.map((d) => d.duration.toFixed(0) + (d.steps.length ? ` (${ran(d)})` : "")).join(", ") || "none"));
  console.log(`  longest start-up task: ${worst.toFixed(0)} ms (goal: none over 200 ms; ${worst <= 200 ? "met" : "missed"})`);
}

const { width, height } = PHONE.viewport;
console.log(`\nframes per second, ${width} x ${height} at the phone's pixel ratio ${PHONE.deviceScaleFactor}, ` +
            `${windows} windows of 3 s each:`);
console.log(`  game while playing: ${fps(rates.game)}; drawing buffer ${buffers.game}`);
console.log(`  bare page:          ${fps(rates.bare)}; drawing buffer ${buffers.bare}`);
const fpsGap = median(rates.game) / median(rates.bare) - 1;
console.log(`  game against bare page: ${percent(fpsGap)} (goal: within 5 %; ${fpsGap >= -0.05 ? "met" : "missed"})`);

// What a frame of play costs the module itself, beside the drawing: builds
// of the web module (each a site, as scripts/build-web makes it) opened on
// the phone in the page's stepped mode with a returning player, taking
// turns. For each: the time of a batch of game frames run without drawing
// (the engine's update, the animation, the managers, the UI's layout) and
// of single frames drawn (the same and the renderer's drawing, in headless
// chromium's software GL, which costs every build alike), the fastest batch
// of each round, per frame. It reports; it never passes or fails.
//
//   node bench/web/frame-cost.mjs SITE_DIR... [--rounds N]
import { resolve } from "node:path";
import { launchChromium, PHONE, serve } from "../../tests/web/harness.mjs";

const args = process.argv.slice(2);
const roundsAt = args.indexOf("--rounds");
const rounds = roundsAt >= 0 ? Number(args.splice(roundsAt, 2)[1]) : 5;
const sites = args.map((s) => resolve(s));
if (!sites.length || !Number.isInteger(rounds) || rounds < 1) {
  console.error("usage: node bench/web/frame-cost.mjs SITE_DIR... [--rounds N]");
  process.exit(2);
}

const SAVE = { NAME: { string: "Robin" }, PLAYER_MODEL: { int: 1 }, MONEY: { float: 25 }, MUSCLE: { float: 4 } };
function seed(save) {
  for (const [key, value] of Object.entries(save)) localStorage.setItem("iron-idle.pref." + key, JSON.stringify(value));
}

const UPDATE_FRAMES = 300; // one batch: five seconds of game time
const DRAWN_FRAMES = 30;

const browser = await launchChromium();
const servers = await Promise.all(sites.map((s) => serve(s)));
const results = sites.map(() => ({ update: [], drawn: [] }));
try {
  for (let round = 0; round < rounds; ++round)
    for (let i = 0; i < sites.length; ++i) {
      const context = await browser.newContext(PHONE);
      await context.addInitScript(seed, SAVE);
      const page = await context.newPage();
      await page.goto(servers[i].url + "?step");
      await page.waitForFunction(() => window.ironIdle && (ironIdle.started || ironIdle.error));
      const error = await page.evaluate(() => ironIdle.error);
      if (error) throw new Error(`${sites[i]}: the page reported: ${error}`);
      const t = await page.evaluate(({ updates, drawn }) => {
        ironIdle.step(120, true); // settle: every code path of play run (and compiled) once
        const best = (n, draw, batches) => {
          let fastest = Infinity;
          for (let b = 0; b < batches; ++b) {
            const start = performance.now();
            for (let k = 0; k < (draw ? n : 1); ++k) ironIdle.step(draw ? 1 : n, draw);
            fastest = Math.min(fastest, (performance.now() - start) / n);
          }
          return fastest;
        };
        return { update: best(updates, false, 3), drawn: best(drawn, true, 3) };
      }, { updates: UPDATE_FRAMES, drawn: DRAWN_FRAMES });
      results[i].update.push(t.update);
      results[i].drawn.push(t.drawn);
      await context.close();
    }
} finally {
  await browser.close();
  await Promise.all(servers.map((s) => s.close()));
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log(`per frame, fastest batch of each round, median of ${rounds} rounds (the rounds):`);
for (let i = 0; i < sites.length; ++i) {
  const f = (xs) => `${median(xs).toFixed(3)} ms (${xs.map((x) => x.toFixed(2)).join(", ")})`;
  console.log(`${sites[i]}\n  update only: ${f(results[i].update)}\n  drawn:       ${f(results[i].drawn)}`);
}

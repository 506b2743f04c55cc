// The lifters in the web build, for the README: each model at muscle 0 and
// after 80 lifts (muscle shape at full weight), caught in the middle of a
// lift, on a 390 x 844 phone. The game runs in its stepped mode, so each
// picture is the same moment of play every time. scripts/lifter-pictures
// calls it and puts the four pictures side by side.
//
//   node scripts/web-lifters.mjs SITE_DIR OUT_DIR   (writes web-<model>-<muscle>.png)
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { launchChromium, openSteppedGame, serve } from "../tests/web/harness.mjs";

const [siteDir, outDir] = process.argv.slice(2).map((p) => resolve(p));
if (!siteDir || !outDir) {
  console.error("usage: node scripts/web-lifters.mjs SITE_DIR OUT_DIR");
  process.exit(2);
}
const site = await serve(siteDir);
const browser = await launchChromium();
mkdirSync(outDir, { recursive: true });
try {
  for (const model of ["male", "female"]) {
    for (const lifts of [0, 80]) {
      const { context, page, step, tap } = await openSteppedGame(browser, site.url);
      if (model === "female") await tap("FemaleButton");
      await tap("StartButton");
      await step(60);
      for (let i = 0; i < lifts; ++i) {
        await tap("LiftButton");
        await step(36);
      }
      await step(90); // the gain icons fly off
      await tap("LiftButton");
      await step(16); // the middle of the lift
      writeFileSync(join(outDir, `web-${model}-${lifts ? 100 : 0}.png`), await page.screenshot());
      await context.close();
    }
  }
} finally {
  await browser.close();
  await site.close();
}

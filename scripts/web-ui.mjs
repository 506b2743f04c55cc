// The HUD in the web build, for the README: the HUD in play, a sale in
// mid-flight, the upgrade panel and the bag, on a 390 x 844 phone. The game
// runs in its stepped mode, so each picture is the same moment of play
// every time. scripts/ui-pictures calls it and puts the pictures side by side.
//
//   node scripts/web-ui.mjs SITE_DIR OUT_DIR   (writes web-hud.png, web-sale.png, web-upgrades.png, web-bag.png)
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { launchChromium, openSteppedGame, serve } from "../tests/web/harness.mjs";

const [siteDir, outDir] = process.argv.slice(2).map((p) => resolve(p));
if (!siteDir || !outDir) {
  console.error("usage: node scripts/web-ui.mjs SITE_DIR OUT_DIR");
  process.exit(2);
}
const SHOTS = [
  { name: "web-hud.png", after: [] },
  { name: "web-sale.png", after: [["tap", "SellButton"], ["step", 12]] },
  { name: "web-upgrades.png", after: [["tap", "UpgradeButton"], ["step", 60]] },
  { name: "web-bag.png", after: [["tap", "BagButton"], ["step", 60]] },
];
const site = await serve(siteDir);
const browser = await launchChromium();
mkdirSync(outDir, { recursive: true });
try {
  for (const shot of SHOTS) {
    const { context, page, step, tap } = await openSteppedGame(browser, site.url);
    await tap("StartButton");
    await step(60);
    for (let i = 0; i < 12; ++i) {
      await tap("LiftButton");
      await step(40);
    }
    await step(90);
    for (const [what, arg] of shot.after) {
      if (what === "tap") await tap(arg);
      else await step(arg);
    }
    writeFileSync(join(outDir, shot.name), await page.screenshot());
    await context.close();
  }
} finally {
  await browser.close();
  await site.close();
}

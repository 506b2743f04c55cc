// The screens in the web build, for the README: creation, the HUD in play,
// a sale in mid-flight, the upgrade panel, the bag, the free item and the
// settings, on a 360 x 640 and a 390 x 844 phone. The game runs in its
// stepped mode, so each picture is the same moment of play every time.
// scripts/ui-pictures calls it and puts the pictures side by side.
//
//   node scripts/web-ui.mjs SITE_DIR OUT_DIR   (writes web-<width>x<height>-<screen>.png)
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { PHONE, launchChromium, openSteppedGame, serve } from "../tests/web/harness.mjs";

const [siteDir, outDir] = process.argv.slice(2).map((p) => resolve(p));
if (!siteDir || !outDir) {
  console.error("usage: node scripts/web-ui.mjs SITE_DIR OUT_DIR");
  process.exit(2);
}
const SHOTS = [
  { name: "creation", play: false, after: [["step", 150]] },
  { name: "hud", after: [] },
  { name: "sale", after: [["tap", "SellButton"], ["step", 12]] },
  { name: "upgrades", after: [["tap", "UpgradeButton"], ["step", 150]] },
  { name: "bag", after: [["tap", "BagButton"], ["step", 150]] },
  { name: "free", after: [["tap", "FreeItemButton"], ["step", 150]] },
  { name: "settings", after: [["tap", "SettingsButton"], ["step", 150]] },
];
const SIZES = [
  { width: 360, height: 640 },
  { width: 390, height: 844 },
];
const site = await serve(siteDir);
const browser = await launchChromium();
mkdirSync(outDir, { recursive: true });
try {
  for (const size of SIZES) {
    for (const shot of SHOTS) {
      const { context, page, step, tap } = await openSteppedGame(browser, site.url, { ...PHONE, viewport: size });
      if (shot.play !== false) {
        await tap("StartButton");
        await step(60);
        for (let i = 0; i < 12; ++i) {
          await tap("LiftButton");
          await step(40);
        }
        await step(90);
      }
      for (const [what, arg] of shot.after) {
        if (what === "tap") await tap(arg);
        else await step(arg);
      }
      writeFileSync(join(outDir, `web-${size.width}x${size.height}-${shot.name}.png`), await page.screenshot());
      await context.close();
    }
  }
} finally {
  await browser.close();
  await site.close();
}

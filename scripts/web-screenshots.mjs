// Pictures of the web build for the README: the loading screen, and a
// returning player's game on a small phone (360 x 640), a tall phone with a
// notch (430 x 932, safe-area insets as such a phone reports them) and a
// phone held sideways. The game runs in its stepped mode, so each picture
// shows the same moment of play. The small phone's picture is also the app
// manifest's screenshot (web/icons/screenshot-720x1280.jpg), which a
// browser's install dialog shows.
//
//   scripts/build-web && node scripts/web-screenshots.mjs [SITE_DIR] [OUT_DIR]   (docs/)
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium, serve } from "../tests/web/harness.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const siteDir = resolve(process.argv[2] || join(root, "build/web/site"));
const outDir = resolve(process.argv[3] || join(root, "docs"));
const SAVE = {
  NAME: { string: "Robin" }, PLAYER_MODEL: { int: 1 }, MONEY: { float: 1250 }, MUSCLE: { float: 42 },
  PLAYER_HEIGH: { float: 1.35 }, CURRENT_ITEM: { int: 1 }, MAXID_ITEM: { int: 1 },
};
const PHONES = [
  { name: "web-360x640.png", viewport: { width: 360, height: 640 }, deviceScaleFactor: 2,
    manifest: join(root, "web/icons/screenshot-720x1280.jpg") },
  { name: "web-430x932-notch.png", viewport: { width: 430, height: 932 }, deviceScaleFactor: 3,
    insets: { top: 59, bottom: 34, left: 0, right: 0 } },
  { name: "web-landscape.png", viewport: { width: 844, height: 390 }, deviceScaleFactor: 2,
    insets: { top: 0, bottom: 21, left: 47, right: 47 } },
];

const site = await serve(siteDir);
const browser = await launchChromium();
mkdirSync(outDir, { recursive: true });
try {
  // The loading screen, held while the scene data is on its way.
  {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    let release;
    const held = new Promise((r) => { release = r; });
    await page.route("**/iron-idle.data", async (route) => { await held; await route.continue(); });
    await page.goto(site.url + "?step");
    await page.waitForFunction(() => Number(document.querySelector("#loading .bar").getAttribute("aria-valuenow")) > 0);
    await page.waitForTimeout(500); // the bar's own easing settles
    writeFileSync(join(outDir, "web-loading.png"), await page.screenshot());
    release();
    await context.close();
  }
  for (const phone of PHONES) {
    const context = await browser.newContext({ viewport: phone.viewport, deviceScaleFactor: phone.deviceScaleFactor,
                                               isMobile: true, hasTouch: true });
    await context.addInitScript((save) => {
      for (const [key, value] of Object.entries(save)) localStorage.setItem("iron-idle.pref." + key, JSON.stringify(value));
    }, SAVE);
    const page = await context.newPage();
    if (phone.insets) {
      const cdp = await context.newCDPSession(page);
      await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: phone.insets });
    }
    await page.goto(site.url + "?step");
    await page.waitForFunction(() => window.ironIdle && (ironIdle.started || ironIdle.error));
    const error = await page.evaluate(() => ironIdle.error);
    if (error) throw new Error(`the page reported: ${error}`);
    await page.evaluate(() => ironIdle.step(120, true));
    writeFileSync(join(outDir, phone.name), await page.screenshot());
    if (phone.manifest) writeFileSync(phone.manifest, await page.screenshot({ type: "jpeg", quality: 85 }));
    await context.close();
  }
} finally {
  await browser.close();
  await site.close();
}
console.log(`pictures in ${outDir}`);

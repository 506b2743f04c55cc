// The web build in a real browser: Debian's chromium, headless, as a
// portrait phone with touch. It plays through the page as a player would
// (taps are touch events on the canvas at the controls' places), and reads
// the game through the page's state query (the headless `dump`).
//
//   node tests/web/browser-test.mjs [SITE_DIR]     (default build/web/site)
//
// scripts/run-tests builds the site and runs this after the native suite.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { launchChromium, PHONE, serve } from "./harness.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const siteDir = resolve(process.argv[2] || join(root, "build/web/site"));
const outDir = join(root, "build/webtest");

let site, browser;
before(async () => {
  site = await serve(siteDir);
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// A page of a fresh phone context; page errors fail the test that made it.
async function openPhone({ initScript } = {}) {
  const context = await browser.newContext(PHONE);
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  return { context, page, errors };
}

// Waits until the game draws its frames, or the page shows why it cannot.
async function loaded(page) {
  await page.waitForFunction(() => window.ironIdle && (ironIdle.firstFrameMs !== null || ironIdle.error), null,
                             { timeout: 30000 });
  const error = await page.evaluate(() => ironIdle.error);
  assert.equal(error, null, `the page reported: ${error}`);
}

const frames = (page, n = 2) => page.evaluate((count) => new Promise((done) => {
  const next = (left) => (left === 0 ? done() : requestAnimationFrame(() => next(left - 1)));
  next(count);
}), n);

const state = (page) => page.evaluate(() => ironIdle.state(false));

// A finger on the control's centre, as touch events on the canvas.
async function tap(page, name) {
  const at = await page.evaluate((n) => ironIdle.controlCenter(n), name);
  assert.ok(at, `${name} is not on screen`);
  await page.touchscreen.tap(at.x, at.y);
  await frames(page);
}

// Polls the state until `ok` holds; fails with `what` and the last state.
async function until(page, what, ok, timeout = 10000) {
  const end = Date.now() + timeout;
  let s;
  while (Date.now() < end) {
    s = await state(page);
    if (await ok(s)) return s;
    await page.waitForTimeout(100);
  }
  assert.fail(`${what} did not happen; the state was ${JSON.stringify(s).slice(0, 800)}`);
}

// Sets the page's visibility as the browser does when the tab is hidden or
// shown. Headless chromium never hides a page by itself, so the document's
// visibility is overridden and its visibilitychange event sent, which is
// what the game's handler listens to.
const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
  document.dispatchEvent(new Event("visibilitychange"));
}, hidden);

// Colour statistics of a rectangle (CSS pixels) of a screenshot, decoded by the page.
async function regionStats(page, png, box) {
  return page.evaluate(async ({ b64, box, ratio }) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const x = Math.round(box.x * ratio), y = Math.round(box.y * ratio);
    const w = Math.max(1, Math.round(box.width * ratio)), h = Math.max(1, Math.round(box.height * ratio));
    const d = g.getImageData(x, y, w, h).data;
    let skin = 0, red = 0, r = 0, gr = 0, b = 0, lum = 0, lum2 = 0;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4) {
      const [pr, pg, pb] = [d[i], d[i + 1], d[i + 2]];
      r += pr; gr += pg; b += pb;
      colours.add((pr >> 4) << 8 | (pg >> 4) << 4 | (pb >> 4));
      if (pr > 150 && pr - pg > 20 && pg - pb > 10 && pg > 90) skin++;
      const l = 0.299 * pr + 0.587 * pg + 0.114 * pb;
      lum += l;
      lum2 += l * l;
      if (pr > 150 && pr - pg > 80 && pr - pb > 80) red++;
    }
    const n = d.length / 4;
    const contrast = Math.sqrt(Math.max(0, lum2 / n - (lum / n) ** 2)); // spread of the brightness
    return { skin: skin / n, red: red / n, contrast, colours: colours.size, mean: [r / n, gr / n, b / n] };
  }, { b64: png.toString("base64"), box, ratio: PHONE.deviceScaleFactor });
}

async function controlBox(page, name) {
  return page.evaluate((n) => {
    const r = JSON.parse(Module.ccall("iron_control_rect", "string", ["string"], [n]));
    if (!r) return null;
    const box = document.getElementById("canvas").getBoundingClientRect();
    const sx = box.width / r.screenWidth, sy = box.height / r.screenHeight;
    return { x: box.left + r.minX * sx, y: box.top + (r.screenHeight - r.maxY) * sy,
             width: (r.maxX - r.minX) * sx, height: (r.maxY - r.minY) * sy };
  }, name);
}

describe("a player's first visit, a reload and a time away", { concurrency: false }, () => {
  let phone, page, beforeReload;

  before(async () => {
    phone = await openPhone();
    page = phone.page;
    // The page's wall clock can be moved while it is hidden; it runs on by itself otherwise.
    await page.clock.install();
    await page.goto(site.url);
    await loaded(page);
  });
  after(async () => {
    assert.deepEqual(phone.errors, [], "the page raised errors");
    await phone.context.close();
  });

  test("the page opens on character creation, with the canvas at the device pixel ratio", async () => {
    const s = await state(page);
    assert.ok(s.active.includes("CreationScreen"), `creation screen not shown: ${s.active}`);
    const size = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight, loading: !document.getElementById("loading").hidden };
    });
    assert.deepEqual([size.cssW, size.cssH], [PHONE.viewport.width, PHONE.viewport.height]);
    assert.deepEqual([size.w, size.h], [size.cssW * PHONE.deviceScaleFactor, size.cssH * PHONE.deviceScaleFactor]);
    assert.equal(size.loading, false, "the loading indicator is still shown");
  });

  test("a character is created with a typed name and the female model", async () => {
    await tap(page, "NameInput");
    assert.ok(await page.isVisible("#name-entry"), "tapping the name field brings no keyboard entry");
    await page.fill("#name-entry", "Robin");
    await page.keyboard.press("Enter");
    await tap(page, "FemaleButton");
    await tap(page, "StartButton");
    const s = await until(page, "the game starting", (st) => st.active.includes("GamePlayUI"));
    assert.equal(s.name, "Robin");
    assert.equal(s.model, "PlayerFemale");
  });

  test("tapping the lift control grows the weight", async () => {
    for (let i = 0; i < 30 && (await state(page)).weight <= 0; ++i) {
      await tap(page, "LiftButton");
      await page.waitForTimeout(150);
    }
    await until(page, "the weight growing", (s) => s.weight > 0);
  });

  test("selling turns the weight into money", async () => {
    const sold = await state(page);
    const weight = sold.weight;
    await tap(page, "SellButton");
    // Every frame for a second and a half: the money counts up while the
    // body shrinks back to (near) its first shape; a lift that was under
    // way when the sale began may grow it a little again at once.
    const seen = await page.evaluate(() => new Promise((done) => {
      const end = performance.now() + 1500;
      let smallestScale = Infinity, smallestBlend = Infinity, liftedAgain = false, s;
      const look = () => {
        s = ironIdle.state(false);
        smallestScale = Math.min(smallestScale, s.scale);
        smallestBlend = Math.min(smallestBlend, s.blendShape);
        // A lift that finishes during the sale adds muscle again at once;
        // its growth then runs beside the thinning.
        if (s.weight > 0) liftedAgain = true;
        if (performance.now() < end) requestAnimationFrame(look);
        else done({ smallestScale, smallestBlend, liftedAgain, money: s.money, saved: s.prefs.MONEY });
      };
      requestAnimationFrame(look);
    }));
    assert.ok(seen.money >= weight, `the money ${seen.money} did not reach the sold weight ${weight}`);
    assert.equal(seen.saved, seen.money, "the money was not saved");
    assert.ok(seen.smallestScale - 1 < 0.2 * (sold.scale - 1) + 1e-4,
              `the body did not shrink back (scale ${seen.smallestScale}, ${sold.scale} before the sale)`);
    const thinTo = seen.liftedAgain ? 0.6 : 0.2;
    assert.ok(seen.smallestBlend < thinTo * sold.blendShape + 1e-4,
              `the muscles did not thin back (blend ${seen.smallestBlend}, ${sold.blendShape} before the sale)`);
  });

  test("after a reload the money, the model and the body come back from the browser's storage", async () => {
    // Some muscle on the body, so there is a body to restore. (The weight
    // can grow while the sale still thins the body, so the blend shape is
    // what tells.)
    for (let i = 0; i < 30 && (await state(page)).blendShape <= 0; ++i) {
      await tap(page, "LiftButton");
      await page.waitForTimeout(150);
    }
    await page.waitForTimeout(1500); // the lift's growth tweens end
    // The frames stop, so the automatic lift cannot change the save between
    // this look and the reload.
    beforeReload = await page.evaluate(() => { ironIdle.pause(); return ironIdle.state(false); });
    assert.ok(beforeReload.weight > 0 && beforeReload.blendShape > 0);
    const stored = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("iron-idle.pref.")).length);
    assert.ok(stored > 0, "nothing of the save is in local storage");

    await page.reload();
    await loaded(page);
    // Once the start-up frames have run (a returning character loads its
    // weight on its own first frame, after character creation has shown it)
    // and before the automatic lift can add to it: what was saved.
    await frames(page, 3);
    const first = await state(page);
    const saved = JSON.stringify({ before: beforeReload.prefs, after: first.prefs });
    assert.equal(first.money, beforeReload.money, saved);
    assert.equal(first.model, beforeReload.model, saved);
    assert.equal(first.name, "Robin");
    assert.equal(first.weight, beforeReload.weight, saved);
    assert.ok(!first.active.includes("CreationScreen"), "a returning player is asked to create a character again");
    // The body grows back to its saved shape (and only grows from there).
    const s = await until(page, "the returning player's body being restored", (st) =>
      st.active.includes("GamePlayUI") && st.scale >= beforeReload.scale - 1e-4 && st.blendShape >= beforeReload.blendShape - 1e-4);
    assert.ok(s.scale > 1, `the body scale was not restored (${s.scale})`);
  });

  test("hiding the page and showing it ten minutes later offers the offline earnings", async () => {
    await page.evaluate(() => ironIdle.state(true)); // older log lines out of the way
    await setHidden(page, true);
    await frames(page);
    const now = await page.evaluate(() => Date.now());
    await page.clock.setSystemTime(now + 10 * 60 * 1000);
    await setHidden(page, false);
    const s = await until(page, "the offline pop-up opening", (st) => st.active.includes("OfflinePopup"));
    assert.ok(s.logTexts.includes("App State is Background"), `no Background report: ${s.logTexts}`);
    assert.ok(s.logTexts.includes("App State is Foreground"), `no Foreground report: ${s.logTexts}`);
    assert.match(s.texts.OfflineAmountText ?? "", /MUSCLE/);
    assert.ok(s.prefs.TIME > 0, "the moment of leaving was not saved");

  });

  test("the screenshot shows the character and the HUD", async () => {
    // The app-open ad comes over the game on return once one has loaded;
    // the player closes it, then claims the offline earnings.
    await until(page, "the offline pop-up closing", async (st) => {
      if (!st.active.includes("OfflinePopup")) return true;
      await tap(page, (await page.evaluate(() => ironIdle.controlCenter("@close"))) ? "@close" : "OfflineClaimButton");
      await page.waitForTimeout(200);
      return false;
    });
    await page.waitForTimeout(500);
    const png = await page.screenshot();
    mkdirSync(outDir, { recursive: true });
    writeFileSync(join(outDir, "web-screenshot.png"), png);

    // The character stands in the middle of the screen: skin and clothes, not the plain backdrop.
    const view = { x: PHONE.viewport.width * 0.35, y: PHONE.viewport.height * 0.35,
                   width: PHONE.viewport.width * 0.3, height: PHONE.viewport.height * 0.3 };
    const middle = await regionStats(page, png, view);
    assert.ok(middle.skin > 0.02, `no character in the middle of the screen (skin-coloured share ${middle.skin})`);
    assert.ok(middle.colours > 20, `the middle of the screen is nearly one colour (${middle.colours} colours)`);

    // The HUD: the red lift control, and the money and weight texts drawn with their digits.
    const lift = await regionStats(page, png, await controlBox(page, "LiftButton"));
    assert.ok(lift.red > 0.3, `the lift control is not drawn (red share ${lift.red})`);
    for (const name of ["MoneyText", "WeightText"]) {
      const box = await controlBox(page, name);
      assert.ok(box, `${name} is not on screen`);
      // Both labels are aligned left and hold a few digits: look at the left
      // part of the label, where the digits are drawn, not at its empty rest.
      box.width *= 0.4;
      const text = await regionStats(page, png, box);
      assert.ok(text.colours > 8 && text.contrast > 20, `${name} shows no text (${JSON.stringify(text)})`);
    }
  });
});

describe("pages that cannot run the game say why", { concurrency: false }, () => {
  test("without WebGL 2 the page says so and loads nothing", async () => {
    const { context, page } = await openPhone({
      initScript: () => {
        const original = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === "webgl2" ? null : original.call(this, kind, ...rest);
        };
      },
    });
    await page.goto(site.url);
    await page.waitForSelector("#message:not([hidden])");
    assert.match(await page.textContent("#message"), /WebGL 2/);
    assert.equal(await page.evaluate(() => typeof window.Module), "undefined", "the module loaded anyway");
    await context.close();
  });

  test("an unreadable save is named, left as it is, and set aside only when the player asks", async () => {
    const { context, page } = await openPhone({
      initScript: () => {
        if (!sessionStorage.getItem("seeded")) {
          sessionStorage.setItem("seeded", "1");
          localStorage.setItem("iron-idle.pref.MONEY", "12 coins");
        }
      },
    });
    await page.goto(site.url);
    await page.waitForSelector("#message:not([hidden])");
    assert.match(await page.textContent("#message"), /iron-idle\.pref\.MONEY/);
    assert.equal(await page.evaluate(() => localStorage.getItem("iron-idle.pref.MONEY")), "12 coins");
    await page.click("#message button");
    await page.waitForLoadState("load");
    await loaded(page);
    const kept = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("iron-idle.damaged-")));
    assert.equal(kept.length, 1, `the damaged entry was not kept aside: ${kept}`);
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), kept[0]), "12 coins");
    assert.ok((await state(page)).active.includes("CreationScreen"), "a new game does not start");
    await context.close();
  });
});

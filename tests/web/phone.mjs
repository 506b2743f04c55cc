// Phones for the browser tests: each test opens a fresh browser context
// (its own storage) on the built site, with the page in its stepped mode
// (?step), where the game advances only when the test steps it, in fixed
// 1/60 s frames. Every wait is then a number of game seconds, the same on a
// fast machine and a loaded one; wall-clock time only bounds a hang
// (HANG_GUARD_MS).
//
// A test file calls usePhones() once at its top, then declares its tests
// with phoneTest(name, options, body). The site is IRON_WEB_SITE, or the
// first argument of the test file, or build/web/site.
import assert from "node:assert/strict";
import { dirname, join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { launchChromium, launchPersistentChromium, PHONE, serve } from "./harness.mjs";

export const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const siteDir = resolve(process.env.IRON_WEB_SITE || process.argv[2] || join(root, "build/web/site"));
export const outDir = join(root, "build/webtest");
export { PHONE };

// The only wall-clock limit: how long one test may take before it counts
// as hung. Nothing the game does waits on it; a machine this slow is broken.
export const HANG_GUARD_MS = 5 * 60 * 1000;
export const FRAMES_PER_SECOND = 60;

let site, browser;
// The server and the browser that a test file's phones share. `serveDir`
// serves another folder than the built site (a link a test can point at
// another build).
export function usePhones({ serveDir = siteDir } = {}) {
  before(async () => {
    site = await serve(serveDir);
    browser = await launchChromium();
  });
  after(async () => {
    await browser?.close();
    await site?.close();
  });
}
export const siteUrl = () => site.url;

// A returning player's save, as the game writes it to local storage: a
// female character with a little muscle and some money.
export const RETURNING_PLAYER = {
  NAME: { string: "Robin" }, PLAYER_MODEL: { int: 1 }, MONEY: { float: 25 }, MUSCLE: { float: 4 },
  PLAYER_HEIGH: { float: 1.0297058820724487 }, LiftSpeed: { int: 0 }, Earn: { int: 0 }, Afk: { int: 0 },
};

// Puts `save` into local storage before the page's first load only (a
// reload finds what the game wrote since).
function seedSave(save) {
  if (sessionStorage.getItem("iron-idle-test.seeded")) return;
  sessionStorage.setItem("iron-idle-test.seeded", "1");
  for (const [key, value] of Object.entries(save)) localStorage.setItem("iron-idle.pref." + key, JSON.stringify(value));
}

// One phone: a fresh browser context with its own storage, the page in
// stepped mode, its console and errors kept for the report of a failure.
// `persistent`: a browser of its own with a kept profile (in a folder
// removed at close), where the page can be judged as an installable app.
// `device`: another phone than PHONE (its viewport, pixel ratio and touch).
export class Phone {
  static async open({ save, initScript, clock = false, persistent = false, device = PHONE } = {}) {
    const p = new Phone();
    if (persistent) {
      p.profile = mkdtempSync(join(tmpdir(), "iron-idle-phone-"));
      p.context = await launchPersistentChromium(p.profile, device);
    } else {
      p.context = await browser.newContext(device);
    }
    p.context.setDefaultTimeout(HANG_GUARD_MS);
    p.context.setDefaultNavigationTimeout(HANG_GUARD_MS);
    if (save) await p.context.addInitScript(seedSave, save);
    if (initScript) await p.context.addInitScript(initScript);
    p.page = p.context.pages()[0] ?? await p.context.newPage();
    p.page.on("pageerror", (e) => p.errors.push(e.message));
    p.page.on("console", (m) => {
      p.console.push(`${m.type()}: ${m.text()}`);
      if (p.console.length > 40) p.console.shift();
    });
    // The page's wall clock can be moved while it is hidden.
    if (clock) await p.page.clock.install();
    p.url = site.url + "?step";
    return p;
  }

  errors = [];
  console = [];
  last = null; // the last state read

  // Loads the page (`how`, a first visit by default) and runs its first frame.
  async load(how = () => this.page.goto(this.url)) {
    await how();
    await this.page.waitForFunction(() => window.ironIdle && (ironIdle.started || ironIdle.error));
    const error = await this.page.evaluate(() => ironIdle.error);
    assert.equal(error, null, `the page reported: ${error}`);
    await this.step(1);
  }

  // Runs the game for `frames` frames of 1/60 s, drawing the last one.
  async step(frames) {
    const time = await this.page.evaluate((n) => ironIdle.step(n, true), frames);
    assert.ok(time >= 0, "the page is not in stepped mode");
    return time;
  }

  // Runs `seconds` of game time.
  play(seconds) { return this.step(Math.round(seconds * FRAMES_PER_SECOND)); }

  async state(consume = false) {
    this.last = await this.page.evaluate((c) => ironIdle.state(c), consume);
    return this.last;
  }

  // A finger on the control's centre, as touch events on the canvas, then
  // two frames for the game to take the press and the release.
  async tap(name) {
    const at = await this.page.evaluate((n) => ironIdle.controlCenter(n), name);
    assert.ok(at, `${name} is not on screen`);
    await this.page.touchscreen.tap(at.x, at.y);
    await this.step(2);
  }

  // Steps the game a tenth of a second at a time until `ok` holds of its
  // state; fails with `what` and the state once `seconds` of game time pass.
  async until(what, ok, seconds) {
    const start = (await this.state()).time;
    for (;;) {
      const s = await this.state();
      if (await ok(s)) return s;
      if (s.time - start > seconds)
        assert.fail(`${what} did not happen within ${seconds} s of game time; the state was ${JSON.stringify(s).slice(0, 800)}`);
      await this.step(FRAMES_PER_SECOND / 10);
    }
  }

  // What a hung test reports: how far the game got, its last state and the page's console.
  report() {
    return `game time reached: ${this.last?.time ?? "none (the game never answered)"}\n` +
           `last state: ${JSON.stringify(this.last)?.slice(0, 1500)}\n` +
           `page console:\n  ${this.console.join("\n  ") || "(nothing)"}\n` +
           `page errors: ${this.errors.join("; ") || "none"}`;
  }
}

// A test on a phone of its own: `body` plays it; a hang past HANG_GUARD_MS
// fails with the phone's report; page errors fail the test; the phone is
// closed whatever happens.
export function phoneTest(name, options, body) {
  test(name, { timeout: HANG_GUARD_MS + 60000 }, async () => {
    const phone = await Phone.open(options);
    let timer;
    const hang = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(
        `hang guard: "${name}" still ran after ${HANG_GUARD_MS / 1000} s of wall time\n${phone.report()}`)), HANG_GUARD_MS);
    });
    try {
      await Promise.race([body(phone), hang]);
      assert.deepEqual(phone.errors, [], "the page raised errors");
    } finally {
      clearTimeout(timer);
      await phone.context.close();
      if (phone.profile) rmSync(phone.profile, { recursive: true, force: true });
    }
  });
}

// Sets the page's visibility as the browser does when the tab is hidden or
// shown. Headless chromium never hides a page by itself, so the document's
// visibility is overridden and its visibilitychange event sent, which is
// what the game's handler listens to.
export const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
  document.dispatchEvent(new Event("visibilitychange"));
}, hidden);


// Waits until the page is controlled by the activated service worker of
// its own build, with the page stored in that build's cache.
export async function offlineReady(page) {
  const ready = () => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const name = "iron-idle-" + ironIdle.build;
    return !!(navigator.serviceWorker.controller && registration?.active?.state === "activated" &&
              (await caches.keys()).includes(name) && (await (await caches.open(name)).match("index.html")));
  });
  while (!(await ready())) await page.waitForTimeout(100);
}

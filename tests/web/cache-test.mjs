// The offline copy the service worker keeps (web/sw.js): a cached file
// damaged on the device is fetched again when the network is there, and
// the copy is dropped with a message naming the file when it is not; the
// save is never touched either way. The page also asks the worker to look
// for a new build at its start and whenever it comes back to the front.
//
//   node --test-reporter=spec tests/web/cache-test.mjs [SITE_DIR]   (default build/web/site)
import assert from "node:assert/strict";
import { describe } from "node:test";
import { offlineReady, phoneTest, RETURNING_PLAYER, setHidden, usePhones } from "./phone.mjs";

usePhones();

// Replaces `name` in the page's build cache with its first half, as storage
// damaged on the device would leave it; answers the cut length.
function damageCached(page, name) {
  return page.evaluate(async (file) => {
    const cache = await caches.open("iron-idle-" + ironIdle.build);
    const whole = await cache.match(file);
    const bytes = new Uint8Array(await whole.arrayBuffer());
    const cut = bytes.slice(0, Math.floor(bytes.length / 2));
    await cache.put(file, new Response(cut, { headers: whole.headers }));
    return cut.length;
  }, name);
}

// The SHA-256 of `name` as the build's cache holds it, or null when the
// build's cache or the file is gone.
function cachedHash(page, name, build) {
  return page.evaluate(async ({ file, build }) => {
    const cacheName = "iron-idle-" + build;
    if (!(await caches.keys()).includes(cacheName)) return null;
    const response = await (await caches.open(cacheName)).match(file);
    if (!response) return null;
    const digest = await crypto.subtle.digest("SHA-256", await response.arrayBuffer());
    return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join("");
  }, { file: name, build });
}

// The saved game in local storage, but for the time the game last went to
// the background, which the page being reloaded writes on its way out.
const saveOf = (page) => page.evaluate(() => Object.fromEntries(
  Object.keys(localStorage).filter((k) => k.startsWith("iron-idle.") && k !== "iron-idle.pref.TIME")
    .map((k) => [k, localStorage.getItem(k)])));

// The file's hash as the build names it (the worker's table, stamped by scripts/build-web).
async function buildHash(page, name) {
  const worker = await (await page.context().request.get(new URL("sw.js", page.url()).href)).text();
  const files = JSON.parse(/const FILES = (\{[\s\S]*?\});/.exec(worker)[1]);
  return files[name];
}

const GAME_FILES = ["iron-idle.js", "iron-idle.wasm", "iron-idle.data"];

describe("a damaged offline copy", { concurrency: false }, () => {
  for (const name of GAME_FILES) {
    phoneTest(`online, a damaged cached ${name} is fetched again and the game starts with the save as it was`,
              { save: RETURNING_PLAYER }, async (phone) => {
      await phone.load();
      await offlineReady(phone.page);
      const build = await phone.page.evaluate(() => ironIdle.build);
      const save = await saveOf(phone.page);
      await damageCached(phone.page, name);
      assert.notEqual(await cachedHash(phone.page, name, build), await buildHash(phone.page, name));
      await phone.load(() => phone.page.reload());
      await phone.until("the returning player's game", (s) => s.active.includes("GamePlayUI"), 3);
      assert.equal(await phone.page.evaluate(() => ironIdle.build), build);
      assert.equal(await cachedHash(phone.page, name, build), await buildHash(phone.page, name),
                   `the damaged ${name} was not replaced in the cache`);
      const after = await phone.state();
      assert.equal(after.name, "Robin");
      assert.equal(after.money, RETURNING_PLAYER.MONEY.float);
      assert.deepEqual(await saveOf(phone.page), save, "the save changed");
    });

    phoneTest(`offline, a damaged cached ${name} is named, the copy dropped and the save left as it was`,
              { save: RETURNING_PLAYER }, async (phone) => {
      await phone.load();
      await offlineReady(phone.page);
      const build = await phone.page.evaluate(() => ironIdle.build);
      await phone.step(2);
      const save = await saveOf(phone.page);
      await damageCached(phone.page, name);
      await phone.context.setOffline(true);
      await phone.page.reload();
      await phone.page.waitForSelector("#message:not([hidden])");
      const text = await phone.page.textContent("#message");
      assert.match(text, new RegExp(`${name.replace(".", "\\.")}, kept on this device for offline play, was damaged`));
      assert.match(text, /progress is kept/);
      assert.equal(await phone.page.evaluate(() => ironIdle.started), false, "the damaged copy ran");
      assert.equal(await cachedHash(phone.page, name, build), null, "the damaged build was kept");
      assert.deepEqual(await saveOf(phone.page), save, "the save was touched");
      // Back online, the next start downloads the game again.
      await phone.context.setOffline(false);
      await phone.load(() => phone.page.reload());
      assert.equal((await phone.state()).money, RETURNING_PLAYER.MONEY.float);
    });
  }

  phoneTest("a module script the browser cannot run is named on the page", {}, async (phone) => {
    await phone.context.route("**/iron-idle.js", async (route) => {
      const whole = await (await route.fetch()).text();
      await route.fulfill({ status: 200, contentType: "text/javascript", body: whole.slice(0, whole.length / 2) });
    });
    await phone.page.goto(phone.url);
    await phone.page.waitForSelector("#message:not([hidden])");
    assert.match(await phone.page.textContent("#message"), /iron-idle\.js could not be run/);
    phone.errors.length = 0; // the cut script's own syntax error is what the page named
  });

  phoneTest("offline, a page the worker has no copy for is the game's own offline page", {}, async (phone) => {
    await phone.load();
    await offlineReady(phone.page);
    // The build's copy gone (as after a damaged one was dropped), the offline page kept.
    await phone.page.evaluate(async () => caches.delete("iron-idle-" + ironIdle.build));
    await phone.context.setOffline(true);
    await phone.page.reload();
    assert.match(await phone.page.textContent("body"), /needs the network once to download the game/);
  });
});

describe("looking for a new build", { concurrency: false }, () => {
  phoneTest("the page asks the worker to look for an update at its start and on every return to the front", {
    initScript: () => {
      window.ironTestUpdateChecks = 0;
      const update = ServiceWorkerRegistration.prototype.update;
      ServiceWorkerRegistration.prototype.update = function () {
        window.ironTestUpdateChecks += 1;
        return update.call(this);
      };
    },
  }, async (phone) => {
    await phone.load();
    await phone.page.waitForFunction(() => window.ironTestUpdateChecks >= 1, null, { polling: 50 });
    const atStart = await phone.page.evaluate(() => window.ironTestUpdateChecks);
    await setHidden(phone.page, true);
    assert.equal(await phone.page.evaluate(() => window.ironTestUpdateChecks), atStart, "hiding looked for an update");
    await setHidden(phone.page, false);
    await phone.page.waitForFunction((n) => window.ironTestUpdateChecks === n + 1, atStart, { polling: 50 });
  });
});

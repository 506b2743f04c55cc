// The web build as an installed phone app: chromium's own installability
// criteria, play offline from the service worker's cache, and a new build
// taking over at the next start without losing the save. The site is served
// through a link that a test points at another build; the game's server
// (scripts/web_server.py) sends what a phone would get, compressed.
//
//   node --test-reporter=spec tests/web/app-test.mjs [SITE_DIR]   (default build/web/site)
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { execFileSync } from "node:child_process";
import { after, describe } from "node:test";
import { offlineReady, phoneTest, RETURNING_PLAYER, root, siteDir, siteUrl, usePhones } from "./phone.mjs";

const work = mkdtempSync(join(tmpdir(), "iron-idle-app-"));
const live = join(work, "live");
symlinkSync(siteDir, live);
usePhones({ serveDir: live });
after(() => rmSync(work, { recursive: true, force: true }));

// Points the server at `dir` from the next request on.
function serveBuild(dir) {
  rmSync(live);
  symlinkSync(dir, live);
}

// A copy of the built site that differs from it, finished as scripts/build-web
// finishes a build: a new build of the same game.
function newBuild(name) {
  const dir = join(work, name);
  cpSync(siteDir, dir, { recursive: true });
  cpSync(join(root, "web/sw.js"), join(dir, "sw.js"));
  writeFileSync(join(dir, "iron-idle-page.js"),
                readFileSync(join(dir, "iron-idle-page.js"), "utf8") + `\n// ${name}\n`);
  return execFileSync("node", [join(root, "scripts/stamp-web-build.mjs"), dir], { encoding: "utf8" }).trim() && dir;
}

describe("the game as an installed app", { concurrency: false }, () => {
  phoneTest("chromium finds the page installable, and the server sends the build compressed", { persistent: true },
            async (phone) => {
    const encodings = new Map();
    phone.page.on("response", (r) => encodings.set(new URL(r.url()).pathname, r.headers()["content-encoding"]));
    await phone.load();
    await offlineReady(phone.page);
    const cdp = await phone.context.newCDPSession(phone.page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, [], `not installable: ${JSON.stringify(installabilityErrors)}`);
    const manifest = await (await fetch(siteUrl() + "manifest.webmanifest")).json();
    assert.equal(manifest.orientation, "portrait");
    assert.ok(manifest.icons.some((i) => i.purpose === "maskable" && i.sizes === "512x512"), "no maskable icon");
    assert.equal(encodings.get("/iron-idle.wasm"), "br", "the module was not sent brotli-compressed");
    assert.equal(encodings.get("/iron-idle.data"), "br", "the scene data was not sent brotli-compressed");
  });

  phoneTest("offline, a reload starts the game from the cache with its notice, and a lift and a sale are kept",
            { save: RETURNING_PLAYER }, async (phone) => {
    await phone.load();
    await offlineReady(phone.page);
    await phone.context.setOffline(true);
    await phone.load(() => phone.page.reload());
    await phone.until("the returning player's game starting offline", (s) => s.active.includes("GamePlayUI"), 3);
    // While the network is unreachable the game's notice covers the whole
    // screen, shown again on every frame; once it is back the player closes
    // it and plays on, still on the build the cache served.
    await phone.until("the no-internet notice", (s) => s.active.includes("NoInternetPopup"), 3);
    await phone.context.setOffline(false);
    await phone.play(0.5); // the notice has scaled open
    await phone.tap("NoInternetCloseButton");
    await phone.until("the notice closing", (s) => !s.active.includes("NoInternetPopup"), 1);
    await phone.tap("LiftButton");
    const lifted = await phone.until("a lift growing the weight", (s) => s.weight > RETURNING_PLAYER.MUSCLE.float, 1.5);
    await phone.tap("SellButton");
    const sold = await phone.until("the sale being paid", (s) => s.money >= lifted.money + lifted.weight - 1e-3, 1);
    const stored = await phone.page.evaluate(() => JSON.parse(localStorage.getItem("iron-idle.pref.MONEY")));
    assert.deepEqual(stored, { float: sold.money }, "the sale's money is not in the save");
  });

  phoneTest("a new build is stored while the game runs and takes over at the next start, keeping the save",
            { save: RETURNING_PLAYER }, async (phone) => {
    await phone.load();
    await offlineReady(phone.page);
    const first = await phone.page.evaluate(() => ironIdle.build);
    await phone.until("the game starting", (s) => s.active.includes("GamePlayUI"), 3);
    await phone.tap("SellButton");
    const before = await phone.until("the sale being paid", (s) => s.money > RETURNING_PLAYER.MONEY.float, 1);

    serveBuild(newBuild("second-build"));
    // The browser looks for a new worker; it installs beside the running game.
    await phone.page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await phone.page.waitForFunction(() => ironIdle.updateReady, null, { polling: 100 });
    assert.equal(await phone.page.evaluate(() => ironIdle.build), first, "the build changed under the running game");
    await phone.play(1);
    assert.ok((await phone.state()).time > 0, "the running game stopped with the update");
    assert.match(await phone.page.textContent("#notice"), /update/i);

    // The next start runs the new build.
    await phone.load(() => phone.page.reload());
    assert.notEqual(await phone.page.evaluate(() => ironIdle.build), first, "the next start still ran the old build");
    await phone.step(2);
    const after = await phone.state();
    assert.equal(after.money, before.money, "the save was lost with the update");
    assert.equal(after.name, "Robin");
    // One build's cache, beside the offline page's own.
    const kept = (await phone.page.evaluate(() => caches.keys())).sort();
    assert.deepEqual(kept, ["iron-idle-" + (await phone.page.evaluate(() => ironIdle.build)), "iron-idle-offline"].sort(),
                     "the old build's cache was not replaced");
  });
});

// The web build in a real browser: Debian's chromium, headless, as a
// portrait phone with touch. It plays through the page as a player would
// (taps are touch events on the canvas at the controls' places), and reads
// the game through the page's state query (the headless `dump`). Each test
// opens its own phone with its own save and waits only in game time
// (phone.mjs), so one failure is reported once and leaves nothing behind
// for the next test.
//
//   node --test-reporter=spec tests/web/browser-test.mjs [SITE_DIR]   (default build/web/site)
//
// scripts/run-tests builds the site and runs every tests/web/*-test.mjs after the native suite.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe } from "node:test";
import { FRAMES_PER_SECOND, outDir, PHONE, phoneTest, RETURNING_PLAYER, setHidden, usePhones } from "./phone.mjs";

usePhones();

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

// The page's text box lies on the game's name field (within 2 CSS pixels).
async function expectEntryOnField(page, when = "") {
  const entry = await page.locator("#name-entry").boundingBox();
  const field = await controlBox(page, "NameInput");
  for (const [a, b] of [["x", "width"], ["y", "height"]])
    assert.ok(Math.abs(entry[a] + entry[b] / 2 - (field[a] + field[b] / 2)) < 2 && Math.abs(entry[b] - field[b]) < 2,
              `${when}the text box ${JSON.stringify(entry)} is not on the name field ${JSON.stringify(field)}`);
}

// Two of the page's animation frames: what it does on each has been done.
const pageFrames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

describe("a player in the browser", { concurrency: false }, () => {
  // The drawing buffer follows the canvas at the screen's pixel ratio up to
  // 1.5 buffer pixels a CSS pixel, and is multisampled below ratio 2 only.
  for (const [ratio, bufferRatio, multisampled] of [[1, 1, true], [1.5, 1.5, true], [2, 1.5, false], [3, 1.5, false]]) {
    phoneTest(`the page opens on character creation; at pixel ratio ${ratio} the drawing buffer has ${bufferRatio} ` +
              `pixels a CSS pixel, ${multisampled ? "multisampled" : "not multisampled"}`,
              { device: { ...PHONE, deviceScaleFactor: ratio } }, async (phone) => {
      await phone.load();
      const s = await phone.state();
      assert.ok(s.active.includes("CreationScreen"), `creation screen not shown: ${s.active}`);
      const size = await phone.page.evaluate(() => {
        const c = document.getElementById("canvas");
        const gl = c.getContext("webgl2");
        return { w: gl.drawingBufferWidth, h: gl.drawingBufferHeight, cssW: c.clientWidth, cssH: c.clientHeight,
                 samples: gl.getParameter(gl.SAMPLES), loading: !document.getElementById("loading").hidden };
      });
      assert.deepEqual([size.cssW, size.cssH], [PHONE.viewport.width, PHONE.viewport.height]);
      assert.deepEqual([size.w, size.h], [Math.round(size.cssW * bufferRatio), Math.round(size.cssH * bufferRatio)]);
      assert.equal(size.samples > 1, multisampled, `${size.samples} samples a pixel`);
      assert.equal(size.loading, false, "the loading indicator is still shown");
    });
  }

  phoneTest("a character is created with a typed name and the female model, and saved", {}, async (phone) => {
    await phone.load();
    await phone.tap("NameInput");
    assert.ok(await phone.page.isVisible("#name-entry"), "tapping the name field brings no keyboard entry");
    // The page's text box lies on the game's name field, clear of the title above it.
    await expectEntryOnField(phone.page);
    await phone.page.fill("#name-entry", "Robin");
    await phone.page.keyboard.press("Enter");
    await phone.tap("FemaleButton");
    await phone.tap("StartButton");
    const s = await phone.until("the game starting", (st) => st.active.includes("GamePlayUI"), 2);
    assert.equal(s.name, "Robin");
    assert.equal(s.model, "PlayerFemale");
    const stored = await phone.page.evaluate(() =>
      ["NAME", "PLAYER_MODEL"].map((k) => JSON.parse(localStorage.getItem("iron-idle.pref." + k))));
    assert.deepEqual(stored, [{ string: "Robin" }, { int: 1 }]);
  });

  // A keyboard that resizes the page, then the phone turned while typing.
  phoneTest("the name field's text box follows the game's field when the page resizes", {}, async (phone) => {
    await phone.load();
    await phone.tap("NameInput");
    await phone.page.fill("#name-entry", "Ro");
    for (const viewport of [{ width: 390, height: 480 }, { width: 844, height: 390 }, { width: 390, height: 844 }]) {
      await phone.page.setViewportSize(viewport);
      await phone.step(2);
      await pageFrames(phone.page);
      assert.ok(await phone.page.isVisible("#name-entry"), "the text box went away with the resize");
      await expectEntryOnField(phone.page, `at ${viewport.width} x ${viewport.height}: `);
    }
    assert.equal(await phone.page.inputValue("#name-entry"), "Ro");
  });

  // A stand-in for navigator.wakeLock that logs what the page asks of it.
  phoneTest("the screen is kept awake while the game is in front, released in the background, taken again on return", {
    initScript: () => {
      window.ironTestWakeLog = [];
      Object.defineProperty(navigator, "wakeLock", { configurable: true, value: {
        async request(type) {
          window.ironTestWakeLog.push("take " + type);
          const sentinel = new EventTarget();
          sentinel.type = type;
          sentinel.released = false;
          sentinel.release = async () => {
            if (sentinel.released) return;
            sentinel.released = true;
            window.ironTestWakeLog.push("release");
            sentinel.dispatchEvent(new Event("release"));
          };
          return sentinel;
        },
      } });
    },
  }, async (phone) => {
    await phone.load();
    const log = () => phone.page.evaluate(() => window.ironTestWakeLog);
    await phone.page.waitForFunction(() => ironIdle.wakeLockHeld(), null, { polling: 50 });
    assert.deepEqual(await log(), ["take screen"]);
    await setHidden(phone.page, true);
    await phone.page.waitForFunction(() => !ironIdle.wakeLockHeld(), null, { polling: 50 });
    assert.deepEqual(await log(), ["take screen", "release"]);
    await phone.step(2);
    await setHidden(phone.page, false);
    await phone.page.waitForFunction(() => ironIdle.wakeLockHeld(), null, { polling: 50 });
    assert.deepEqual(await log(), ["take screen", "release", "take screen"]);
  });

  phoneTest("the page can be zoomed, and a pinch on the game does not zoom it", {}, async (phone) => {
    await phone.load();
    const viewport = await phone.page.getAttribute('meta[name="viewport"]', "content");
    assert.doesNotMatch(viewport, /maximum-scale|user-scalable/, `the viewport forbids zoom: ${viewport}`);
    const touchAction = await phone.page.evaluate(() => getComputedStyle(document.getElementById("canvas")).touchAction);
    assert.equal(touchAction, "none");
    // Two fingers spreading on the canvas, as the browser's pinch gesture.
    const cdp = await phone.context.newCDPSession(phone.page);
    await cdp.send("Input.synthesizePinchGesture", { x: 195, y: 600, scaleFactor: 2, relativeSpeed: 800, gestureSourceType: "touch" });
    await phone.step(2);
    assert.equal(await phone.page.evaluate(() => window.visualViewport.scale), 1, "the pinch zoomed the game");
  });

  // The start runs in many short browser tasks. Between any two of them a
  // press and a release on the start button, a stepped frame and a state
  // query (in a task of their own, queued behind the step that just ran)
  // must reach no half-built game: the game starts as if none came, and the
  // same press afterwards starts the play.
  phoneTest("touches, frames and queries between the start's tasks reach no half-built game", {
    initScript: () => {
      const at = JSON.parse(sessionStorage.getItem("iron-idle-test.press-at") || "null");
      if (!at) return;
      window.ironTestBetweenTasks = [];
      const press = () => {
        const canvas = document.getElementById("canvas");
        const where = { clientX: at.x, clientY: at.y, button: 0, bubbles: true };
        canvas.dispatchEvent(new MouseEvent("mousedown", where));
        window.dispatchEvent(new MouseEvent("mouseup", where));
      };
      window.ironTestPress = press;
      const mark = performance.mark.bind(performance);
      let starting = false;
      performance.mark = (name, ...rest) => {
        const entry = mark(name, ...rest);
        if (name === "iron-idle:main") starting = true;
        if (name === "iron-idle:scene-built") starting = false;
        if (starting) postMessage("iron-test-between-tasks", "*");
        return entry;
      };
      addEventListener("message", (e) => {
        // A break queued by the last steps may come once the game runs.
        if (e.data !== "iron-test-between-tasks" || ironIdle.started) return;
        press();
        window.ironTestBetweenTasks.push({ stepped: ironIdle.step(1, true), state: ironIdle.state(false) });
      });
    },
  }, async (phone) => {
    await phone.load();
    const at = await phone.page.evaluate(() => ironIdle.controlCenter("StartButton"));
    await phone.page.evaluate((a) => sessionStorage.setItem("iron-idle-test.press-at", JSON.stringify(a)), at);
    await phone.load(() => phone.page.reload());
    const between = await phone.page.evaluate(() => window.ironTestBetweenTasks);
    assert.ok(between.length >= 10, `only ${between.length} breaks between the start's steps were met`);
    for (const [i, seen] of between.entries()) {
      assert.equal(seen.stepped, -1, `a frame ran in break ${i + 1} of the start`);
      assert.equal(seen.state, null, `the game answered a query in break ${i + 1} of the start`);
    }
    const s = await phone.state();
    assert.ok(Math.abs(s.time - 1 / 60) < 1e-6, `the game ran ${s.time} s, not the one frame stepped since its start`);
    assert.ok(s.active.includes("CreationScreen") && !s.active.includes("GamePlayUI"),
              `a press during the start reached the game: ${s.active}`);
    await phone.page.evaluate(() => window.ironTestPress());
    await phone.until("the start button's press starting the play", (st) => st.active.includes("GamePlayUI"), 2);
  });

  phoneTest("a tap on the lift control lifts and grows the weight", { save: RETURNING_PLAYER }, async (phone) => {
    await phone.load();
    const before = await phone.until("the returning player's game starting", (st) => st.active.includes("GamePlayUI"), 2);
    await phone.tap("LiftButton");
    // The tap re-arms the automatic lift (3 s at the first level), so a
    // growth within a second and a half is the tap's.
    await phone.until("the weight growing after a tap", (s) => s.weight > before.weight, 1.5);
  });

  phoneTest("selling turns the weight into money", { save: RETURNING_PLAYER }, async (phone) => {
    await phone.load();
    const sold = await phone.until("the body being restored", (st) =>
      st.active.includes("GamePlayUI") && st.weight > 0 && st.scale > 1 && st.blendShape > 0, 3);
    await phone.tap("SellButton");
    // Frame by frame for a second and a half of game time: the money
    // counts up while the body shrinks back to (near) its first shape.
    const seen = await phone.page.evaluate((frames) => {
      let smallestScale = Infinity, smallestBlend = Infinity, liftedAgain = false, s;
      for (let i = 0; i < frames; ++i) {
        ironIdle.step(1, i === frames - 1);
        s = ironIdle.state(false);
        smallestScale = Math.min(smallestScale, s.scale);
        smallestBlend = Math.min(smallestBlend, s.blendShape);
        // A lift that finishes during the sale adds muscle again at once;
        // its growth then runs beside the thinning.
        if (s.weight > 0) liftedAgain = true;
      }
      return { smallestScale, smallestBlend, liftedAgain, money: s.money, saved: s.prefs.MONEY };
    }, 1.5 * FRAMES_PER_SECOND);
    const expected = sold.money + sold.weight;
    assert.ok(Math.abs(seen.money - expected) < 1e-3,
              `the sale of ${sold.weight} muscle with ${sold.money} money ended at ${seen.money} money, not ${expected}`);
    assert.equal(seen.saved, seen.money, "the money was not saved");
    assert.ok(seen.smallestScale - 1 < 0.2 * (sold.scale - 1) + 1e-4,
              `the body did not shrink back (scale ${seen.smallestScale}, ${sold.scale} before the sale)`);
    const thinTo = seen.liftedAgain ? 0.6 : 0.2;
    assert.ok(seen.smallestBlend < thinTo * sold.blendShape + 1e-4,
              `the muscles did not thin back (blend ${seen.smallestBlend}, ${sold.blendShape} before the sale)`);
  });

  phoneTest("after a reload the money, the model and the body come back from the browser's storage",
            { save: RETURNING_PLAYER }, async (phone) => {
    await phone.load();
    await phone.until("the game starting", (st) => st.active.includes("GamePlayUI"), 2);
    // More muscle than the seeded save, so the body restored is the one
    // this visit grew.
    for (let i = 0; i < 4; ++i) {
      await phone.tap("LiftButton");
      await phone.play(0.5);
    }
    await phone.play(1.5); // the lift's growth tweens end
    // The game stands still between steps: this is what the save holds at the reload.
    const beforeReload = await phone.state();
    assert.ok(beforeReload.weight > RETURNING_PLAYER.MUSCLE.float && beforeReload.blendShape > 0,
              `the lifts grew nothing: ${JSON.stringify(beforeReload.prefs)}`);

    await phone.load(() => phone.page.reload());
    // After the start-up frames (a returning character loads its weight on
    // its own first frame, after character creation has shown it) and
    // before the automatic lift can add to it: what was saved.
    await phone.step(2);
    const first = await phone.state();
    const saved = JSON.stringify({ before: beforeReload.prefs, after: first.prefs });
    assert.equal(first.money, beforeReload.money, saved);
    assert.equal(first.model, beforeReload.model, saved);
    assert.equal(first.name, "Robin");
    assert.equal(first.weight, beforeReload.weight, saved);
    assert.ok(!first.active.includes("CreationScreen"), "a returning player is asked to create a character again");
    // The body comes back at its saved height (the scale before the last
    // growth step, which is what the game saves), with muscles showing its
    // weight, which lifting builds up again.
    const s = await phone.until("the returning player's body being restored", (st) =>
      st.active.includes("GamePlayUI") && st.scale >= beforeReload.prefs.PLAYER_HEIGH - 1e-4 &&
      st.blendShape >= Math.min(100, beforeReload.weight) - 1e-4, 3);
    assert.ok(s.scale > 1, `the body scale was not restored (${s.scale})`);
  });

  phoneTest("hiding the page and showing it ten minutes later offers the offline earnings",
            { save: RETURNING_PLAYER, clock: true }, async (phone) => {
    await phone.load();
    await phone.until("the game starting", (st) => st.active.includes("GamePlayUI"), 2);
    await phone.state(true); // older log lines out of the way
    await setHidden(phone.page, true);
    await phone.step(2);
    const now = await phone.page.evaluate(() => Date.now());
    await phone.page.clock.setSystemTime(now + 10 * 60 * 1000);
    await setHidden(phone.page, false);
    const s = await phone.until("the offline pop-up opening", (st) => st.active.includes("OfflinePopup"), 5);
    assert.ok(s.logTexts.includes("App State is Background"), `no Background report: ${s.logTexts}`);
    assert.ok(s.logTexts.includes("App State is Foreground"), `no Foreground report: ${s.logTexts}`);
    assert.match(s.texts.OfflineAmountText ?? "", /MUSCLE/);
    assert.ok(s.prefs.TIME > 0, "the moment of leaving was not saved");

    // The app-open ad may come over the game on return; the player closes
    // it, then claims the offline earnings, which go onto the body.
    const claimed = await phone.until("the offline earnings being claimed", async (st) => {
      if (!st.active.includes("OfflinePopup")) return true;
      const ad = await phone.page.evaluate(() => ironIdle.controlCenter("@close"));
      await phone.tap(ad ? "@close" : "OfflineClaimButton");
      return false;
    }, 30);
    assert.ok(claimed.weight > s.weight, `claiming added no muscle (${s.weight} before, ${claimed.weight} after)`);
  });

  phoneTest("the screenshot shows the character and the HUD", { save: RETURNING_PLAYER }, async (phone) => {
    await phone.load();
    await phone.until("the body being restored", (st) => st.active.includes("GamePlayUI") && st.scale > 1, 3);
    await phone.play(1);
    const page = phone.page;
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
  phoneTest("without WebGL 2 the page says so and loads nothing", {
    initScript: () => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : original.call(this, kind, ...rest);
      };
    },
  }, async ({ page, url }) => {
    await page.goto(url);
    await page.waitForSelector("#message:not([hidden])");
    assert.match(await page.textContent("#message"), /WebGL 2/);
    assert.equal(await page.evaluate(() => typeof window.Module), "undefined", "the module loaded anyway");
  });

  phoneTest("a game file that cannot be downloaded is named, with what the server answered", {}, async (phone) => {
    await phone.context.route("**/iron-idle.data", (route) => route.fulfill({ status: 503, body: "busy" }));
    await phone.page.goto(phone.url);
    await phone.page.waitForSelector("#message:not([hidden])");
    const text = await phone.page.textContent("#message");
    assert.match(text, /iron-idle\.data could not be downloaded: the server answered 503/);
    assert.equal(await phone.page.evaluate(() => ironIdle.started), false, "the game started without its data");
  });

  phoneTest("an unreadable save is named, left as it is, and set aside only when the player asks", {
    initScript: () => {
      if (!sessionStorage.getItem("seeded")) {
        sessionStorage.setItem("seeded", "1");
        localStorage.setItem("iron-idle.pref.MONEY", "12 coins");
      }
    },
  }, async (phone) => {
    const page = phone.page;
    await page.goto(phone.url);
    await page.waitForSelector("#message:not([hidden])");
    assert.match(await page.textContent("#message"), /iron-idle\.pref\.MONEY/);
    assert.equal(await page.evaluate(() => localStorage.getItem("iron-idle.pref.MONEY")), "12 coins");
    await phone.load(() => Promise.all([page.waitForEvent("load"), page.click("#message button")]));
    const kept = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("iron-idle.damaged-")));
    assert.equal(kept.length, 1, `the damaged entry was not kept aside: ${kept}`);
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), kept[0]), "12 coins");
    assert.ok((await phone.state()).active.includes("CreationScreen"), "a new game does not start");
  });
});

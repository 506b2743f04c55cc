// The game's sound and vibration in a real browser (Debian's chromium as a
// touch phone, phone.mjs): the page's audio context waits for the player's
// first touch, as browsers require, and runs after it (the music counts as
// heard only then); what the game plays reaches the speakers through the
// page's limiter; taps vibrate lightly and a purchase more strongly, the
// strong one last; hiding the page pauses the sound.
//
// Only real touches (page.touchscreen) count here: page.evaluate counts as
// a user gesture in playwright, and Chrome lets a context whose page has had
// one start at its next sound. Until its touch, the first test reads and
// steps the page without a gesture (a CDP evaluation), so the context is
// seen suspended before the touch and running after it.
//
//   node --test --test-reporter=spec tests/web/audio-test.mjs [SITE_DIR]
import assert from "node:assert/strict";
import { describe } from "node:test";
import { phoneTest, RETURNING_PLAYER, setHidden, usePhones } from "./phone.mjs";

usePhones();

// An init script (before any of the page's scripts): every call of
// navigator.vibrate is kept in window.testVibrations, then passed on; each
// audio context the page makes has its state at creation kept in
// window.testContextStates.
function watchVibrate() {
  window.testVibrations = [];
  window.testContextStates = [];
  const Native = window.AudioContext;
  window.AudioContext = class extends Native {
    constructor(...args) {
      super(...args);
      window.testContextStates.push(this.state);
    }
  };
  const real = Navigator.prototype.vibrate;
  Object.defineProperty(Navigator.prototype, "vibrate", {
    configurable: true,
    writable: true,
    value(pattern) {
      window.testVibrations.push(pattern);
      return real ? real.call(this, pattern) : false;
    },
  });
}

// Runs expressions in the page without a user gesture (page.evaluate counts
// as one, and a context whose page has had one starts at its next sound).
async function withoutGesture(phone) {
  const cdp = await phone.context.newCDPSession(phone.page);
  return async (expression) => {
    const r = await cdp.send("Runtime.evaluate", { expression, userGesture: false, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  };
}
const vibrations = (phone) => phone.page.evaluate(() => window.testVibrations);

describe("the game's sound in the browser", { concurrency: false }, () => {
  phoneTest("the audio context starts suspended and runs after the first touch, which vibrates",
            { initScript: watchVibrate }, async (phone) => {
    // Until the touch, the page is only read and stepped without a user
    // gesture, so nothing but the touch can count as the player's.
    const run = await withoutGesture(phone);
    await phone.page.goto(phone.url);
    for (let tries = 0; !(await run("!!(window.ironIdle && (ironIdle.started || ironIdle.error))")); ++tries) {
      assert.ok(tries < 20 * 60, "the page never started the game");
      await new Promise((r) => setTimeout(r, 50));
    }
    assert.equal(await run("ironIdle.error"), null);
    // The sounds are fetched after the first frame; the sound device opens once they are in.
    await run("ironIdle.step(1, true)");
    for (let tries = 0; !(await run("ironIdle.soundReady")); ++tries) {
      assert.ok(tries < 20 * 60, "the sounds never arrived");
      await new Promise((r) => setTimeout(r, 50));
    }
    await run("ironIdle.step(30, true)"); // half a second: the music has been asked for
    const before = await run("ironIdle.state(true)");
    assert.equal(before.audio?.device, "openal", `the game has no OpenAL output: ${JSON.stringify(before.audio)}`);
    assert.equal(before.audio.music, "music", "the music was not asked for");
    assert.ok(!before.sounds.includes("music"), `the music counts as heard while nothing can sound: ${before.sounds}`);
    assert.equal(before.audio.musicPlaying, false);
    assert.deepEqual(await run("window.testContextStates"), ["suspended"]);
    assert.equal(await run("navigator.userActivation.hasBeenActive"), false, "something acted as the player");
    assert.equal(await run("ironIdleAudio.state()"), "suspended", "the context runs before any touch");

    const at = await run('ironIdle.controlCenter("MaleButton")');
    await phone.page.touchscreen.tap(at.x, at.y);
    // resume() settles after the touch; a tenth of a game second at a time.
    for (let frames = 0; (await run("ironIdleAudio.state()")) !== "running"; frames += 6) {
      assert.ok(frames < 5 * 60, `the context is ${await run("ironIdleAudio.state()")} 5 game seconds after the touch`);
      await run("ironIdle.step(6, false)");
    }
    await run("ironIdle.step(2, true)");
    const after = await run("ironIdle.state(true)");
    assert.ok(after.sounds.includes("tap"), `the tap was not heard: ${after.sounds}`);
    assert.ok(after.sounds.includes("music"), `the music was not heard once the context ran: ${after.sounds}`);
    assert.equal(after.audio.musicPlaying, true);
    // The game's output goes through the limiter: its output carries the music.
    const limiter = await run(`(() => {
      const l = ironIdleAudio.limiter();
      if (!l) return null;
      const a = l.context.createAnalyser();
      l.connect(a);
      window.testLimiterTap = a;
      return { threshold: l.threshold.value, ratio: l.ratio.value, isCompressor: l instanceof DynamicsCompressorNode };
    })()`);
    assert.ok(limiter?.isCompressor, "the page has no limiter before its speakers");
    assert.ok(limiter.threshold < 0 && limiter.ratio >= 12, `not a limiter: ${JSON.stringify(limiter)}`);
    let level = 0;
    for (let frames = 0; level === 0; frames += 6) {
      assert.ok(frames < 5 * 60, "no sound came out of the limiter in 5 game seconds");
      await run("ironIdle.step(6, false)");
      level = await run(`(() => {
        const d = new Float32Array(window.testLimiterTap.fftSize);
        window.testLimiterTap.getFloatTimeDomainData(d);
        return d.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
      })()`);
    }
    assert.ok(after.sounds.includes("vibrate:light"), `the tap did not vibrate: ${after.sounds}`);
    const felt = await run("window.testVibrations");
    assert.ok(felt.length >= 1, "navigator.vibrate was never called");
    assert.equal(felt[0], 12, `a tap vibrates lightly, not ${felt[0]}`);
  });

  phoneTest("a purchase vibrates more strongly than a tap",
            { initScript: watchVibrate, save: { ...RETURNING_PLAYER, MONEY: { float: 200 } } }, async (phone) => {
    await phone.load();
    await phone.until("the game starting", (s) => s.active.includes("GamePlayUI"), 2);
    await phone.state(true);
    await phone.tap("BuyButton");
    const s = await phone.until("the purchase", (st) => st.maxItemIndex === 1, 1);
    assert.ok(s.sounds.includes("purchase"), `the purchase was not heard: ${s.sounds}`);
    const felt = await vibrations(phone);
    assert.ok(felt.includes(45), `no strong vibration for the purchase: ${JSON.stringify(felt)}`);
    // The strong one is the last: no tap's light one cuts it short.
    assert.equal(felt[felt.length - 1], 45, `the purchase's vibration was cut short: ${JSON.stringify(felt)}`);
  });

  phoneTest("hiding the page pauses the sound and showing it resumes", { save: RETURNING_PLAYER }, async (phone) => {
    await phone.load();
    await phone.until("the game starting", (s) => s.active.includes("GamePlayUI"), 2);
    await phone.tap("LiftButton");
    await setHidden(phone.page, true);
    await phone.step(2);
    let s = await phone.state();
    assert.deepEqual(s.audio.pausedFor, ["background"]);
    assert.equal(s.audio.musicPlaying, false);
    await setHidden(phone.page, false);
    // Coming back may show an app-open ad, which keeps the sound paused until it ends.
    s = await phone.until("the sound resuming", (st) => !st.audio.paused, 30);
    assert.equal(s.audio.musicPlaying, true);
  });
});

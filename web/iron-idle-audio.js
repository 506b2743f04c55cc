// The page's side of the game's sound and vibration.
//
// Browsers start every audio context suspended until the player touches the
// page, and resume it only from inside a touch, click or key handler. The
// game's OpenAL makes its context while it loads; this script (loaded before
// the game) keeps a list of every context the page makes and resumes them
// at the player's first touch, and again at any touch that finds one
// suspended (a phone may suspend it on a call). Pointer events alone never
// resume one in emscripten's OpenAL, so the page does it itself, on the
// events that count as the player's activation (pointerup and touchend for
// a finger, pointerdown and click for a mouse, keydown).
//
// Each context sends what the game plays through a limiter before the
// speakers: a DynamicsCompressorNode, hard above a few dB under full scale,
// with a fast attack, so a burst of sounds (a sale and a purchase at once)
// is pressed under full scale instead of clipping. The game's OpenAL
// connects its output to the context's destination, which here is the
// limiter's input.
//
// window.ironIdleAudio:
//   state()       "running", "suspended", "closed" of the game's context, or "none"
//   limiter()     the game's context's limiter (a DynamicsCompressorNode), or null
//   vibrate(ms)   a vibration where the phone has one and the browser allows it
(() => {
  "use strict";
  const contexts = [];
  const Native = window.AudioContext || window.webkitAudioContext;
  if (Native) {
    class TrackedAudioContext extends Native {
      constructor(...args) {
        super(...args);
        const limiter = this.createDynamicsCompressor();
        limiter.threshold.value = -4;
        limiter.knee.value = 4;
        limiter.ratio.value = 20;
        limiter.attack.value = 0.002;
        limiter.release.value = 0.12;
        limiter.connect(super.destination);
        this.ironLimiter = limiter;
        contexts.push(this);
      }
      // What is connected to the destination goes through the limiter.
      get destination() {
        return this.ironLimiter ?? super.destination;
      }
    }
    window.AudioContext = TrackedAudioContext;
    if (window.webkitAudioContext) window.webkitAudioContext = TrackedAudioContext;
  }

  const resume = () => {
    for (const c of contexts)
      if (c.state === "suspended") c.resume().catch(() => {});
  };
  for (const type of ["pointerdown", "pointerup", "touchend", "click", "keydown"])
    window.addEventListener(type, resume, { capture: true, passive: true });

  window.ironIdleAudio = {
    state: () => (contexts.length ? contexts[contexts.length - 1].state : "none"),
    limiter: () => (contexts.length ? contexts[contexts.length - 1].ironLimiter : null),
    vibrate: (ms) => {
      try {
        if (typeof navigator.vibrate === "function") navigator.vibrate(ms);
      } catch (e) {
        // A browser that refuses (no motor, no activation yet) is no fault of the game.
      }
    },
  };
})();

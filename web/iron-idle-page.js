// The page around the game module: the loading indicator, a clear message
// when the browser cannot run the game, the canvas at the device pixel
// ratio, the phone's keyboard for the name field, and window.ironIdle, the
// page's view of the game for tests and tools:
//
//   ironIdle.ready              a promise, settled once the game runs its frames
//   ironIdle.state(consume)     the game's state (the headless `dump`), as an object
//   ironIdle.controlCenter(n)   the centre of the active UI object n, in CSS pixels
//                               of the page, or null; "@close" is the close control
//                               of a full-screen ad, "@reviewOk" the review sheet's OK
//   ironIdle.firstFrameMs       ms from the start of the page load to the first frame
//   ironIdle.events             what the game reported to the page, in order
//   ironIdle.step(n, draw)      stepped mode only (the page opened with ?step): runs n
//                               frames of 1/60 s, drawing the last when draw is true,
//                               and answers the game time reached; the browser's own
//                               animation frames then advance nothing
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const fill = loading.querySelector(".fill");
  const message = document.getElementById("message");
  const nameEntry = document.getElementById("name-entry");

  let readyResolve, readyReject;
  const stepped = new URLSearchParams(location.search).has("step");
  const ironIdle = {
    stepped: stepped,
    started: false,
    ready: new Promise((resolve, reject) => { readyResolve = resolve; readyReject = reject; }),
    events: [],
    firstFrameMs: null,
    error: null,
    // Stops and restarts the frames (a test holds the game still around a reload).
    pause() { Module.pauseMainLoop(); },
    state(consume) {
      return JSON.parse(Module.UTF8ToString(Module._iron_state(consume ? 1 : 0)));
    },
    step(frames, draw) { return Module._iron_step(frames, draw ? 1 : 0); },
    controlCenter(name) {
      const rect = JSON.parse(Module.ccall("iron_control_rect", "string", ["string"], [name]));
      if (!rect) return null;
      const box = canvas.getBoundingClientRect();
      const x = (rect.minX + rect.maxX) / 2 / rect.screenWidth;
      const y = 1 - (rect.minY + rect.maxY) / 2 / rect.screenHeight;
      return { x: box.left + x * box.width, y: box.top + y * box.height };
    },
  };
  // A page that never asks for `ready` still shows its error; the failure
  // is not also an unhandled rejection.
  ironIdle.ready.catch(() => {});
  window.ironIdle = ironIdle;

  function showError(title, text, canSetAside) {
    ironIdle.error = title + ": " + text;
    loading.hidden = true;
    message.querySelector("h1").textContent = title;
    message.querySelector("p").textContent = text;
    const button = message.querySelector("button");
    button.hidden = !canSetAside;
    button.onclick = () => { Module._iron_set_aside_damaged_save(); location.reload(); };
    message.hidden = false;
    readyReject(new Error(ironIdle.error));
  }

  // The drawing buffer follows the canvas's CSS size at the device pixel ratio.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  }
  window.addEventListener("resize", fitCanvas);
  fitCanvas();

  // WebGL 2 is checked on a canvas of its own, so the game's canvas keeps
  // its context free for the module.
  if (!document.createElement("canvas").getContext("webgl2")) {
    showError("This browser cannot show Iron Idle",
              "The game draws with WebGL 2, which this browser does not offer (or has turned off). " +
              "Open the page in a recent Chrome, Firefox, Safari or Edge, with hardware acceleration on.", false);
    return;
  }

  // The phone's keyboard for the game's name field: an input element over
  // the canvas while the field is focused.
  function textEntry(on, text) {
    if (on) {
      nameEntry.value = text;
      nameEntry.hidden = false;
      nameEntry.focus();
    } else {
      nameEntry.hidden = true;
      nameEntry.blur();
    }
  }
  nameEntry.addEventListener("input", () => Module.ccall("iron_set_focused_text", null, ["string"], [nameEntry.value]));
  nameEntry.addEventListener("keydown", (e) => { if (e.key === "Enter") nameEntry.blur(); });
  nameEntry.addEventListener("blur", () => { nameEntry.hidden = true; Module._iron_end_text_entry(); });

  var Module = {
    canvas: canvas,
    ironStepped: stepped,
    ironPage: {
      showError: showError,
      textEntry: textEntry,
      event(what) {
        ironIdle.events.push(what);
        if (what === "started") ironIdle.started = true;
        if (what === "first-frame") {
          ironIdle.firstFrameMs = performance.now();
          loading.hidden = true;
          readyResolve();
        }
      },
    },
    setStatus(text) {
      // emscripten reports "Downloading data... (done/total)" while the scene data loads.
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(0) + "%";
    },
    print(text) { console.log(text); },
    printErr(text) { console.warn(text); },
    onAbort(what) { showError("Iron Idle stopped", String(what), false); },
  };
  window.Module = Module;

  const script = document.createElement("script");
  script.src = "iron-idle.js";
  script.onerror = () => showError("Iron Idle cannot load", "The game module (iron-idle.js) could not be fetched from the server.", false);
  document.body.appendChild(script);
})();

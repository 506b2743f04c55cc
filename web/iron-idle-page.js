// The page around the game module: the loading screen with its progress,
// a clear message when the browser cannot run the game, the service worker
// that keeps the build for offline play, the canvas at the device pixel
// ratio (iron-idle-canvas.js), the phone's keyboard for the name field, and
// window.ironIdle, the page's view of the game for tests and tools:
//
//   ironIdle.ready              a promise, settled once the game runs its frames
//   ironIdle.state(consume)     the game's state (the headless `dump`), as an object
//   ironIdle.frameStats()       what the last drawn frame sent to WebGL: {drawCalls,
//                               triangles, modelTriangles (the models' part of them)}
//   ironIdle.controlCenter(n)   the centre of the active UI object n, in CSS pixels
//                               of the page, or null; "@close" is the close control
//                               of a full-screen ad, "@reviewOk" the review sheet's OK
//   ironIdle.firstFrameMs       ms from the start of the page load to the first frame
//                               (the steps of the start are marks "iron-idle:<step>" on
//                               the page's performance timeline: context-made,
//                               downloaded, main, assets-read, renderer-made,
//                               scene-built, first-frame)
//   ironIdle.events             what the game reported to the page, in order
//   ironIdle.build              the name of the build the page runs (a content hash)
//   ironIdle.updateReady        true once a newer build is stored; it starts at the next visit
//   ironIdle.soundReady         true once the sounds (fetched after the first frame) are
//                               in and the sound device is open
//   ironIdle.geometry           the models whose geometry has come (fetched while the
//                               game starts, the shown lifter's, and after the first
//                               frame the rest), in order of arrival
//   ironIdle.step(n, draw)      stepped mode only (the page opened with ?step): runs n
//                               frames of 1/60 s, drawing the last when draw is true,
//                               and answers the game time reached; the browser's own
//                               animation frames then advance nothing
//
// Start-up, in order: the module (.wasm), its script and the scene data
// (.data) download side by side with their bytes counted on the bar, the
// module compiling while it streams in, and meanwhile WebGL 2 is checked by
// making the game's context on its canvas; the game starts and its first
// frame hides the screen (the shown lifter's geometry is fetched while the
// game starts, as soon as the game has read the save, and the scene waits
// for it); then the sounds and the other models' geometry are fetched and the service
// worker starts (web/sw.js:
// it keeps one build for offline play; a newer build it stores while the
// game runs serves the next start, never the running game, which holds its
// whole build in memory).
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const fill = loading.querySelector(".fill");
  const bar = loading.querySelector(".bar");
  const status = loading.querySelector(".status");
  const message = document.getElementById("message");
  const notice = document.getElementById("notice");
  const nameEntry = document.getElementById("name-entry");
  const info = window.ironBuild || { build: "unstamped", sizes: {} };
  const MODULE_FILE = "iron-idle.wasm";
  const DATA_FILE = "iron-idle.data";

  let readyResolve, readyReject;
  const stepped = new URLSearchParams(location.search).has("step");
  const ironIdle = {
    ready: new Promise((resolve, reject) => { readyResolve = resolve; readyReject = reject; }),
    events: [],
    firstFrameMs: null,
    error: null,
    build: info.build,
    updateReady: false,
    soundReady: false,
    geometry: [],
    stepped: stepped,
    started: false,
    // Stops and restarts the frames (a test holds the game still around a reload).
    pause() { Module.pauseMainLoop(); },
    state(consume) {
      return JSON.parse(Module.UTF8ToString(Module._iron_state(consume ? 1 : 0)));
    },
    frameStats() {
      return JSON.parse(Module.UTF8ToString(Module._iron_frame_stats()));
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
    if (ironIdle.error) return; // the first failure is the one to read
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

  // A script of the page or the game that cannot be fetched or run (the
  // handler in index.html catches it): named, unless the game already runs.
  const DAMAGED_HEADER = "Iron-Idle-Damaged"; // set by the service worker (sw.js)
  function scriptFailed(fault) {
    if (ironIdle.started) return;
    if (fault.text) {
      showError("Iron Idle cannot load", `${fault.file} could not be run (${fault.text}). Reload the page; if this ` +
                "stays, the server holds a damaged copy of it.", false);
      return;
    }
    // Not fetched: the answer says whether the offline copy held it damaged.
    const unfetched = () => showError("Iron Idle cannot load", `${fault.file} could not be fetched from the server. ` +
                                      "Check the network and reload the page.", false);
    fetch(fault.file).then((r) => {
      if (r.headers.get(DAMAGED_HEADER)) offlineCopyDamaged(r.headers.get(DAMAGED_HEADER));
      else unfetched();
    }, unfetched);
  }
  window.ironIdleScriptFailed = scriptFailed;
  for (const fault of window.ironIdleScriptFaults || []) scriptFailed(fault);

  // A file of the offline copy that no longer matched its hash, which the
  // service worker could not fetch again (sw.js): the copy is dropped, the
  // save kept.
  function offlineCopyDamaged(file) {
    showError("Iron Idle's offline copy was damaged",
              `${file}, kept on this device for offline play, was damaged, and no network was there to fetch it ` +
              "again. The damaged copy has been removed; your progress is kept. Connect to the network and reload " +
              "the page to download the game again.", false);
  }
  navigator.serviceWorker?.addEventListener("message", (event) => {
    if (event.data?.type === "build-damaged") offlineCopyDamaged(event.data.file);
  });

  // A short line over the game that does not stop it.
  let noticeTimer = 0;
  function showNotice(text, seconds) {
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    if (seconds) noticeTimer = setTimeout(() => { notice.hidden = true; }, seconds * 1000);
  }

  // Runs `fn` in a task of its own, queued behind what the browser has
  // waiting (a message, unlike a timeout, is never held back to 4 ms): the
  // start is a chain of short tasks, so that the page answers between them.
  const taskChannel = new MessageChannel();
  const queuedTasks = [];
  taskChannel.port1.onmessage = () => queuedTasks.shift()();
  function nextTask(fn) {
    queuedTasks.push(fn);
    taskChannel.port2.postMessage(0);
  }
  const afterThisTask = () => new Promise((resolve) => nextTask(resolve));

  function progress(fraction, text) {
    const percent = Math.round(100 * Math.min(1, Math.max(0, fraction)));
    fill.style.width = percent + "%";
    bar.setAttribute("aria-valuenow", String(percent));
    if (text) status.textContent = text;
  }

  // The drawing buffer: the canvas's CSS size at the device pixel ratio, capped,
  // multisampled only on screens of low pixel density (iron-idle-canvas.js).
  window.ironIdleCanvas.fit(canvas);

  function noWebGl2() {
    showError("This browser cannot show Iron Idle",
              "The game draws with WebGL 2, which this browser does not offer (or has turned off). " +
              "Open the page in a recent Chrome, Firefox, Safari or Edge, with hardware acceleration on.", false);
  }
  // A browser without WebGL 2 downloads nothing.
  if (typeof WebGL2RenderingContext === "undefined") {
    noWebGl2();
    return;
  }

  // Installed as an app, the game stays upright where the browser allows it.
  if (matchMedia("(display-mode: standalone), (display-mode: fullscreen)").matches && screen.orientation?.lock)
    screen.orientation.lock("portrait").catch(() => {});
  // The save lives in local storage; asking for persistent storage keeps
  // the browser from evicting it when the phone runs short of space.
  navigator.storage?.persist?.().catch(() => {});

  // The phone's keyboard for the game's name field: an input element laid
  // over the field itself while it is focused, so it covers the game's
  // field and nothing else (the creation screen's title stays in view).
  function controlBox(name) {
    const r = name && JSON.parse(Module.ccall("iron_control_rect", "string", ["string"], [name]));
    if (!r) return null;
    const box = canvas.getBoundingClientRect();
    const sx = box.width / r.screenWidth, sy = box.height / r.screenHeight;
    return { left: box.left + r.minX * sx, top: box.top + (r.screenHeight - r.maxY) * sy,
             width: (r.maxX - r.minX) * sx, height: (r.maxY - r.minY) * sy };
  }
  // The box follows the game's field on every animation frame while it is
  // shown: a keyboard that resizes the page, or a phone turned while typing,
  // moves the canvas and the game lays its screen out again.
  let entryField = null;
  function placeEntry() {
    const box = entryField && controlBox(entryField);
    if (box) {
      Object.assign(nameEntry.style, { left: box.left + "px", top: box.top + "px", width: box.width + "px",
                                       height: box.height + "px", right: "auto" });
    }
  }
  function followField() {
    if (nameEntry.hidden) return;
    placeEntry();
    requestAnimationFrame(followField);
  }
  function textEntry(on, text, field) {
    if (on) {
      entryField = field;
      placeEntry();
      nameEntry.value = text;
      nameEntry.hidden = false;
      nameEntry.focus();
      requestAnimationFrame(followField);
    } else {
      entryField = null;
      nameEntry.hidden = true;
      nameEntry.blur();
    }
  }
  window.addEventListener("resize", placeEntry);
  window.visualViewport?.addEventListener("resize", placeEntry);
  nameEntry.addEventListener("input", () => Module.ccall("iron_set_focused_text", null, ["string"], [nameEntry.value]));
  nameEntry.addEventListener("keydown", (e) => { if (e.key === "Enter") nameEntry.blur(); });
  nameEntry.addEventListener("blur", () => { nameEntry.hidden = true; Module._iron_end_text_entry(); });

  // --- the screen kept awake ---------------------------------------------

  // While the game asks the application never to sleep, the page holds a
  // Screen Wake Lock whenever it is in front. The browser releases the lock
  // when the page is hidden; it is taken again on return, and given back
  // when the page goes to the background or the game stops asking.
  const wake = { wanted: false, lock: null, asking: false };
  async function keepAwake() {
    const front = document.visibilityState === "visible";
    if (wake.lock && (!wake.wanted || !front)) {
      const lock = wake.lock;
      wake.lock = null;
      lock.release().catch(() => {});
    }
    if (!wake.wanted || !front || wake.lock || wake.asking || !navigator.wakeLock?.request) return;
    wake.asking = true;
    try {
      const lock = await navigator.wakeLock.request("screen");
      lock.addEventListener?.("release", () => { if (wake.lock === lock) wake.lock = null; });
      wake.lock = lock;
    } catch (e) {
      // Refused (a battery saver, a browser policy): the screen sleeps as it would.
    } finally {
      wake.asking = false;
    }
    keepAwake(); // the page may have gone to the background meanwhile
  }
  document.addEventListener("visibilitychange", keepAwake);
  ironIdle.wakeLockHeld = () => wake.lock !== null;

  // --- the service worker -------------------------------------------------

  async function startWorker() {
    if (!("serviceWorker" in navigator)) return;
    let registration;
    try {
      registration = await navigator.serviceWorker.register("sw.js");
    } catch (e) {
      console.warn("Iron Idle will not play offline: its service worker could not start (" + e.message + ")");
      return;
    }
    navigator.serviceWorker.addEventListener("message", (event) => {
      const data = event.data || {};
      if (data.type === "storage-full")
        showNotice("Iron Idle cannot be kept for offline play: this device's storage is full.", 8);
      else if (data.type === "cache-failed")
        console.warn("Iron Idle could not store this build for offline play: " + data.text);
    });
    const updateReady = () => {
      ironIdle.updateReady = true;
      showNotice("An update of Iron Idle is ready: it starts the next time you open the game.", 6);
    };
    registration.addEventListener("updatefound", () => {
      const worker = registration.installing;
      // A worker while a page of an older build is controlled: an update.
      worker?.addEventListener("statechange", () => {
        if (worker.state === "installed" && navigator.serviceWorker.controller) updateReady();
      });
    });
    // A newer build that a browser left waiting takes over for the next start.
    registration.waiting?.postMessage({ type: "activate-now" });
    // The browser looks for a new build now, and whenever the page comes
    // back to the front, so a short session after a release stores it for
    // the next start (the running game never changes).
    const lookForUpdate = () => registration.update().catch(() => {});
    lookForUpdate();
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "visible") lookForUpdate();
    });
  }

  // --- downloads ----------------------------------------------------------

  // Fetches `name`, counting its bytes as they arrive; resolves to a
  // response whose body is the counted stream, or fails with a message that
  // names the file and what went wrong.
  async function download(name, counted, signal) {
    let response;
    try {
      response = await fetch(name, { signal });
    } catch (e) {
      throw new Error(`${name} could not be downloaded: the connection failed (${e.message}). ` +
                      "Check the network and reload the page.");
    }
    if (response.headers.get(DAMAGED_HEADER)) {
      offlineCopyDamaged(response.headers.get(DAMAGED_HEADER));
      throw new Error(`${name}: the offline copy was damaged`);
    }
    if (!response.ok)
      throw new Error(`${name} could not be downloaded: the server answered ${response.status} ${response.statusText}. ` +
                      "Reload the page in a moment.");
    if (!response.body) return response;
    const reader = response.body.getReader();
    let length = 0;
    const body = new ReadableStream({
      async pull(controller) {
        try {
          const { done, value } = await reader.read();
          if (done) { controller.close(); return; }
          length += value.length;
          counted(length);
          controller.enqueue(value);
        } catch (e) {
          controller.error(new Error(`${name} could not be downloaded: the connection broke off (${e.message}). ` +
                                     "Check the network and reload the page."));
        }
      },
    });
    return new Response(body, { headers: { "Content-Type": response.headers.get("Content-Type") || "" } });
  }

  // Both files with one bar: the byte counts (of the files as stored,
  // whatever the encoding on the wire) take it to 90 %, the rest is the
  // compile, which runs while the module streams in.
  function downloadGame(signal) {
    const total = (info.sizes[MODULE_FILE] || 0) + (info.sizes[DATA_FILE] || 0);
    const got = { [MODULE_FILE]: 0, [DATA_FILE]: 0 };
    const count = (name) => (n) => {
      got[name] = n;
      if (total > 0) {
        const done = got[MODULE_FILE] + got[DATA_FILE];
        progress(0.9 * done / total, `Downloading… ${(done / 1048576).toFixed(1)} of ${(total / 1048576).toFixed(1)} MB`);
      }
    };
    const wasm = download(MODULE_FILE, count(MODULE_FILE), signal).then((response) => {
      const compile = WebAssembly.compileStreaming && response.headers.get("Content-Type") === "application/wasm"
        ? WebAssembly.compileStreaming(response)
        : response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
      return compile.catch((e) => {
        if (/could not be downloaded/.test(e.message)) throw e;
        throw new Error(`${MODULE_FILE} is not a module this browser can run (${e.message}).`);
      });
    });
    const data = download(DATA_FILE, count(DATA_FILE), signal).then((response) => response.arrayBuffer());
    return Promise.all([wasm, data]);
  }

  // The sounds, after the first frame (the scene data holds none, so the
  // first frame never waits for them): each file of the build's
  // assets/sounds/ into the module's /assets/sounds, then the sound device
  // opens and decodes them. A sound that cannot be fetched is left out; the
  // game names its file when it reads it, and plays on without it.
  async function fetchSounds() {
    const names = Object.keys(info.sizes).filter((name) => name.startsWith("assets/sounds/"));
    Module.FS.mkdirTree("/assets/sounds");
    await Promise.all(names.map(async (name) => {
      try {
        const response = await fetch(name);
        if (!response.ok) throw new Error(`the server answered ${response.status}`);
        Module.FS.writeFile("/" + name, new Uint8Array(await response.arrayBuffer()));
      } catch (e) {
        console.warn(`Iron Idle plays without ${name}: it could not be downloaded (${e.message})`);
      }
    }));
    Module._iron_open_audio();
    ironIdle.soundReady = true;
  }

  // A model's geometry, when the game asks for it (the shown lifter's while
  // it starts, the rest after its first frame): the site's `file` into the
  // same path of the module's files, then the game is told. A file that
  // cannot be fetched is left out and the game told all the same: it names
  // the file, once, and draws the model's box.
  async function fetchGeometry(name, file) {
    try {
      const response = await fetch(file);
      if (response.ok) {
        const bytes = new Uint8Array(await response.arrayBuffer());
        Module.FS.mkdirTree("/" + file.slice(0, file.lastIndexOf("/")));
        Module.FS.writeFile("/" + file, bytes);
      }
    } catch (e) {
      // (not fetched: the game names the file)
    }
    ironIdle.geometry.push(name);
    Module.ccall("iron_geometry_arrived", null, ["string"], [name]);
  }

  function storageError(e) {
    return e && (e.name === "QuotaExceededError" || /quota|storage is full/i.test(String(e.message)));
  }

  // --- the module -----------------------------------------------------------

  var Module = {
    canvas: canvas,
    ironStepped: stepped,
    ironAntialias: window.ironIdleCanvas.antialias(),
    ironPage: {
      showError: showError,
      textEntry: textEntry,
      fetchGeometry: fetchGeometry,
      neverSleep(on) {
        wake.wanted = on;
        keepAwake();
      },
      event(what) {
        ironIdle.events.push(what);
        if (what === "started") ironIdle.started = true;
        if (what === "first-frame") {
          ironIdle.firstFrameMs = performance.now();
          performance.mark?.("iron-idle:first-frame");
          loading.hidden = true;
          readyResolve();
          nextTask(fetchSounds); // not in the first frame's own task
        }
      },
    },
    print(text) { console.log(text); },
    printErr(text) { console.warn(text); },
    onAbort(what) {
      const text = String(what);
      if (storageError(what))
        showError("Iron Idle has no room to start", "This device's storage is full. Free some space and reload the page.", false);
      else
        showError("Iron Idle stopped", text, false);
    },
  };

  async function start() {
    // The worker starts once the game draws (in a task after the first
    // frame's): storing the build for offline play then never competes
    // with this start.
    ironIdle.ready.then(() => nextTask(startWorker), () => {});
    // The downloads start first, and the game's own WebGL 2 context is made
    // on its canvas while they run (making one takes a software renderer
    // tens of milliseconds): the module's request for a context on the
    // canvas then gets this one, and the page pays for one context, not
    // two. The attributes are the module's own request
    // (src/frontend/web/GameContext.h on emscripten's defaults), so the
    // context is the one it would make. A browser that has WebGL 2 but
    // cannot make a context stops the downloads and runs nothing.
    const stop = new AbortController();
    const downloads = downloadGame(stop.signal);
    downloads.catch(() => {}); // a failure is told below, once the context is there
    // The module's script downloads beside the module and the data, to run once they are here.
    const preload = document.createElement("link");
    preload.rel = "preload";
    preload.as = "script";
    preload.href = "iron-idle.js";
    document.head.appendChild(preload);
    // The context in a task of its own: making one is a long call.
    await afterThisTask();
    const context = canvas.getContext("webgl2", {
      alpha: true, depth: true, stencil: false, antialias: Module.ironAntialias,
      premultipliedAlpha: true, preserveDrawingBuffer: false, powerPreference: "default",
      failIfMajorPerformanceCaveat: false,
    });
    performance.mark?.("iron-idle:context-made");
    if (!context) {
      stop.abort();
      preload.remove();
      noWebGl2();
      return;
    }
    window.Module = Module;
    let compiled, data;
    try {
      [compiled, data] = await downloads;
    } catch (e) {
      if (storageError(e))
        showError("Iron Idle has no room to start", "This device's storage is full. Free some space and reload the page.", false);
      else
        showError("Iron Idle cannot load", e.message, false);
      return;
    }
    performance.mark?.("iron-idle:downloaded");
    progress(0.95, "Starting…");
    // The module takes the compiled code and the data already here rather
    // than fetching them again. Its start (main) runs in a task after the
    // one that ran its script.
    Module.instantiateWasm = (imports, receive) => {
      WebAssembly.instantiate(compiled, imports).then((instance) => nextTask(() => receive(instance, compiled)),
        (e) => showError("Iron Idle cannot start", `${MODULE_FILE} could not be started (${e.message}).`, false));
      return {};
    };
    Module.getPreloadedPackage = (name) => (name.endsWith(DATA_FILE) ? data : null);
    const script = document.createElement("script");
    script.src = "iron-idle.js";
    // A module script that cannot be fetched or run is named by the page's
    // script fault handler (index.html); one the offline copy held damaged
    // is told by the service worker.
    // One tab plays the save (iron-idle-save-lock.js): a second tab loads no game and writes nothing.
    window.ironIdleSaveLock.acquire(() => document.body.appendChild(script), () => showError(
      "Iron Idle is open in another tab",
      "The game is already running in another tab or window of this browser, and one save is played in one " +
      "tab at a time. Switch to that tab, or close it and reload this page. This tab changed nothing.", false));
  }
  start();
})();

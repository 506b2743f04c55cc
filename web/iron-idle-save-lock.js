// One tab plays the save. The page holds the Web Lock "iron-idle-save" of
// this origin while the game runs; a second tab of the game does not get it,
// says that the game is open in another tab, and never loads the game, so it
// writes nothing. The browser drops the lock when the tab that holds it
// closes or reloads; a reload waits briefly for the old page's lock.
//
// Where Web Locks are missing (a page served over plain http to a phone is
// not a secure context), the tabs ask each other over a BroadcastChannel.
"use strict";
(function () {
  const NAME = "iron-idle-save";
  const WAIT_MS = 2000; // how long a new page waits for the lock of the page it replaces

  // Held until the page goes away. It is let go at "pagehide": a lock held
  // past it keeps the old page alive through a reload, and with it the
  // service worker that serves it, so a new build could not take over.
  function withWebLocks(start, busy) {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), WAIT_MS);
    let started = false;
    navigator.locks.request(NAME, { signal: controller.signal }, () => {
      clearTimeout(timer);
      if (!started) { started = true; start(); }
      return new Promise((release) => addEventListener("pagehide", () => release(), { once: true }));
    }).catch((e) => {
      clearTimeout(timer);
      if (e && e.name === "AbortError") busy();
      else if (!started) { started = true; start(); } // the lock manager failed: play rather than refuse
    });
  }

  // A page brought back from the back-forward cache takes the lock again;
  // if another tab has the game meanwhile, this one stops its frames and
  // says so.
  function onPageShow(busy) {
    addEventListener("pageshow", (event) => {
      if (!event.persisted) return;
      navigator.locks.request(NAME, { ifAvailable: true }, (lock) => {
        if (!lock) { if (window.Module && Module.pauseMainLoop) Module.pauseMainLoop(); busy(); return; }
        return new Promise((release) => addEventListener("pagehide", () => release(), { once: true }));
      });
    });
  }

  function withChannel(start, busy) {
    const channel = new BroadcastChannel(NAME);
    let playing = false;
    let answered = false;
    channel.onmessage = (m) => {
      if (m.data === "who" && playing) channel.postMessage("mine");
      if (m.data === "mine") answered = true;
    };
    channel.postMessage("who");
    setTimeout(() => {
      if (answered) { channel.close(); busy(); return; }
      playing = true;
      start();
    }, 300);
  }

  window.ironIdleSaveLock = {
    // Calls start() once this tab holds the save, or busy() when another tab holds it.
    acquire(start, busy) {
      if (navigator.locks && navigator.locks.request) { withWebLocks(start, busy); onPageShow(busy); }
      else if (typeof BroadcastChannel === "function") withChannel(start, busy);
      else start();
    },
  };
})();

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

  function withWebLocks(start, busy) {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), WAIT_MS);
    navigator.locks.request(NAME, { signal: controller.signal }, () => {
      clearTimeout(timer);
      start();
      return new Promise(() => {}); // held for the life of the page
    }).catch((e) => {
      clearTimeout(timer);
      if (e && e.name === "AbortError") busy();
      else start(); // the lock manager failed: play rather than refuse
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
      if (navigator.locks && navigator.locks.request) withWebLocks(start, busy);
      else if (typeof BroadcastChannel === "function") withChannel(start, busy);
      else start();
    },
  };
})();

// The service worker: Iron Idle plays offline, from a cache of exactly one
// build. scripts/build-web stamps BUILD (the content hash of the build) and
// FILES (each file's SHA-256) into this file, so a new build is a new
// worker with a new cache, and the browser replaces the old one cleanly.
//
//   install    fetch every file of the build past the HTTP cache, check each
//              against its hash (a file of another build fails the install,
//              which the browser retries later), keep them in the cache named
//              after the build, and take over from the old worker at once
//   activate   drop every other build's cache
//   fetch      the page and the game's files from this build's cache, each
//              checked against its hash every time it is served (a few
//              milliseconds for the whole build); the remote configuration
//              from the network first, as a
//              phone would fetch it, and from the cache when offline
//
// A cached file that no longer matches its hash (storage damaged on the
// device) is fetched again past the HTTP cache and stored when the network
// has the same file; otherwise (offline, or the server moved on to another
// build) the whole build's cache is dropped, the pages are told which file
// it was ("build-damaged"), and the file is answered with a 503 that says
// so (the Iron-Idle-Damaged header), so the page names it instead of
// running a damaged copy. Nothing here touches the save (local storage).
// A page the worker cannot serve while offline (no build cached yet, or a
// dropped one) is offline.html, kept in a cache of its own.
//
// Taking over at once never changes a running game: a page holds its whole
// build (module, scene data, scripts) in memory from its start and fetches
// none of it again, so the new build runs from the next start. The page
// tells the player that an update is ready (iron-idle-page.js).
"use strict";
const BUILD = "__BUILD__";
const FILES = "__FILES__";
const CACHE = "iron-idle-" + BUILD;
const NETWORK_FIRST = new Set(["assets/remote_config.json"]);
const OFFLINE_CACHE = "iron-idle-offline";
const OFFLINE_PAGE = "offline.html";
const DAMAGED_HEADER = "Iron-Idle-Damaged";
// The file whose damage dropped the build, while no network could replace it.
let dropped = null;

// Every page of the game, and those that open while this worker installs.
async function tellPages(message) {
  for (const client of await self.clients.matchAll({ includeUncontrolled: true, type: "window" }))
    client.postMessage(message);
}

async function sha256(buffer) {
  const digest = await crypto.subtle.digest("SHA-256", buffer);
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join("");
}

async function cacheBuild() {
  // The offline page first: a visit without a network finds it even when
  // the build is not all stored yet.
  const offline = await caches.open(OFFLINE_CACHE);
  const page = await fetch(OFFLINE_PAGE, { cache: "reload" });
  if (page.ok) await offline.put(OFFLINE_PAGE, page);
  const cache = await caches.open(CACHE);
  for (const [name, hash] of Object.entries(FILES)) {
    const response = await fetch(name, { cache: "reload" });
    if (!response.ok) throw new Error(`${name}: the server answered ${response.status}`);
    const body = await response.clone().arrayBuffer();
    if ((await sha256(body)) !== hash) throw new Error(`${name} is not the file of build ${BUILD}`);
    await cache.put(name, response);
  }
}

self.addEventListener("install", (event) => {
  event.waitUntil(cacheBuild().then(() => self.skipWaiting(), async (error) => {
    await caches.delete(CACHE);
    const full = error && error.name === "QuotaExceededError";
    await tellPages({ type: full ? "storage-full" : "cache-failed", text: String(error && error.message || error) });
    throw error;
  }));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("iron-idle-") && name !== CACHE && name !== OFFLINE_CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// A build that was left waiting (by a browser that kept the old worker)
// takes over when a page asks at its start.
self.addEventListener("message", (event) => {
  if (event.data && event.data.type === "activate-now") event.waitUntil(self.skipWaiting());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (name === null) return;
  if (NETWORK_FIRST.has(name)) {
    event.respondWith(fetch(request).catch(async () => (await caches.match(name, { cacheName: CACHE })) || Response.error()));
    return;
  }
  const navigate = request.mode === "navigate";
  const key = navigate || name === "" ? "index.html" : name;
  event.respondWith(serve(key, request, navigate));
});

// A file of this build's cache, checked against its hash; a damaged
// one healed from the network or the build dropped (above).
async function serve(key, request, navigate) {
  const cache = await caches.open(CACHE);
  const cached = await cache.match(key, { ignoreSearch: true });
  if (cached && (!(key in FILES) || (await sha256(await cached.clone().arrayBuffer())) === FILES[key])) return cached;
  if (cached) {
    const fresh = await fetchWhole(key);
    if (fresh) {
      await cache.put(key, fresh.clone());
      return fresh;
    }
    dropped = key;
    await caches.delete(CACHE);
    await tellPages({ type: "build-damaged", file: key });
  }
  try {
    return await fetch(request);
  } catch (e) {
    if (navigate) {
      const page = await caches.match(OFFLINE_PAGE, { cacheName: OFFLINE_CACHE });
      if (page) return page;
    }
    if (dropped !== null && key in FILES)
      return new Response(`${dropped} of the offline copy was damaged and has been removed`,
                          { status: 503, statusText: "Damaged offline copy", headers: { [DAMAGED_HEADER]: dropped } });
    throw e;
  }
}

// `name` from the network past the HTTP cache, when it is this build's file.
async function fetchWhole(name) {
  try {
    const response = await fetch(name, { cache: "reload" });
    if (!response.ok) return null;
    return (await sha256(await response.clone().arrayBuffer())) === FILES[name] ? response : null;
  } catch (e) {
    return null;
  }
}

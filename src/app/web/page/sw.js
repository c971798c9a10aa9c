// The game's offline copy. Every file of one build is kept in a cache named after that build;
// a new build fills its own cache completely before it takes over, then the older caches go.
// The page itself is asked from the network first, so a new build starts on the next visit;
// without a network the cached page of this build starts, and it names only files of its own
// build (the script and the .wasm carry their content hash in their names).
"use strict";
const BUILD = "@BUILD@";
const CACHE = "tiltyard-" + BUILD;
const FILES = @FILES@;
// A connection that answers nothing should not keep the game from starting.
const PAGE_TIMEOUT_MS = 4000;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past any HTTP cache: the files must be this build's.
    await cache.addAll(FILES.map((file) => new Request(file, { cache: "reload" })));
    // A host that changed under us mid-install would mix two builds: refuse, keep the old one.
    const page = await cache.match("index.html");
    if (!page || !(await page.text()).includes(`content="${BUILD}"`)) {
      await caches.delete(CACHE);
      throw new Error("the page on the server is not build " + BUILD);
    }
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("tiltyard-") && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

async function cachedPage(request) {
  const cache = await caches.open(CACHE);
  return (await cache.match(request, { ignoreSearch: true })) || cache.match("./");
}

async function page(request) {
  try {
    const response = await Promise.race([
      fetch(request),
      new Promise((_, reject) => setTimeout(() => reject(new Error("no answer")), PAGE_TIMEOUT_MS)),
    ]);
    if (response.ok) return response;
    return (await cachedPage(request)) || response;
  } catch (error) {
    const cached = await cachedPage(request);
    if (cached) return cached;
    throw error;
  }
}

async function file(request) {
  const cache = await caches.open(CACHE);
  return (await cache.match(request, { ignoreSearch: true })) || fetch(request);
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(request.mode === "navigate" ? page(request) : file(request));
});

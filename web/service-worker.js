// The page's service worker: every file of one build kept together in a
// cache named by that build's version, so that the page installs and plays
// without a network after its first visit, and a new build never mixes its
// files with an old one's. The page itself is asked of the network first
// (a new build shows as soon as it is there), the rest of the cache first.
'use strict';

var VERSION = '@BW_VERSION@';
var CACHE = 'burnwatch-' + VERSION;
var FILES = ['./', 'index.html', 'page.js?v=' + VERSION, 'burnwatch.js?v=' + VERSION, 'burnwatch.wasm?v=' + VERSION,
             'fmap.dat', 'manifest.webmanifest', 'icon-32.png', 'icon-256.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
                    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('burnwatch-') === 0 && n !== CACHE; })
                            .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).then(function (response) {
      if (response.ok) {
        var copy = response.clone();
        caches.open(CACHE).then(function (cache) { cache.put('index.html', copy); });
      }
      return response;
    }).catch(function () {
      return caches.open(CACHE).then(function (cache) { return cache.match('index.html'); });
    }));
    return;
  }
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request).then(function (hit) { return hit || fetch(request); });
  }));
});

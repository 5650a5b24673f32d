// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Keeps the site for a visit without a network. Each build has a cache of
// its own, named with its version and the hash of its files
// (tools/build/package-web.py writes both in): a new build's worker fills
// its cache beside the old one, takes over once the page that runs the old
// game has everything it needs (the page says so) or no page runs it, and
// then drops the older caches.
'use strict';

const CACHE = '@CACHE@';
const FILES = @FILES@;
const OURS = 'earthguard-';

self.addEventListener('install', function (event) {
  // Asked of the server again, not of the browser's own cache, which may
  // still hold an older build's files.
  const requests = ['./'].concat(FILES).map(function (name) { return new Request(name, {cache: 'no-cache'}); });
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(requests); }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'take-over') {
    self.skipWaiting();
  }
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) { return name.startsWith(OURS) && name !== CACHE; })
      .map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, {ignoreSearch: true}).then(function (kept) {
      return kept || fetch(request);
    });
  }));
});

// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's download: earthguard.js, earthguard.wasm and earthguard.data
// (everything the title screen needs) first, with a bar that shows how far
// it has come; then, behind the title, earthguard-music.data (the rest of
// the music's instruments), which the game waits for when play starts. A
// download that fails, or a browser without WebAssembly, shows what
// happened with a button to try again; what has already arrived is kept.
// Once everything is in, the service worker (sw.js) keeps the site for a
// visit without a network. build.js, loaded before this, gives every file's
// size.
'use strict';

(function () {
  const build = self.earthguardBuild;
  const SCRIPT = 'earthguard.js';
  const WASM = 'earthguard.wasm';
  const TITLE = 'earthguard.data';
  const MUSIC = 'earthguard-music.data';
  const FIRST = [WASM, TITLE];

  const loading = document.getElementById('loading');
  const progress = document.getElementById('progress');
  const progressText = document.getElementById('progress-text');

  const arrived = {};        // name: its bytes, once whole
  let scriptLoaded = null;   // the promise of earthguard.js
  let musicLoad = null;      // the promise of the music's package
  let failure = null;        // the message box, while shown

  class LoadError extends Error {}
  class BrowserError extends Error {}

  function megabytes(bytes) {
    return (bytes / 1e6).toFixed(1);
  }

  // The bar counts the bytes as the browser hands them over (after it has
  // undone any compression), against the files' own sizes.
  const counted = {};
  function showProgress() {
    const total = FIRST.reduce(function (sum, name) { return sum + build.sizes[name]; }, 0);
    const done = FIRST.reduce(function (sum, name) { return sum + (counted[name] || 0); }, 0);
    progress.max = total;
    progress.value = Math.min(done, total);
    progressText.textContent = 'Loading ' + megabytes(done) + ' of ' + megabytes(total) + ' MB';
  }

  async function download(name, onProgress) {
    if (arrived[name]) {
      return arrived[name];
    }
    const size = build.sizes[name];
    let response;
    try {
      response = await fetch(name);
    } catch (e) {
      throw new LoadError(name + ' did not arrive: the network failed.');
    }
    if (!response.ok) {
      throw new LoadError(name + ' did not arrive: the server answered ' +
                          (response.status + ' ' + response.statusText).trim() + '.');
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    try {
      if (response.body && response.body.getReader) {
        const reader = response.body.getReader();
        for (;;) {
          const step = await reader.read();
          if (step.done) {
            break;
          }
          if (at + step.value.length > size) {
            throw new LoadError(name + ' is not the file this page expects.');
          }
          bytes.set(step.value, at);
          at += step.value.length;
          counted[name] = at;
          onProgress();
        }
      } else {
        const whole = new Uint8Array(await response.arrayBuffer());
        if (whole.length <= size) {
          bytes.set(whole);
        }
        at = whole.length;
      }
    } catch (e) {
      if (e instanceof LoadError) {
        throw e;
      }
      throw new LoadError(name + ' stopped arriving: the network failed.');
    }
    if (at !== size) {
      counted[name] = 0;
      throw new LoadError(name + ' arrived incomplete (' + megabytes(at) + ' of ' + megabytes(size) + ' MB).');
    }
    arrived[name] = bytes;
    return bytes;
  }

  function loadScript() {
    if (!scriptLoaded) {
      scriptLoaded = new Promise(function (resolve, reject) {
        const script = document.createElement('script');
        script.src = SCRIPT;
        script.onload = function () {
          if (typeof window.createEarthguard === 'function') {
            resolve();
          } else {
            reject(new LoadError(SCRIPT + ' is not the game.'));
          }
        };
        script.onerror = function () {
          script.remove();
          reject(new LoadError(SCRIPT + ' did not arrive.'));
        };
        document.head.appendChild(script);
      });
      scriptLoaded.catch(function () { scriptLoaded = null; });
    }
    return scriptLoaded;
  }

  // A package: a 32-bit length, the JSON listing of [name, size], the files.
  function unpack(bytes) {
    const length = new DataView(bytes.buffer, bytes.byteOffset, 4).getUint32(0, true);
    const listing = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length)));
    let at = 4 + length;
    return listing.files.map(function (entry) {
      const file = [entry[0], bytes.subarray(at, at + entry[1])];
      at += entry[1];
      return file;
    });
  }

  // The game's files in its own folder, the file system's root.
  function install(FS, bytes) {
    for (const [name, data] of unpack(bytes)) {
      const slash = name.lastIndexOf('/');
      if (slash > 0) {
        FS.mkdirTree('/' + name.slice(0, slash));
      }
      FS.writeFile('/' + name, data);
    }
  }

  function hideFailure() {
    if (failure) {
      failure.remove();
      failure = null;
    }
  }

  // A short message over the page with a button that tries again.
  function showFailure(text, retry) {
    hideFailure();
    failure = document.createElement('div');
    failure.id = 'failure';
    failure.setAttribute('role', 'alert');
    const line = document.createElement('p');
    line.textContent = text;
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Try again';
    button.addEventListener('click', function () {
      hideFailure();
      retry();
    });
    failure.append(line, button);
    document.body.appendChild(failure);
    button.focus();
  }

  function describe(error) {
    if (error instanceof BrowserError) {
      return error.message;
    }
    if (error instanceof LoadError) {
      return 'The game could not be downloaded: ' + error.message;
    }
    return 'The game could not start: ' + (error && error.message ? error.message : String(error));
  }

  // Keeps the site for the next visit, once all of it is here; a newer
  // version waiting to take over may do so now, as this page needs nothing
  // more from the server.
  function keepForLater() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) {
      return;
    }
    const takeOver = function (worker) {
      if (worker) {
        worker.postMessage('take-over');
      }
    };
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      takeOver(registration.waiting);
      registration.addEventListener('updatefound', function () {
        const worker = registration.installing;
        worker.addEventListener('statechange', function () {
          if (worker.state === 'installed' && navigator.serviceWorker.controller) {
            takeOver(worker);
          }
        });
      });
    }, function () {});
  }

  function loadMusic(module) {
    if (!musicLoad) {
      musicLoad = download(MUSIC, function () {});
      musicLoad.then(keepForLater, function (error) {
        musicLoad = null;
        showFailure(describe(error), function () { loadMusic(earthguardLoader.module); });
      });
    }
    musicLoad.then(function (bytes) {
      if (earthguardLoader.module === module && !module.instrumentsReady) {
        install(module.FS, bytes);
        module.instrumentsReady = true;
      }
    }, function () {});
  }

  // Starts a game with this module configuration: downloads what is not
  // here yet, then the game; resolves to the running module.
  async function start(config) {
    hideFailure();
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      throw new BrowserError('This browser cannot run the game: it has no WebAssembly, which the game ' +
                             'is made of. A current Firefox, Chrome, Edge or Safari runs it.');
    }
    if (!arrived[TITLE]) {
      loading.hidden = false;
      showProgress();
    }
    await Promise.all([loadScript(), download(WASM, showProgress), download(TITLE, showProgress)]);
    config.wasmBinary = arrived[WASM];
    config.preRun = [function () {
      install(config.FS, arrived[TITLE]);
      if (arrived[MUSIC]) {
        install(config.FS, arrived[MUSIC]);
        config.instrumentsReady = true;
      }
    }];
    // Behind the title, once its first picture is up.
    config.onShown = function () {
      config.onShown = null;
      setTimeout(function () { loadMusic(config); }, 0);
    };
    earthguardLoader.module = config;
    const module = await window.createEarthguard(config);
    earthguardLoader.module = module;
    return module;
  }

  // What start() failed with, shown with a button that calls retry.
  function fail(error, retry) {
    loading.hidden = true;
    showFailure(describe(error), retry);
  }

  const earthguardLoader = {start: start, fail: fail, module: null};
  window.earthguardLoader = earthguardLoader;
})();

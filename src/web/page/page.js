// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page around the game: loading progress, the browser's autoplay rule,
// focus and visibility, and a new game once one has ended. The game itself
// runs in earthguard.js / earthguard.wasm; fit.js sizes the picture and
// touch.js adds the touch controls.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const loading = document.getElementById('loading');
  const progress = document.getElementById('progress');
  const progressText = document.getElementById('progress-text');
  const soundLine = document.getElementById('sound');
  const againLine = document.getElementById('again');
  const failedLine = document.getElementById('failed');

  let game = null;       // the running game's module, null between games
  let blurred = false;   // the page has lost the focus
  const presentHooks = []; // called whenever the game puts a picture on the canvas

  function megabytes(bytes) {
    return (bytes / 1e6).toFixed(1);
  }

  // The file packager reports "Downloading data... (done/total)".
  function showStatus(text) {
    const counts = /\((\d+)\/(\d+)\)/.exec(text);
    if (counts) {
      const done = Number(counts[1]);
      const total = Number(counts[2]);
      progress.max = total;
      progress.value = done;
      progressText.textContent = 'Loading ' + megabytes(done) + ' of ' + megabytes(total) + ' MB';
    }
  }

  function soundState() {
    const context = game && game.audioContext;
    soundLine.hidden = !context || context.state === 'running';
  }

  // Sound may start only after the player's first key press or click.
  function allowSound() {
    const context = game && game.audioContext;
    if (context && context.state === 'suspended') {
      context.resume().then(soundState);
    }
  }

  // Only a started game takes the news; before that it counts as here.
  function tellAway() {
    if (game && game.calledRun) {
      game._web_page_away(document.hidden || blurred ? 1 : 0);
    }
  }

  function gameEnded() {
    game = null;
    soundLine.hidden = true;
    againLine.hidden = false;
  }

  function start() {
    againLine.hidden = true;
    failedLine.hidden = true;
    const config = {
      setStatus: showStatus,
      print: function (text) { console.log(text); },
      printErr: function (text) { console.error(text); },
      onScreenSize: function () {
        loading.hidden = true;
        canvas.hidden = false;
        canvas.focus();
      },
      onPresent: function () {
        for (const hook of presentHooks) hook();
      },
      onAudioOpen: function (context) {
        context.onstatechange = soundState;
        soundState();
      },
      onExit: gameEnded,
    };
    game = config;
    createEarthguard(config).then(function (module) {
      game = module;
      tellAway();
    }, function (error) {
      failedLine.textContent = 'The game could not start: ' + error;
      failedLine.hidden = false;
    });
  }

  // A key press or a click means the page has the focus.
  function regainFocus() {
    if (blurred) {
      blurred = false;
      tellAway();
    }
  }

  function onKey(event) {
    regainFocus();
    allowSound();
    if (!game && !event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      start();
    }
  }

  function onPointer() {
    regainFocus();
    allowSound();
  }

  window.addEventListener('keydown', onKey, true);
  window.addEventListener('pointerdown', onPointer, true);
  // A finger lets the page play sound only as it lifts.
  window.addEventListener('pointerup', onPointer, true);
  againLine.addEventListener('click', function () { if (!game) start(); });
  canvas.addEventListener('click', function () { if (!game) start(); });
  window.addEventListener('blur', function () { blurred = true; tellAway(); });
  window.addEventListener('focus', function () { blurred = false; tellAway(); });
  document.addEventListener('visibilitychange', tellAway);

  window.earthguardPage = {
    current: function () { return game; },
    newGame: function () { if (!game) start(); },
    onPresent: function (hook) { presentHooks.push(hook); },
  };
  start();
})();

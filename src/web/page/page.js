// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page around the game: the browser's autoplay rule, focus and
// visibility, and a new game once one has ended (a line on the last picture
// says how). The game itself runs in earthguard.js / earthguard.wasm, which
// loader.js downloads; fit.js sizes the picture and touch.js adds the touch
// controls.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const loading = document.getElementById('loading');
  const soundLine = document.getElementById('sound');

  let game = null;       // the running game's module, null between games
  let ended = false;     // a game has ended and the next waits for the player
  let blurred = false;   // the page has lost the focus
  // Called with each picture the game shows (true where it changed the
  // canvas) and when the page draws on the canvas itself.
  const pictureHooks = [];

  function pictureShown(put) {
    for (const hook of pictureHooks) hook(put);
  }

  function soundState() {
    const context = game && game.audioContext;
    const resting = game && game.audioSound && game.audioSound.resting;
    soundLine.hidden = !context || context.state === 'running' || resting;
  }

  // Sound may start only after the player's first key press or click.
  function allowSound() {
    const context = game && game.audioContext;
    if (context && context.state === 'suspended' && !(game.audioSound && game.audioSound.resting)) {
      context.resume().then(soundState);
    }
  }

  // Only a started game takes the news; before that it counts as here.
  function tellAway() {
    if (game && game.calledRun) {
      game._web_page_away(document.hidden || blurred ? 1 : 0);
    }
  }

  // The end of a game, on its last picture: a band across it with the way
  // to a new one.
  const END_LINE = 'Game over. Enter, a click or a touch: a new game';
  function drawEndLine() {
    const context = canvas.getContext('2d');
    const band = Math.round(canvas.height / 14);
    const top = Math.round(canvas.height * 0.68);
    context.save();
    context.fillStyle = 'rgba(0, 0, 0, 0.75)';
    context.fillRect(0, top, canvas.width, band);
    context.fillStyle = '#ffffff';
    context.font = 'bold ' + Math.round(band * 0.5) + 'px sans-serif';
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.fillText(END_LINE, canvas.width / 2, top + band / 2);
    context.restore();
  }

  function gameEnded() {
    game = null;
    ended = true;
    soundLine.hidden = true;
    if (window.earthguardSound) {
      earthguardSound.attach(null);
    }
    drawEndLine();
    pictureShown(true);
  }

  function newGame() {
    if (ended) {
      ended = false;
      start();
    }
  }

  function start() {
    const config = {
      print: function (text) { console.log(text); },
      printErr: function (text) { console.error(text); },
      onScreenSize: function () {
        loading.hidden = true;
        canvas.hidden = false;
        canvas.focus();
      },
      onFrame: pictureShown,
      onAudioOpen: function (context) {
        context.onstatechange = soundState;
        soundState();
        if (window.earthguardSound) {
          earthguardSound.attach(game);
        }
      },
      onExit: gameEnded,
    };
    game = config;
    earthguardLoader.start(config).then(function (module) {
      game = module;
      if (window.earthguardSound) {
        earthguardSound.attach(module);
      }
      tellAway();
    }, function (error) {
      game = null;
      earthguardLoader.fail(error, start);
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
    if (ended && !event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      newGame();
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
  // A click or a touch on the picture: pointerdown, which a touch sends
  // even where the touch controls keep the click from coming.
  canvas.addEventListener('pointerdown', newGame);
  window.addEventListener('blur', function () { blurred = true; tellAway(); });
  window.addEventListener('focus', function () { blurred = false; tellAway(); });
  document.addEventListener('visibilitychange', tellAway);

  window.earthguardPage = {
    current: function () { return game; },
    ended: function () { return ended; },
    newGame: newGame,
    onPicture: function (hook) { pictureHooks.push(hook); },
  };
  start();
})();

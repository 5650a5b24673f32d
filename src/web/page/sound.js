// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The page's sound controls: a mute button and the volume control, the
// music's and the effects' volumes of the settings file. The game keeps the
// volumes in its settings file, whose text the page keeps in local storage
// under the file's name (src/web/desktop.cpp); the mute is the page's own,
// kept beside it.
'use strict';

(function () {
  const SETTINGS = 'earthguard.cfg';
  const MUTED = 'earthguard.muted';
  const FULL = 255;

  let game = null;

  function stored(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (e) {
      return null;
    }
  }

  function store(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (e) {
      // A browser that keeps nothing plays on without keeping.
    }
  }

  // A volume of the settings text as the game reads it: the last good line.
  function volumeIn(text, key) {
    let value = FULL;
    const line = new RegExp('^[ \\t]*' + key + '[ \\t]*=[ \\t]*([0-9]{1,4})[ \\t\\r]*(#.*)?$', 'gm');
    for (const match of (text || '').matchAll(line)) {
      const n = Number(match[1]);
      value = n <= FULL ? n : FULL;
    }
    return value;
  }

  const box = document.createElement('div');
  box.id = 'soundcontrols';
  const mute = document.createElement('button');
  mute.type = 'button';
  mute.id = 'mute';
  box.appendChild(mute);

  function slider(id, label, key) {
    const wrap = document.createElement('label');
    wrap.textContent = label + ' ';
    const input = document.createElement('input');
    input.type = 'range';
    input.id = id;
    input.min = '0';
    input.max = String(FULL);
    input.value = String(volumeIn(stored(SETTINGS), key));
    wrap.appendChild(input);
    box.appendChild(wrap);
    return input;
  }

  const music = slider('music-volume', 'Music', 'music_volume');
  const effects = slider('effects-volume', 'Effects', 'effects_volume');
  // The page's keys are the game's: the controls take no key presses.
  for (const control of [mute, music, effects]) {
    control.tabIndex = -1;
  }

  let muted = stored(MUTED) === 'yes';

  function applyMute() {
    mute.textContent = muted ? 'Sound: muted' : 'Sound: on';
    mute.setAttribute('aria-pressed', muted ? 'true' : 'false');
    if (game && game.audioOutput) {
      game.audioOutput.gain.value = muted ? 0 : 1;
    }
  }

  mute.addEventListener('click', function () {
    muted = !muted;
    store(MUTED, muted ? 'yes' : 'no');
    applyMute();
  });

  function setVolumes() {
    if (game && game._web_set_volumes) {
      game._web_set_volumes(Number(music.value), Number(effects.value));
    }
  }
  music.addEventListener('input', setVolumes);
  effects.addEventListener('input', setVolumes);

  (document.querySelector('header') || document.body).appendChild(box);
  applyMute();

  window.earthguardSound = {
    // A game has started (its module) or its sound has opened again.
    attach: function (module) {
      game = module;
      if (game && game._web_music_volume) {
        music.value = String(game._web_music_volume());
        effects.value = String(game._web_effects_volume());
      }
      applyMute();
    },
    muted: function () { return muted; },
  };
})();

// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The touch controls: two clusters of buttons where the thumbs are, which
// fit.js places beside or under the picture. Each button holds down the
// game's key for its action while a finger is on it (src/web/touch.cpp);
// several fingers work at once, and a finger slid from one of the drive,
// aim and fire buttons onto another moves the hold with it. The buttons
// act on the touch itself, with no delay, and a touch too short for a
// frame of the game to see it is held until one has. Start / pause starts
// the game from the title, pauses and plays on, and starts a new game once
// one has ended.
'use strict';

(function () {
  const stage = document.getElementById('stage');

  // The game's numbering of the actions (src/web/touch.cpp).
  const ACTIONS = { startPause: 0, fire: 1, driveLeft: 2, driveRight: 3, aimLeft: 4, aimRight: 5 };
  // A press is let go only after the game has shown this many pictures
  // since it went down: the frame that reads it shows the second (the first
  // was drawn before).
  const PICTURES_TO_SEE = 2;
  // ... or, where the game has put none since, after this long: it is
  // holding (a banner's rest, the pause, where it reads the keys all the
  // same), and nothing is to stay down until it plays on.
  const LONGEST_WAIT_MS = 300;
  // A button's look follows its hold once the game has put its next
  // picture (or after this long): the page's work to show it then falls in
  // the game's wait between frames, not in the frame that reads the touch.
  const MARK_WAIT_MS = 50;

  const ARROW_LEFT = 'M15 4 5 12l10 8z';
  const ARROW_RIGHT = 'M9 4l10 8-10 8z';
  const TURN_LEFT = 'M12 5a7 7 0 1 1-6.3 4H3l4-5 4 5H8.2A4.8 4.8 0 1 0 12 7.2z';
  const TURN_RIGHT = 'M12 5a7 7 0 1 0 6.3 4H21l-4-5-4 5h2.8A4.8 4.8 0 1 1 12 7.2z';

  function icon(path) {
    return '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="' + path + '"/></svg>';
  }

  // [name, action, what it shows, extra classes]
  const LEFT = [
    ['Start / pause', 'startPause', 'Start / pause', 'wide small'],
    ['Drive left', 'driveLeft', icon(ARROW_LEFT), ''],
    ['Drive right', 'driveRight', icon(ARROW_RIGHT), ''],
  ];
  const RIGHT = [
    ['Aim left', 'aimLeft', icon(TURN_LEFT), ''],
    ['Aim right', 'aimRight', icon(TURN_RIGHT), ''],
    ['Fire', 'fire', 'Fire', 'wide'],
  ];

  function button(label, action, face, classes) {
    const b = document.createElement('button');
    b.type = 'button';
    b.tabIndex = -1;  // the keys stay the game's: no button takes the focus
    b.setAttribute('aria-label', label);
    if (action) b.dataset.action = action;
    if (classes) b.className = classes;
    b.innerHTML = face;
    return b;
  }

  function cluster(id, buttons) {
    const box = document.createElement('div');
    box.id = id;
    box.className = 'cluster';
    for (const [label, action, face, classes] of buttons) box.appendChild(button(label, action, face, classes));
    return box;
  }

  const layer = document.createElement('div');
  layer.id = 'touch';
  const left = cluster('touch-left', LEFT);
  const right = cluster('touch-right', RIGHT);
  // The fullscreen button tops the right cluster, beside start / pause.
  const full = button('Fullscreen', null, 'Fullscreen', 'wide small');
  full.dataset.fullscreen = '';
  right.insertBefore(full, right.firstChild);
  layer.appendChild(left);
  layer.appendChild(right);
  stage.appendChild(layer);

  // --- Holding the game's keys ---

  let pictures = 0;
  earthguardPage.onPicture(function () {
    pictures++;
    if (waiting.size) Promise.resolve().then(letGoOfSeen);
    if (marks.size) setTimeout(showMarks, 0);
  });

  const holds = new Map();    // action -> number of fingers on it
  const pressedAt = new Map(); // action -> [pictures put, time] when it went down
  const waiting = new Set();  // actions let go of before the game saw them

  function game() {
    const module = earthguardPage.current();
    return module && module.calledRun ? module : null;
  }

  function seen(action) {
    const [count, time] = pressedAt.get(action);
    return pictures - count >= PICTURES_TO_SEE || (pictures === count && performance.now() - time >= LONGEST_WAIT_MS);
  }

  function tell(action, down) {
    const module = game();
    if (module) module._web_touch_action(ACTIONS[action], down ? 1 : 0);
  }

  const marks = new Map();  // action -> whether its buttons are to look held
  let markTimer = null;

  function markHeld(action, held) {
    marks.set(action, held);
    if (markTimer === null) markTimer = setTimeout(showMarks, MARK_WAIT_MS);
  }

  function showMarks() {
    clearTimeout(markTimer);
    markTimer = null;
    for (const [action, held] of marks) {
      for (const b of layer.querySelectorAll('[data-action="' + action + '"]')) b.classList.toggle('held', held);
    }
    marks.clear();
  }

  function press(action) {
    const n = (holds.get(action) || 0) + 1;
    holds.set(action, n);
    markHeld(action, true);
    if (n > 1) return;
    if (waiting.delete(action)) return;  // still down in the game
    if (action === 'startPause' && earthguardPage.ended()) {
      earthguardPage.newGame();
      return;
    }
    pressedAt.set(action, [pictures, performance.now()]);
    tell(action, true);
  }

  function letGo(action) {
    const n = (holds.get(action) || 0) - 1;
    if (n < 0) return;
    holds.set(action, n);
    if (n > 0) return;
    markHeld(action, false);
    if (!pressedAt.has(action)) return;
    if (seen(action)) {
      pressedAt.delete(action);
      tell(action, false);
    } else {
      waiting.add(action);
      setTimeout(letGoOfSeen, LONGEST_WAIT_MS);
    }
  }

  function letGoOfSeen() {
    for (const action of Array.from(waiting)) {
      if (seen(action)) {
        waiting.delete(action);
        pressedAt.delete(action);
        tell(action, false);
      }
    }
  }

  // --- Fingers ---

  const fingers = new Map(); // pointerId -> the action its finger holds, or null

  function actionAt(x, y) {
    const element = document.elementFromPoint(x, y);
    const b = element && element.closest('#touch [data-action]');
    return b ? b.dataset.action : null;
  }

  // Only the drive, aim and fire buttons take a finger slid onto them.
  function slides(action) {
    return action !== null && action !== 'startPause';
  }

  function move(id, action) {
    const before = fingers.get(id);
    if (before === action) return;
    fingers.set(id, action);
    if (before) letGo(before);
    if (action) press(action);
  }

  layer.addEventListener('pointerdown', function (event) {
    const b = event.target.closest('[data-action]');
    if (!b) return;
    event.preventDefault();
    // Its moves and its lift come here wherever it goes (a finger's do by
    // themselves, a mouse's not).
    try {
      b.setPointerCapture(event.pointerId);
    } catch (error) {
      // a pointer the browser no longer has: its lift has come already
    }
    move(event.pointerId, b.dataset.action);
  });
  layer.addEventListener('pointermove', function (event) {
    if (!fingers.has(event.pointerId)) return;
    const under = actionAt(event.clientX, event.clientY);
    const now = fingers.get(event.pointerId);
    if (under === now || (!slides(under) && under !== null) || !slides(now) && now !== null) return;
    move(event.pointerId, under);
  });
  function lift(event) {
    if (!fingers.has(event.pointerId)) return;
    move(event.pointerId, null);
    fingers.delete(event.pointerId);
  }
  layer.addEventListener('pointerup', lift);
  layer.addEventListener('pointercancel', lift);
  // No mouse events made up from touches, no menu on a long press.
  layer.addEventListener('touchstart', function (event) {
    if (event.target.closest('[data-action]')) event.preventDefault();
  }, { passive: false });
  layer.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // A click with no finger or mouse behind it (a screen reader, a switch)
  // is a short press.
  layer.addEventListener('click', function (event) {
    const b = event.target.closest('[data-action]');
    if (!b || event.detail !== 0) return;
    press(b.dataset.action);
    letGo(b.dataset.action);
  });

  // Fullscreen needs the browser's leave, which a finger gives as it lifts.
  full.addEventListener('click', function () { earthguardFit.toggleFullscreen(); });

  // The page away (another tab, the focus lost) or the game gone: every
  // finger's hold ends, as the game has let go of its keys.
  function letGoOfAll() {
    fingers.clear();
    holds.clear();
    pressedAt.clear();
    waiting.clear();
    marks.clear();
    for (const b of layer.querySelectorAll('.held')) b.classList.remove('held');
  }
  window.addEventListener('blur', letGoOfAll);
  document.addEventListener('visibilitychange', function () { if (document.hidden) letGoOfAll(); });

  earthguardFit.markFullscreenButtons();
  earthguardFit.refit();
  window.earthguardTouch = { actions: ACTIONS };
})();

// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The picture's size and place on the page, and fullscreen.
//
// The picture takes the largest size that fits the game's area (#stage)
// beside the touch controls. Wherever twice its size fits, it is drawn at
// the largest whole number of device pixels to each of its pixels (scaled
// by the browser without smoothing). Otherwise it fits the room exactly:
// drawn on a second canvas (#view) at the whole multiple of its size just
// over the room's, in device pixels, which the browser scales down
// smoothly, so that every pixel comes out the same size (below one device
// pixel to each, the game's own canvas is scaled down so). With touch
// controls (touch.js) the picture sits above them (portrait) or between
// them (landscape), whichever leaves it larger, and never under them.
// The fullscreen button, F11 and Alt+Enter put the game's area on the whole
// screen (the Fullscreen API), where the same fit fills it.
'use strict';

(function () {
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const view = document.createElement('canvas');
  view.id = 'view';
  view.setAttribute('aria-hidden', 'true');
  view.style.pointerEvents = 'none';
  stage.appendChild(view);

  // Twice the picture's size in CSS pixels fits: whole device pixels.
  const WHOLE_FROM = 2;
  // #view holds the picture at most this many times its size (a canvas of
  // 2560 x 2368); a room more device pixels to each of the picture's than
  // that takes the whole multiple.
  const MIRROR_MOST = 4;
  // Touch controls: the size of a button (CSS pixels) is a fifth of the
  // viewport's shorter side, within these bounds; the gap between buttons,
  // and the margin around a cluster of them.
  const BUTTON_SHARE = 0.2;
  const BUTTON_MIN = 48;
  const BUTTON_MAX = 84;
  const GAP = 10;
  const MARGIN = 12;
  // The row over each cluster (start / pause, fullscreen), to a button.
  const TOP_ROW_SHARE = 0.6;

  let mirroring = false;
  let last = null;  // the last layout, for touch.js and the tests

  function touchShown() {
    return document.body.classList.contains('touch');
  }

  // A cluster of two columns of buttons: a low row over two rows.
  function clusterSize(button) {
    return {
      w: 2 * button + GAP,
      h: Math.round(TOP_ROW_SHARE * button) + 2 * button + 2 * GAP,
    };
  }

  function buttonSize(roomW, roomH) {
    const size = Math.round(Math.min(roomW, roomH) * BUTTON_SHARE);
    return Math.max(BUTTON_MIN, Math.min(BUTTON_MAX, size));
  }

  // How far down the viewport the title's line reaches where it lies over
  // the stage (landscape with touch controls), else 0.
  function headerBottom() {
    const header = document.querySelector('header');
    if (!header || getComputedStyle(header).position !== 'fixed') return 0;
    return header.getBoundingClientRect().bottom;
  }

  // Where the picture may go and where the clusters go, in the stage's
  // CSS pixels, for one arrangement.
  function arrange(kind, roomW, roomH) {
    if (kind === 'plain') {
      return { kind: kind, area: { x: 0, y: 0, w: roomW, h: roomH }, clusters: null };
    }
    let button = buttonSize(roomW, roomH);
    let cluster = clusterSize(button);
    // Beside the picture, the left cluster stays below what the title's
    // line leaves over it (the sound controls).
    const over = kind === 'beside' ? headerBottom() : 0;
    while (button > BUTTON_MIN && cluster.h + 2 * MARGIN + over > roomH) {
      button--;
      cluster = clusterSize(button);
    }
    const bottom = roomH - MARGIN - cluster.h;
    const clusters = {
      button: button,
      gap: GAP,
      left: { x: MARGIN, y: bottom, w: cluster.w, h: cluster.h },
      right: { x: roomW - MARGIN - cluster.w, y: bottom, w: cluster.w, h: cluster.h },
    };
    if (kind === 'below') {
      const band = cluster.h + 2 * MARGIN;
      // The picture right under the title, the buttons at the bottom.
      return { kind: kind, area: { x: 0, y: 0, w: roomW, h: roomH - band, top: true }, clusters: clusters };
    }
    const column = cluster.w + 2 * MARGIN;
    return { kind: kind, area: { x: column, y: 0, w: roomW - 2 * column, h: roomH }, clusters: clusters };
  }

  // The picture's scale in CSS pixels for the room an arrangement leaves.
  function roomScale(layout) {
    const area = layout.area;
    return Math.max(0, Math.min(area.w / canvas.width, area.h / canvas.height));
  }

  // Layout works in 64ths of a CSS pixel; a length a little over a whole
  // number of device pixels, rather than a little under, is drawn as that
  // number exactly.
  const LAYOUT_STEPS = 64;

  function cssOf(device, ratio) {
    return Math.ceil(device / ratio * LAYOUT_STEPS) / LAYOUT_STEPS;
  }

  // How the picture is drawn in an area: its box in the stage (CSS pixels)
  // on whole device pixels within the area's, and its scale in device
  // pixels.
  function pictureIn(area, stageBox) {
    const ratio = window.devicePixelRatio || 1;
    const left = Math.ceil((stageBox.left + area.x) * ratio - 1e-6);
    const top = Math.ceil((stageBox.top + area.y) * ratio - 1e-6);
    const roomW = Math.max(0, Math.floor((stageBox.left + area.x + area.w) * ratio + 1e-6) - left);
    const roomH = Math.max(0, Math.floor((stageBox.top + area.y + area.h) * ratio + 1e-6) - top);
    const fits = Math.min(roomW / canvas.width, roomH / canvas.height);
    const drawnAt = Math.ceil(fits - 1e-9);
    let kind = 'smooth';
    if (fits / ratio >= WHOLE_FROM || drawnAt > MIRROR_MOST) kind = 'whole';
    else if (fits >= 1) kind = 'mirror';
    const scale = kind === 'whole' ? Math.floor(fits + 1e-9) : fits;
    const wDevice = Math.floor(canvas.width * scale + 1e-9);
    const hDevice = Math.floor(canvas.height * scale + 1e-9);
    const xDevice = left + Math.floor((roomW - wDevice) / 2);
    const yDevice = top + (area.top ? 0 : Math.floor((roomH - hDevice) / 2));
    return {
      kind: kind, scale: scale, ratio: ratio, drawnAt: kind === 'mirror' ? drawnAt : 1,
      x: cssOf(xDevice - stageBox.left * ratio, ratio), y: cssOf(yDevice - stageBox.top * ratio, ratio),
      w: cssOf(wDevice, ratio), h: cssOf(hDevice, ratio),
      device: { x: xDevice, y: yDevice, w: wDevice, h: hDevice },
    };
  }

  function place(element, box) {
    element.style.left = box.x + 'px';
    element.style.top = box.y + 'px';
    element.style.width = box.w + 'px';
    element.style.height = box.h + 'px';
  }

  // A canvas at its own size in CSS pixels, moved and scaled onto its
  // device pixels by a transform, which (unlike layout) is not rounded,
  // from the viewport's corner (layout.css fixes the canvases there), which
  // is on a device pixel wherever the stage itself falls.
  function placeCanvas(element, picture) {
    const r = picture.ratio;
    const d = picture.device;
    element.style.width = element.width + 'px';
    element.style.height = element.height + 'px';
    element.style.transformOrigin = '0 0';
    element.style.transform = 'translate(' + d.x / r + 'px, ' + d.y / r + 'px) scale(' +
      (d.w / r / element.width) + ', ' + (d.h / r / element.height) + ')';
  }

  // Each picture the game shows: #view takes what changed, and a device
  // pixel ratio changed unseen (emulators, browsers without the resolution
  // query's change) fits the page again.
  function pictureShown(put) {
    if (last && last.picture.ratio !== (window.devicePixelRatio || 1)) refit();
    else if (put) mirror();
  }

  function mirror() {
    if (!mirroring) return;
    const context = view.getContext('2d', { alpha: false });
    context.imageSmoothingEnabled = false;
    context.drawImage(canvas, 0, 0, view.width, view.height);
  }

  function showPicture(picture) {
    mirroring = picture.kind === 'mirror';
    placeCanvas(canvas, picture);
    canvas.style.imageRendering = picture.kind === 'whole' ? 'pixelated' : 'auto';
    canvas.style.opacity = mirroring ? '0' : '';
    view.hidden = !mirroring;
    if (mirroring) {
      if (view.width !== canvas.width * picture.drawnAt) {
        view.width = canvas.width * picture.drawnAt;
        view.height = canvas.height * picture.drawnAt;
      }
      placeCanvas(view, picture);
      mirror();
    }
    canvas.dataset.scale = picture.kind === 'whole' ? String(picture.scale) : 'fit';
  }

  function setArrangement(kind) {
    document.body.classList.toggle('below', kind === 'below');
    document.body.classList.toggle('beside', kind === 'beside');
  }

  function stageRoom() {
    return { w: stage.clientWidth, h: stage.clientHeight };
  }

  // The arrangement that leaves the largest picture; the title's line
  // shows over the portrait one only, so each is measured as it would be.
  function chooseArrangement() {
    if (!touchShown()) {
      setArrangement('plain');
      const room = stageRoom();
      return arrange('plain', room.w, room.h);
    }
    let best = null;
    for (const kind of ['below', 'beside']) {
      setArrangement(kind);
      const room = stageRoom();
      const layout = arrange(kind, room.w, room.h);
      if (!best || roomScale(layout) > roomScale(best) + 1e-6) best = layout;
    }
    setArrangement(best.kind);
    return best;
  }

  function refit() {
    document.body.classList.toggle('touch', touchWanted());
    const layout = chooseArrangement();
    const stageBox = stage.getBoundingClientRect();
    layout.picture = pictureIn(layout.area, stageBox);
    showPicture(layout.picture);
    const touch = document.getElementById('touch');
    if (touch && layout.clusters) {
      touch.style.setProperty('--gap', layout.clusters.gap + 'px');
      touch.style.setProperty('--top', Math.round(TOP_ROW_SHARE * layout.clusters.button) + 'px');
      place(document.getElementById('touch-left'), layout.clusters.left);
      place(document.getElementById('touch-right'), layout.clusters.right);
    }
    layout.viewport = { w: window.innerWidth, h: window.innerHeight };
    layout.fullscreen = !!fullscreenElement();
    last = layout;
  }

  // --- Fullscreen ---

  function fullscreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }

  function fullscreenAvailable() {
    return !!(document.fullscreenEnabled || document.webkitFullscreenEnabled);
  }

  // A browser that refuses (no gesture, not allowed) leaves the page as it
  // is, with nothing said.
  function toggleFullscreen() {
    let asked;
    if (fullscreenElement()) {
      asked = document.exitFullscreen ? document.exitFullscreen() : document.webkitExitFullscreen();
    } else if (stage.requestFullscreen) {
      asked = stage.requestFullscreen({ navigationUI: 'hide' });
    } else if (stage.webkitRequestFullscreen) {
      asked = stage.webkitRequestFullscreen();
    }
    if (asked && asked.catch) asked.catch(function () {});
  }

  function markFullscreenButtons() {
    const on = !!fullscreenElement();
    for (const button of document.querySelectorAll('[data-fullscreen]')) {
      button.setAttribute('aria-pressed', on ? 'true' : 'false');
      button.hidden = !fullscreenAvailable();
    }
  }

  // F11 and Alt+Enter, as on the desktop; the game's keyboard leaves both
  // to the page.
  function onKey(event) {
    const enter = event.code === 'Enter' || event.code === 'NumpadEnter';
    if (event.repeat || !(event.code === 'F11' || (enter && event.altKey))) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    toggleFullscreen();
  }

  // The button beside the list of keys.
  function addFullscreenButton() {
    const keys = document.getElementById('keys');
    if (!keys) return;
    const term = document.createElement('dt');
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Fullscreen';
    button.dataset.fullscreen = '';
    button.addEventListener('click', function () { toggleFullscreen(); canvas.focus(); });
    term.appendChild(button);
    const what = document.createElement('dd');
    what.textContent = 'F11';
    keys.appendChild(term);
    keys.appendChild(what);
  }

  // --- Touch or not ---

  // Touch controls show on a device whose main pointer is a finger, and on
  // any other once it has been touched.
  const coarse = window.matchMedia('(pointer: coarse)');
  let touched = false;

  function touchWanted() {
    return coarse.matches || touched;
  }

  // Looked at again at every fit too: a device's emulation (the browser's
  // developer tools) changes the pointer without telling.
  function showTouch() {
    if (touchWanted() !== touchShown()) refit();
  }

  window.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'touch' && !touched) {
      touched = true;
      showTouch();
    }
  }, true);
  if (coarse.addEventListener) coarse.addEventListener('change', showTouch);

  // --- Watching the room ---

  // A change of the device pixel ratio (zoom, another screen) changes no
  // size in CSS pixels: it is watched on its own.
  function watchRatio() {
    const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    const changed = function () {
      if (query.removeEventListener) query.removeEventListener('change', changed);
      refit();
      watchRatio();
    };
    if (query.addEventListener) query.addEventListener('change', changed);
  }

  addFullscreenButton();
  window.addEventListener('keydown', onKey, true);
  document.addEventListener('fullscreenchange', function () { markFullscreenButtons(); refit(); });
  document.addEventListener('webkitfullscreenchange', function () { markFullscreenButtons(); refit(); });
  window.addEventListener('resize', refit);
  window.addEventListener('orientationchange', refit);
  if (window.ResizeObserver) new ResizeObserver(refit).observe(stage);
  new MutationObserver(refit).observe(canvas, { attributes: true, attributeFilter: ['hidden', 'width', 'height'] });
  watchRatio();
  earthguardPage.onPicture(pictureShown);
  markFullscreenButtons();
  refit();

  window.earthguardFit = {
    refit: refit,
    toggleFullscreen: toggleFullscreen,
    markFullscreenButtons: markFullscreenButtons,
    layout: function () { return last; },
  };
})();

// SPDX-FileCopyrightText: The Earthguard developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's sound on the audio thread. The page's main thread mixes the
// sound in buffers (src/web/allegro/wsound.c) and sends each here as two
// channels of floats; they are played in turn, and each one played goes
// back to be filled again, so the page keeps the same few buffers ahead.
// When none has come in time, silence is played and counted.
'use strict';

class EarthguardOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];
    this.at = 0;         // frames of the first buffer already played
    this.underruns = 0;
    this.port.onmessage = (event) => this.queue.push(event.data);
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1];
    let i = 0;
    while (i < left.length && this.queue.length > 0) {
      const chunk = this.queue[0];
      const n = Math.min(left.length - i, chunk.left.length - this.at);
      left.set(chunk.left.subarray(this.at, this.at + n), i);
      right.set(chunk.right.subarray(this.at, this.at + n), i);
      i += n;
      this.at += n;
      if (this.at === chunk.left.length) {
        this.queue.shift();
        this.at = 0;
        this.port.postMessage(chunk, [chunk.left.buffer, chunk.right.buffer]);
      }
    }
    if (i < left.length) {
      this.underruns++;
    }
    return true;
  }
}

registerProcessor('earthguard-output', EarthguardOutput);

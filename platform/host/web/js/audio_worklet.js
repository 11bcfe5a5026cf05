// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound: plays the mixer's samples as the worker posts them (16-bit mono) through the
// port the page hands over, keeping a short queue, and reports the level it plays.
const kMaxQueued = 9000;    // about 200 ms: beyond it the oldest samples go (the clocks drift)
const kKeepQueued = 2600;   // what is left then
const kReportFrames = 11025;

class KelvraMixer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];
    this.offset = 0;
    this.queued = 0;
    this.squares = 0;
    this.counted = 0;
    this.played = 0;
    this.port.onmessage = (e) => {
      if (e.data.feed) e.data.feed.onmessage = (f) => this.take(f.data);
    };
  }

  // A block of samples, or 'flush' when the sound went silent.
  take(data) {
    if (data === 'flush') {
      this.queue = [];
      this.offset = 0;
      this.queued = 0;
      return;
    }
    const block = new Int16Array(data);
    this.queue.push(block);
    this.queued += block.length;
    while (this.queued > kMaxQueued) this.drop(this.queued - kKeepQueued);
  }

  drop(n) {
    while (n > 0 && this.queue.length > 0) {
      const left = this.queue[0].length - this.offset;
      const take = Math.min(left, n);
      this.offset += take;
      this.queued -= take;
      n -= take;
      if (this.offset >= this.queue[0].length) {
        this.queue.shift();
        this.offset = 0;
      }
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let i = 0;
    while (i < out.length && this.queue.length > 0) {
      const block = this.queue[0];
      const take = Math.min(block.length - this.offset, out.length - i);
      for (let k = 0; k < take; ++k) {
        const v = block[this.offset + k] / 32768;
        out[i + k] = v;
        this.squares += v * v;
      }
      i += take;
      this.offset += take;
      this.queued -= take;
      if (this.offset >= block.length) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    out.fill(0, i);
    this.counted += out.length;
    this.played += i;
    if (this.counted >= kReportFrames) {
      this.port.postMessage({rms: Math.sqrt(this.squares / this.counted), played: this.played, frames: this.counted});
      this.squares = 0;
      this.counted = 0;
      this.played = 0;
    }
    return true;
  }
}

registerProcessor('kelvra-mixer', KelvraMixer);

// SPDX-License-Identifier: GPL-2.0-or-later
// The control's sound: a quiet tone, made in the worklet itself.
'use strict';
class Tone extends AudioWorkletProcessor {
  constructor() {
    super();
    this.phase = 0;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    for (let i = 0; i < out.length; ++i) {
      out[i] = 0.2 * Math.sin(this.phase);
      this.phase += 0.0627;
    }
    return true;
  }
}
registerProcessor('tone', Tone);

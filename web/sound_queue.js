// The sound card's samples between the page and the loudspeaker. The page
// hands in what the card played at each of its refreshes; the audio thread
// (an AudioWorklet) or, where there is none, a ScriptProcessorNode pulls it
// at the output's rate. This file is both the worklet's module and, on
// pages without worklets, a plain script for the page.
'use strict';

class SoundQueue {
  constructor(outputRate) {
    this.outputRate = outputRate;
    // Playing starts, and starts again after running dry, once this much is
    // waiting: enough to bridge two of the page's refreshes.
    this.primeSeconds = 0.025;
    // More than this waiting (the page's clock and the sound device's drift
    // apart, or a burst after a stall) is cut back to the prime, so that the
    // sound never lags the picture by more.
    this.mostSeconds = 0.06;
    this.chunks = [];
    this.offset = 0; // the next sample in chunks[0], with fractions
    this.waitingSamples = 0;
    this.rate = 0;
    this.playing = false;
    this.last = 0;
    this.underruns = 0;
    this.trimmed = 0;
  }

  waitingSeconds() {
    return this.rate ? (this.waitingSamples - this.offset) / this.rate : 0;
  }

  push(samples, rate) {
    this.rate = rate;
    this.chunks.push(samples);
    this.waitingSamples += samples.length;
    if (this.waitingSeconds() > this.mostSeconds) this.trim();
  }

  trim() {
    let excess = Math.floor((this.waitingSeconds() - this.primeSeconds) * this.rate);
    this.trimmed += excess;
    while (excess > 0 && this.chunks.length) {
      const left = this.chunks[0].length - Math.floor(this.offset);
      if (left > excess) {
        this.offset += excess;
        break;
      }
      excess -= left;
      this.waitingSamples -= this.chunks[0].length;
      this.chunks.shift();
      this.offset = 0;
    }
  }

  // Fills `out` at the output's rate, stepping through the card's samples
  // with linear interpolation; silence while there is not enough.
  pull(out) {
    if (!this.playing && this.waitingSeconds() >= this.primeSeconds) this.playing = true;
    if (!this.playing) {
      out.fill(0);
      return;
    }
    const step = this.rate / this.outputRate;
    for (let i = 0; i < out.length; ++i) {
      if (!this.chunks.length) {
        this.playing = false;
        this.underruns += 1;
        out.fill(0, i);
        return;
      }
      const chunk = this.chunks[0];
      const at = Math.floor(this.offset);
      const fraction = this.offset - at;
      const next = at + 1 < chunk.length ? chunk[at + 1] : this.chunks.length > 1 ? this.chunks[1][0] : chunk[at];
      out[i] = chunk[at] + (next - chunk[at]) * fraction;
      this.offset += step;
      while (this.chunks.length && this.offset >= this.chunks[0].length) {
        this.offset -= this.chunks[0].length;
        this.waitingSamples -= this.chunks[0].length;
        this.chunks.shift();
      }
    }
  }
}

if (typeof registerProcessor === 'function') {
  // eslint-disable-next-line no-undef
  class SoundProcessor extends AudioWorkletProcessor {
    constructor() {
      super();
      // eslint-disable-next-line no-undef
      this.queue = new SoundQueue(sampleRate);
      this.blocks = 0;
      this.port.onmessage = (event) => this.queue.push(event.data.samples, event.data.rate);
    }

    process(inputs, outputs) {
      const channel = outputs[0][0];
      this.queue.pull(channel);
      for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(channel);
      // About ten times a second, how much is waiting, for the page's figures.
      if (++this.blocks % 8 === 0) {
        this.port.postMessage({
          waitingSeconds: this.queue.waitingSeconds(),
          underruns: this.queue.underruns,
          trimmed: this.queue.trimmed,
        });
      }
      return true;
    }
  }
  registerProcessor('kypsnow-sound', SoundProcessor);
}

// The card's video, made in a worker of its own: the demo's headless run
// (kypsnow-video.wasm, the run kypsnow-card build -o card.mp4 records) hands
// over each frame as the 1280x960 monitor picture's 4:2:0 planes (BT.709,
// limited range, as the command line's video has them) and, at the end, the
// card's sound; the browser's encoders (WebCodecs) encode them and mp4-muxer
// puts them into one MP4 file. Nothing leaves the browser.
//
// Its script comes after mp4-muxer's and the module's glue (video.js joins
// them). Asked with one message {wasm, data, keys, frames}: the module's
// bytes, the card's data file, the key plan and the number of retraces. Answers with
// {type: 'progress', frame, frames}, then {type: 'done', video, codecs, ms}
// or {type: 'failed', reason}. The page ends the worker to cancel it.
'use strict';

const kWidth = 1280;
const kHeight = 960;
const kFrameRate = 125875 / 1796;
// Two seconds between key frames, as the command line's video has them.
const kKeyFrameEvery = 140;
// Frames the encoder may hold before the run waits for it.
const kMostQueued = 6;
// About what the command line's H.264 at CRF 18 gives a card (3.8 Mbit/s).
const kVideoBitRate = 4_000_000;
const kAudioBitRate = 128_000;
// Which encoders, best first, each with mp4-muxer's name for its codec.
const kVideoCodecs = [
  { codec: 'avc1.4d002a', muxer: 'avc' }, // H.264 Main, level 4.2: 1280x960 at 70 frames a second
  { codec: 'avc1.640032', muxer: 'avc' },
  { codec: 'vp09.00.41.08', muxer: 'vp9' },
  { codec: 'av01.0.09M.08', muxer: 'av1' },
];
const kAudioCodecs = [
  { codec: 'mp4a.40.2', muxer: 'aac' },
  { codec: 'opus', muxer: 'opus' },
];
const kColourSpace = { primaries: 'bt709', transfer: 'bt709', matrix: 'bt709', fullRange: false };

function post(message, transfer = []) {
  self.postMessage(message, transfer);
}

async function firstSupported(candidates, Encoder, config) {
  for (const candidate of candidates) {
    const tried = { ...config(candidate.codec), codec: candidate.codec };
    try {
      const answer = await Encoder.isConfigSupported(tried);
      if (answer.supported) return { ...candidate, config: tried };
    } catch (error) {
      // A codec string this browser does not know: the next one.
    }
  }
  return null;
}

function videoConfig(codec) {
  const config = { width: kWidth, height: kHeight, bitrate: kVideoBitRate, framerate: kFrameRate, latencyMode: 'quality' };
  if (codec.startsWith('avc1')) config.avc = { format: 'avc' };
  return config;
}

// The video encoder, its chunks kept, and a promise for room in its queue.
class Pictures {
  constructor(chosen, failed) {
    this.codec = chosen;
    this.chunks = [];
    this.waiting = null;
    this.encoder = new VideoEncoder({
      output: (chunk, metadata) => {
        const bytes = new Uint8Array(chunk.byteLength);
        chunk.copyTo(bytes);
        this.chunks.push({ bytes, type: chunk.type, timestamp: chunk.timestamp, duration: chunk.duration, metadata });
      },
      error: failed,
    });
    this.encoder.configure(chosen.config);
    this.encoder.addEventListener('dequeue', () => this.wake());
  }

  wake() {
    if (this.waiting && this.encoder.encodeQueueSize < kMostQueued) {
      const resolve = this.waiting;
      this.waiting = null;
      resolve();
    }
  }

  add(index, planes, startUs, endUs) {
    const frame = new VideoFrame(planes, {
      format: 'I420',
      codedWidth: kWidth,
      codedHeight: kHeight,
      timestamp: Math.round(startUs),
      duration: Math.round(endUs) - Math.round(startUs),
      colorSpace: kColourSpace,
    });
    this.encoder.encode(frame, { keyFrame: index % kKeyFrameEvery === 0 });
    frame.close();
    if (this.encoder.encodeQueueSize < kMostQueued) return undefined;
    return new Promise((resolve) => {
      this.waiting = resolve;
      // A browser without the dequeue event: look again a little later.
      const look = () => {
        if (!this.waiting) return;
        this.wake();
        if (this.waiting) setTimeout(look, 4);
      };
      setTimeout(look, 4);
    });
  }
}

// The card's 8-bit samples at its own rate, encoded: the browser's encoder
// takes them at that rate and resamples them itself. Null when it cannot.
async function encodeSound(samples, rate, endUs) {
  const chosen = await firstSupported(kAudioCodecs, AudioEncoder, () => ({
    sampleRate: rate,
    numberOfChannels: 1,
    bitrate: kAudioBitRate,
  }));
  if (!chosen) return null;
  const chunks = [];
  let failure = null;
  let decoderConfig = null;
  const encoder = new AudioEncoder({
    output: (chunk, metadata) => {
      if (metadata && metadata.decoderConfig) decoderConfig = metadata.decoderConfig;
      chunks.push({ chunk, metadata });
    },
    error: (error) => {
      failure = error;
    },
  });
  encoder.configure(chosen.config);
  // The track runs to the end of the last frame. The encoder keeps back
  // what is still in its resampler and its last part-filled packet, so it
  // is given 60 ms of silence more, and packets that begin after the end
  // are left out.
  const count = Math.round((endUs * rate) / 1e6);
  const padded = count + Math.round(0.06 * rate);
  const block = rate; // a second at a time
  for (let at = 0; at < padded; at += block) {
    const n = Math.min(block, padded - at);
    const floats = new Float32Array(n);
    for (let i = 0; i < n && at + i < samples.length; ++i) floats[i] = (samples[at + i] - 128) / 128;
    const data = new AudioData({
      format: 'f32-planar',
      sampleRate: rate,
      numberOfFrames: n,
      numberOfChannels: 1,
      timestamp: Math.round((at * 1e6) / rate),
      data: floats,
    });
    encoder.encode(data);
    data.close();
  }
  await encoder.flush();
  encoder.close();
  if (failure) throw failure;
  const sampleRate = (decoderConfig && decoderConfig.sampleRate) || (chosen.muxer === 'opus' ? 48000 : rate);
  return { codec: chosen, chunks: chunks.filter(({ chunk }) => chunk.timestamp < endUs), sampleRate };
}

async function make({ wasm, data, keys, frames }) {
  const started = performance.now();
  if (typeof VideoEncoder === 'undefined' || typeof AudioEncoder === 'undefined') throw new Error('no WebCodecs');
  const chosen = await firstSupported(kVideoCodecs, VideoEncoder, videoConfig);
  if (!chosen) throw new Error('this browser cannot encode a video of 1280x960');
  let encoderFailure = null;
  const pictures = new Pictures(chosen, (error) => {
    encoderFailure = error;
  });
  const module = await createKypsnowVideo({ wasmBinary: wasm });
  module.FS.writeFile('/kypsnow.dat', data);
  const planeBytes = (kWidth * kHeight * 3) / 2;
  let endUs = 0;
  module.takeFrame = (index, address, startUs, frameEndUs) => {
    if (encoderFailure) throw encoderFailure;
    endUs = frameEndUs;
    if (index % 35 === 0) post({ type: 'progress', frame: index, frames });
    return pictures.add(index, module.HEAPU8.subarray(address, address + planeBytes), startUs, frameEndUs);
  };
  const keysAddress = module._malloc(keys.length + 1);
  module.stringToUTF8(keys, keysAddress, keys.length + 1);
  const info = await module.ccall('kypsnow_video_run', 'number', ['number', 'number'], [keysAddress, frames], { async: true });
  const [count, rate, samplesAddress, status] = module.HEAPU32.subarray(info >> 2, (info >> 2) + 4);
  if (status !== 0) throw new Error(['', 'the key plan does not parse', 'the card ended before its last frame', 'the run failed'][status]);
  await pictures.encoder.flush();
  if (encoderFailure) throw encoderFailure;
  pictures.encoder.close();
  post({ type: 'progress', frame: frames, frames });
  const sound = count > 0 ? await encodeSound(module.HEAPU8.slice(samplesAddress, samplesAddress + count), rate, endUs) : null;
  if (count > 0 && !sound) throw new Error('this browser cannot encode the sound');

  const target = new Mp4Muxer.ArrayBufferTarget();
  const file = new Mp4Muxer.Muxer({
    target,
    video: { codec: chosen.muxer, width: kWidth, height: kHeight },
    audio: sound ? { codec: sound.codec.muxer, numberOfChannels: 1, sampleRate: sound.sampleRate } : undefined,
    fastStart: 'in-memory',
    firstTimestampBehavior: 'offset',
  });
  for (const picture of pictures.chunks) {
    const { bytes, type, timestamp, duration, metadata } = picture;
    file.addVideoChunkRaw(bytes, type, timestamp, duration, metadata);
  }
  if (sound) for (const { chunk, metadata } of sound.chunks) file.addAudioChunk(chunk, metadata);
  file.finalize();
  const video = target.buffer;
  const codecs = [chosen.config.codec, sound ? sound.codec.config.codec : null].filter(Boolean);
  post({ type: 'done', video, codecs, ms: performance.now() - started }, [video]);
}

self.onmessage = (event) => {
  make(event.data).catch((error) => post({ type: 'failed', reason: error.message || String(error) }));
};

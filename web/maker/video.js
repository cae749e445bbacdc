// The card maker's video: what kypsnow-card build -o card.mp4 records, made
// in the browser by a worker (video_worker.js) with the demo's headless run
// and the browser's own encoders. Loaded with the form; the worker and its
// module only when a video is asked for. Where the browser has no WebCodecs
// the form explains how kypsnow-card makes one instead.
'use strict';

(() => {
  function canMake() {
    return typeof VideoEncoder !== 'undefined' && typeof AudioEncoder !== 'undefined' && typeof Worker !== 'undefined';
  }

  // The worker's script, the module's glue and mp4-muxer as texts, and the
  // module's bytes: embedded in the one-file page, else fetched from beside it.
  async function parts(unpack, fetchBytes) {
    const embedded = window.kypsnowVideoEmbedded;
    const text = (bytes) => new TextDecoder().decode(bytes);
    if (embedded) {
      const [worker, glue, muxer, wasm] = await Promise.all(
        [embedded.worker, embedded.glue, embedded.muxer, embedded.wasm].map(unpack),
      );
      return { worker: text(worker), glue: text(glue), muxer: text(muxer), wasm };
    }
    const names = ['video_worker.js', 'kypsnow-video.js', 'mp4-muxer.js', 'kypsnow-video.wasm'];
    const [worker, glue, muxer, wasm] = await Promise.all(names.map((name) => fetchBytes(`maker/${name}`)));
    return { worker: text(worker), glue: text(glue), muxer: text(muxer), wasm };
  }

  // Makes the video of the card whose data file is `data`. `progress(done)`
  // hears how far it is (0 to 1). Resolves to {video, codecs, ms}, or
  // rejects with the reason; `cancel.stop()` ends it at once (rejected with
  // an AbortError). A page opened from file:// can start a worker only from
  // a blob: address, and the worker can load no other script: mp4-muxer and
  // the module's glue go into the worker's one script before its own.
  async function make({ data, unpack, fetchBytes, progress, cancel, plan }) {
    const cancelled = () => new DOMException('The video was cancelled', 'AbortError');
    let stopped = false;
    cancel.stop = () => {
      stopped = true;
    };
    const loaded = await parts(unpack, fetchBytes);
    if (stopped) throw cancelled();
    const script = [loaded.muxer, loaded.glue, loaded.worker].join('\n;\n');
    const url = URL.createObjectURL(new Blob([script], { type: 'text/javascript' }));
    const worker = new Worker(url);
    return new Promise((resolve, reject) => {
      const end = () => {
        worker.terminate();
        URL.revokeObjectURL(url);
      };
      cancel.stop = () => {
        end();
        reject(cancelled());
      };
      worker.onmessage = ({ data: message }) => {
        if (message.type === 'progress') {
          progress(message.frame / message.frames);
        } else if (message.type === 'done') {
          end();
          resolve(message);
        } else {
          end();
          reject(new Error(message.reason));
        }
      };
      worker.onerror = (event) => {
        end();
        reject(new Error(event.message || 'the video worker failed'));
      };
      const wasm = loaded.wasm.buffer.slice(0);
      worker.postMessage({ wasm, data: data.slice(), keys: plan.keys, frames: plan.frames }, [wasm]);
    });
  }

  window.kypsnowMakerVideo = { canMake, make };
})();

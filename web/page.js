// The page around the demo: it loads the program and the data file, starts a
// run on a click or a key (browsers let a page make sound only after one),
// hands the keyboard to the demo, draws the newest picture at each of the
// browser's refreshes, and says when the program has ended.
'use strict';

(() => {
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const notice = document.getElementById('notice');
  const noticeText = document.getElementById('notice-text');
  const againButton = document.getElementById('again');
  const fullscreenButton = document.getElementById('fullscreen');
  const screen = canvas.getContext('2d', { alpha: false });

  // The display's own pixels, 320x200 or 720x400, before enlarging.
  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d', { alpha: false });

  // The largest enlargement by whole pixels; more gains nothing visible.
  const kLargestFactor = 8;
  // The halves of the program's key text buffer, for `key` and `code`.
  const kKeyTextHalf = 32;
  // Modifier bits as the program reads them.
  const kShift = 1;
  const kCtrl = 2;
  const kAlt = 4;
  const kCapsLock = 8;
  const kMeta = 16;

  // The card's rate; the sound context runs at it where the browser allows,
  // and the browser resamples to the device.
  const kCardRate = 10000;
  // How long the browser may take to let the sound start before the demo
  // runs without a card.
  const kSoundStartMs = 1000;
  // The script processor's buffer, in samples: the smallest it allows.
  const kScriptBuffer = 256;

  let program = null;
  let dataFile = null; // the bytes of kypsnow.dat, or null when it could not be fetched
  let running = false;

  // For the system test and the measures: what the page did and when, on
  // the page's clock (milliseconds since navigation began).
  const page = {
    state: 'loading',
    exitCode: null,
    readyAt: 0,
    startedAt: 0,
    firstPictureAt: 0,
    shownRetrace: 0,
    pictureWidth: 0,
    pictureHeight: 0,
    stat: (which) => (program ? program._kypsnow_stat(which) : -1),
    // The sound: whether the machine has a card, the samples handed to Web
    // Audio, those of them not silence, and how far the sound lags the
    // picture (what waits to be played, and the output's own latency).
    soundOn: false,
    soundSamples: 0,
    soundNonSilent: 0,
    soundLagMs: () => (sound ? 1000 * (sound.waitingSeconds() + sound.outputLatency()) : -1),
    soundOutputLatencyMs: () => (sound ? 1000 * sound.outputLatency() : -1),
  };
  window.kypsnowPage = page;

  function say(text, offerRun) {
    noticeText.textContent = text;
    againButton.hidden = !offerRun;
    notice.hidden = false;
    if (offerRun) againButton.focus();
  }

  // The 4:3 area of the stage that the display fills, in CSS pixels, and
  // the canvas enlarged by whole pixels to at least its size in device
  // pixels.
  function layout() {
    const width = stage.clientWidth;
    const height = stage.clientHeight;
    let areaWidth = width;
    let areaHeight = Math.floor((width * 3) / 4);
    if (areaHeight > height) {
      areaHeight = height;
      areaWidth = Math.floor((height * 4) / 3);
    }
    canvas.style.width = `${areaWidth}px`;
    canvas.style.height = `${areaHeight}px`;
    if (source.width === 0 || source.height === 0) return;
    const ratio = window.devicePixelRatio || 1;
    const factor = (shown, own) => Math.min(kLargestFactor, Math.max(1, Math.ceil((shown * ratio) / own)));
    const canvasWidth = source.width * factor(areaWidth, source.width);
    const canvasHeight = source.height * factor(areaHeight, source.height);
    if (canvas.width !== canvasWidth || canvas.height !== canvasHeight) {
      canvas.width = canvasWidth;
      canvas.height = canvasHeight;
    }
    enlarge();
  }

  function enlarge() {
    screen.imageSmoothingEnabled = false;
    screen.drawImage(source, 0, 0, canvas.width, canvas.height);
  }

  function paint(width, height, address) {
    if (source.width !== width || source.height !== height) {
      source.width = width;
      source.height = height;
      layout();
    }
    const pixels = new Uint8ClampedArray(program.HEAPU8.buffer, address, width * height * 4);
    sourceContext.putImageData(new ImageData(pixels, width, height), 0, 0);
    enlarge();
    page.pictureWidth = width;
    page.pictureHeight = height;
  }

  // Takes the newest picture, if the program has made one since the last.
  function takePicture() {
    const info = program._kypsnow_picture();
    if (info === 0) return;
    const [width, height, retrace, changed, address] = program.HEAPU32.subarray(info >> 2, (info >> 2) + 5);
    if (changed) {
      paint(width, height, address);
      if (!page.firstPictureAt) page.firstPictureAt = performance.now();
    }
    page.shownRetrace = retrace;
  }

  // Hands what the card played since the last refresh to Web Audio.
  function takeSound() {
    const info = program._kypsnow_sound_take();
    if (info === 0 || !sound) return;
    const [count, rate, address] = program.HEAPU32.subarray(info >> 2, (info >> 2) + 3);
    const played = program.HEAPU8.subarray(address, address + count);
    const samples = new Float32Array(count);
    let nonSilent = 0;
    for (let i = 0; i < count; ++i) {
      samples[i] = (played[i] - 128) / 128;
      if (played[i] !== 128) nonSilent += 1;
    }
    page.soundSamples += count;
    page.soundNonSilent += nonSilent;
    sound.feed(samples, rate);
  }

  function refresh() {
    if (!running) return;
    takePicture();
    takeSound();
    requestAnimationFrame(refresh);
  }

  function writeKeyText(offset, text) {
    const heap = program.HEAPU8;
    const base = program._kypsnow_key_text() + offset;
    const ascii = text.length < kKeyTextHalf && /^[\x20-\x7e]*$/.test(text) ? text : '';
    for (let i = 0; i < ascii.length; ++i) heap[base + i] = ascii.charCodeAt(i);
    heap[base + ascii.length] = 0;
  }

  function modifiersOf(event) {
    return (
      (event.shiftKey ? kShift : 0) |
      (event.ctrlKey ? kCtrl : 0) |
      (event.altKey ? kAlt : 0) |
      (event.getModifierState && event.getModifierState('CapsLock') ? kCapsLock : 0) |
      (event.metaKey ? kMeta : 0)
    );
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }

  // Any key starts the run but those that mean something to the browser
  // (reload, its own full screen, leaving the page) and the modifiers alone.
  function startsTheRun(event) {
    if (event.ctrlKey || event.metaKey || event.altKey || /^F\d+$/.test(event.key)) return false;
    return !['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'Tab'].includes(event.key);
  }

  function onKeyDown(event) {
    if (page.state === 'ready') {
      if (!startsTheRun(event)) return;
      event.preventDefault();
      start();
      return;
    }
    if (!running) return;
    writeKeyText(0, event.key);
    writeKeyText(kKeyTextHalf, event.code);
    const action = program._kypsnow_key_down(modifiersOf(event));
    if (action === 0) return;
    event.preventDefault();
    if (action === 2 && !event.repeat) toggleFullscreen();
  }

  function placeDataFile() {
    const path = '/kypsnow.dat';
    if (dataFile) {
      program.FS.writeFile(path, dataFile);
    } else if (program.FS.analyzePath(path).exists) {
      program.FS.unlink(path);
    }
  }

  // Made in the start gesture, since browsers start sound only from one; a
  // context that the browser keeps suspended counts as no sound.
  function createSoundContext() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return null;
    // A script processor hands over whole buffers: at the device's own rate
    // they last a fifth of what they would at the card's.
    const rate = window.AudioWorkletNode ? { sampleRate: kCardRate } : {};
    try {
      return new Context({ ...rate, latencyHint: 'interactive' });
    } catch (error) {
      try {
        return new Context({ latencyHint: 'interactive' });
      } catch (again) {
        return null;
      }
    }
  }

  function within(promise, ms) {
    return Promise.race([promise, new Promise((resolve) => setTimeout(resolve, ms))]);
  }

  // The sound output on an AudioWorklet, or on a ScriptProcessorNode where
  // the page has no worklets (they need a secure page: https or localhost).
  async function openSound(context) {
    let waiting = () => 0;
    let feed;
    let buffered = 0; // seconds that the output node itself holds
    if (context.audioWorklet && window.AudioWorkletNode) {
      await context.audioWorklet.addModule('sound_queue.js');
      const node = new AudioWorkletNode(context, 'kypsnow-sound', { numberOfInputs: 0, outputChannelCount: [1] });
      let reported = 0;
      node.port.onmessage = (event) => {
        reported = event.data.waitingSeconds;
      };
      node.connect(context.destination);
      feed = (samples, rate) => node.port.postMessage({ samples, rate }, [samples.buffer]);
      waiting = () => reported;
    } else {
      const queue = new SoundQueue(context.sampleRate);
      const node = context.createScriptProcessor(kScriptBuffer, 0, 1);
      buffered = kScriptBuffer / context.sampleRate;
      node.onaudioprocess = (event) => queue.pull(event.outputBuffer.getChannelData(0));
      node.connect(context.destination);
      feed = (samples, rate) => queue.push(samples, rate);
      waiting = () => queue.waitingSeconds();
    }
    await within(context.resume(), kSoundStartMs);
    if (context.state !== 'running') throw new Error('the browser keeps the sound off');
    return {
      context,
      feed,
      waitingSeconds: waiting,
      outputLatency: () => buffered + (context.baseLatency || 0) + (context.outputLatency || 0),
    };
  }

  let soundContext = null;
  let sound = null;

  async function prepareSound() {
    if (sound) {
      await within(sound.context.resume(), kSoundStartMs);
      if (sound.context.state === 'running') return;
      sound = null;
    }
    if (!soundContext) soundContext = createSoundContext();
    if (!soundContext) return;
    try {
      sound = await openSound(soundContext);
    } catch (error) {
      console.warn(`kypsnow: no sound (${error}); the demo runs without a sound card`);
      sound = null;
    }
  }

  function start() {
    if (running || !program) return;
    notice.hidden = true;
    running = true;
    page.state = 'starting';
    if (!soundContext) soundContext = createSoundContext(); // in the gesture itself
    prepareSound().then(run);
  }

  function run() {
    placeDataFile();
    page.soundOn = sound !== null;
    page.state = 'running';
    page.exitCode = null;
    page.startedAt = performance.now();
    page.firstPictureAt = 0;
    page.shownRetrace = 0;
    requestAnimationFrame(refresh);
    program.ccall('kypsnow_run', 'number', ['number'], [sound ? 1 : 0], { async: true }).then(ended, failed);
  }

  function ended(code) {
    takePicture();
    running = false;
    page.exitCode = code;
    page.state = 'ended';
    say(`The demo has ended (exit code ${code}).`, true);
  }

  function failed(error) {
    running = false;
    page.state = 'failed';
    say(`The demo stopped: ${error}`, false);
    console.error(error);
  }

  function ready() {
    page.state = 'ready';
    page.readyAt = performance.now();
    say('Click or press a key to start.', false);
  }

  window.addEventListener('keydown', onKeyDown);
  stage.addEventListener('click', (event) => {
    if (event.target === fullscreenButton || event.target === againButton) return;
    if (page.state === 'ready') start();
  });
  againButton.addEventListener('click', () => start());
  fullscreenButton.addEventListener('click', () => {
    fullscreenButton.blur(); // Space and Enter are the demo's, not the button's
    toggleFullscreen();
  });
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  layout();

  const fetchDataFile = fetch('kypsnow.dat')
    .then((response) => (response.ok ? response.arrayBuffer() : null))
    .then((bytes) => (bytes ? new Uint8Array(bytes) : null))
    .catch(() => null);
  const loadProgram =
    typeof createKypsnow === 'function'
      ? createKypsnow()
      : Promise.reject(new Error('kypsnow.js is missing'));
  Promise.all([loadProgram, fetchDataFile]).then(
    ([instance, bytes]) => {
      program = instance;
      dataFile = bytes;
      ready();
    },
    (error) => {
      page.state = 'failed';
      say(`The demo could not be loaded: ${error}`, false);
      console.error(error);
    },
  );
})();

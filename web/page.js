// The page around the demo: it loads the program and the data file, starts a
// run on a tap, a click or a key (browsers let a page make sound only after
// one), hands the keyboard and the answer buttons to the demo, draws the
// newest picture at each of the browser's refreshes, pauses while the tab is
// hidden, and says when the program has ended. The same script runs in the
// served page and in the single file, where the program and the data file
// come embedded (window.kypsnowEmbedded).
'use strict';

(() => {
  const stage = document.getElementById('stage');
  const pictureBox = document.getElementById('picture');
  const canvas = document.getElementById('screen');
  const poster = document.getElementById('poster');
  const answers = document.getElementById('answers');
  const notice = document.getElementById('notice');
  const noticeText = document.getElementById('notice-text');
  const againButton = document.getElementById('again');
  const keysButton = document.getElementById('keys');
  const savePanel = document.getElementById('save');
  const turnHint = document.getElementById('turn');
  const fullscreenButton = document.getElementById('fullscreen');
  const controls = document.getElementById('controls');
  // A desynchronised canvas goes to the screen without waiting for the
  // page's compositing, which costs the browser a third less at 70 pictures
  // a second.
  const screen = canvas.getContext('2d', { alpha: false, desynchronized: true });

  // The display's own pixels, 320x200 or 720x400, before enlarging.
  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d', { alpha: false });
  // The text screen enlarged by whole pixels before its last, smoothed step.
  const sharp = document.createElement('canvas');
  const sharpContext = sharp.getContext('2d', { alpha: false });

  // The graphics mode's rows, which fix the picture's height: a whole
  // number of device pixels each.
  const kGraphicsRows = 200;
  const kGraphicsWidth = 320;
  const kLargestFactor = 8;
  // Room the controls need below the picture, or beside it (CSS pixels).
  const kControlsBelow = 140;
  const kControlsBeside = 190;
  const kGap = 12;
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
  // Playing starts, and starts again after running dry, once this much
  // waits: enough to bridge two of the page's refreshes. More than
  // kSoundMostSeconds waiting and new samples are dropped, so that the
  // sound stays within 100 ms of the picture.
  const kSoundPrimeSeconds = 0.025;
  const kSoundMostSeconds = 0.06;

  // The keys the buttons send, as a keyboard's key events name them.
  const kTapKey = { key: ' ', code: 'Space' };
  const kEscapeKey = { key: 'Escape', code: 'Escape' };
  function keyOfCharacter(character) {
    const lower = character.toLowerCase();
    if (/^[0-9]$/.test(lower)) return { key: lower, code: `Digit${lower}` };
    return { key: lower, code: `Key${lower.toUpperCase()}` };
  }

  let program = null;
  let dataFile = null; // the bytes of kypsnow.dat, or null when it could not be had
  let running = false;
  let shownPrompt = null;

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
    paused: false,
    prompt: '',
    stat: (which) => (program ? program._kypsnow_stat(which) : -1),
    // The run's keys, each at its retrace, as kypsnow-record --keys-file
    // reads them.
    keyScript: () => (program ? program.UTF8ToString(program._kypsnow_key_script()) : ''),
    // The sound: whether the machine has a card, the samples handed to Web
    // Audio, those of them not silence, and how far the sound lags the
    // picture (what waits to be played, and the output's own latency).
    soundOn: false,
    soundOutput: '',
    soundSamples: 0,
    soundNonSilent: 0,
    soundDropped: 0,
    soundUnderruns: 0,
    soundLagMs: () => (sound ? 1000 * (sound.waitingSeconds() + sound.outputLatency()) : -1),
    soundOutputLatencyMs: () => (sound ? 1000 * sound.outputLatency() : -1),
    soundState: () => (soundContext ? soundContext.state : 'none'),
    // The display's own pixels, before enlarging.
    sourceCanvas: source,
    // The single file's embedded files, for the card maker's parts too.
    base64Bytes,
    unpack,
  };
  window.kypsnowPage = page;

  function say(text, offerRun) {
    noticeText.textContent = text;
    againButton.hidden = !offerRun;
    notice.hidden = false;
    if (offerRun) againButton.focus();
  }

  // ---- Layout ----

  // The largest 4:3 box in width x height.
  function fit(width, height) {
    const w = Math.max(0, Math.min(width, Math.floor((height * 4) / 3)));
    return { width: w, height: Math.floor((w * 3) / 4) };
  }

  // The picture's size in device pixels, 4:3: in the graphics mode (and
  // for the poster) as high as a whole number of graphics rows allows
  // (where it is at least one row a pixel); a text screen, which is
  // smoothed to its size anyway, as large as the box, for the largest
  // letters a phone can show. Like a monitor, the picture changes its size
  // when the mode changes.
  function deviceSize(box, ratio) {
    const high = Math.floor(box.height * ratio);
    const wholeRows = !page.pictureWidth || page.pictureWidth === kGraphicsWidth;
    const rowsHigh = wholeRows && high >= kGraphicsRows ? Math.floor(high / kGraphicsRows) * kGraphicsRows : high;
    return { width: Math.round((rowsHigh * 4) / 3), height: rowsHigh };
  }

  // Controls below the picture or beside it, whichever leaves the larger
  // picture; the canvas gets its size in device pixels exactly.
  function layout() {
    // The stage less a phone's notch and rounded corners (its safe-area padding).
    const style = getComputedStyle(stage);
    const padding = (a, b) => parseFloat(style[a]) + parseFloat(style[b]);
    const width = stage.clientWidth - padding('paddingLeft', 'paddingRight');
    const height = stage.clientHeight - padding('paddingTop', 'paddingBottom');
    const below = fit(width, height - kControlsBelow - kGap);
    const beside = fit(width - kControlsBeside - kGap, height);
    const side = beside.width > below.width;
    stage.classList.toggle('beside', side);
    stage.classList.toggle('below', !side);
    const ratio = window.devicePixelRatio || 1;
    const device = deviceSize(side ? beside : below, ratio);
    pictureBox.style.width = `${device.width / ratio}px`;
    pictureBox.style.height = `${device.height / ratio}px`;
    controls.style.height = side ? `${Math.max(device.height / ratio, 200)}px` : '';
    if (canvas.width !== device.width || canvas.height !== device.height) {
      canvas.width = Math.max(1, device.width);
      canvas.height = Math.max(1, device.height);
      if (source.width) enlarge();
    }
    showTurnHint();
  }

  // On a phone held upright the text screen's characters come out about
  // 2 mm high: the page asks to turn it while a text screen shows there.
  const kReadableTextWidth = 560; // CSS pixels for 80 columns, 7 a character
  function showTurnHint() {
    const upright = window.innerHeight > window.innerWidth;
    const narrow = pictureBox.getBoundingClientRect().width < kReadableTextWidth;
    turnHint.hidden = !(upright && narrow && page.pictureWidth !== 0 && page.pictureWidth !== kGraphicsWidth);
  }

  // Graphics: each display pixel a block of whole device pixels, rows all of
  // one height (columns differ by at most one). Text, which changes seldom:
  // enlarged by whole pixels, then smoothed to the size, so that no stroke
  // of a letter is wider than another.
  function enlarge() {
    if (source.height === kGraphicsRows || source.width >= canvas.width) {
      screen.imageSmoothingEnabled = source.width > canvas.width;
      screen.drawImage(source, 0, 0, canvas.width, canvas.height);
      return;
    }
    const factor = (shown, own) => Math.min(kLargestFactor, Math.max(1, Math.ceil(shown / own)));
    const sharpWidth = source.width * factor(canvas.width, source.width);
    const sharpHeight = source.height * factor(canvas.height, source.height);
    if (sharp.width !== sharpWidth || sharp.height !== sharpHeight) {
      sharp.width = sharpWidth;
      sharp.height = sharpHeight;
    }
    sharpContext.imageSmoothingEnabled = false;
    sharpContext.drawImage(source, 0, 0, sharpWidth, sharpHeight);
    screen.imageSmoothingEnabled = true;
    screen.imageSmoothingQuality = 'high';
    screen.drawImage(sharp, 0, 0, canvas.width, canvas.height);
  }

  // The program's picture, wrapped where it lies in the program's memory;
  // wrapped again only when it moves (a new size, a new run).
  let pictureData = null;
  let pictureAddress = 0;

  function pictureAt(width, height, address) {
    if (!pictureData || pictureAddress !== address || pictureData.width !== width || pictureData.height !== height) {
      pictureData = new ImageData(new Uint8ClampedArray(program.HEAPU8.buffer, address, width * height * 4), width, height);
      pictureAddress = address;
    }
    return pictureData;
  }

  function paint(width, height, address) {
    if (source.width !== width || source.height !== height) {
      source.width = width;
      source.height = height;
    }
    sourceContext.putImageData(pictureAt(width, height, address), 0, 0);
    enlarge();
    if (page.pictureWidth !== width) {
      page.pictureWidth = width;
      layout();
    }
    page.pictureHeight = height;
  }

  // ---- The program's picture, sound and questions ----

  // Takes the newest picture, if the program has made one since the last.
  function takePicture() {
    const info = program._kypsnow_picture();
    if (info === 0) return;
    const words = info >> 2;
    const heap = program.HEAPU32;
    if (heap[words + 3]) {
      paint(heap[words], heap[words + 1], heap[words + 4]);
      if (!page.firstPictureAt) page.firstPictureAt = performance.now();
    }
    page.shownRetrace = heap[words + 2];
  }

  // Hands what the card played since the last refresh to Web Audio.
  function takeSound() {
    const info = program._kypsnow_sound_take();
    if (info === 0 || !sound) return;
    const words = info >> 2;
    const count = program.HEAPU32[words];
    const rate = program.HEAPU32[words + 1];
    const address = program.HEAPU32[words + 2];
    const played = program.HEAPU8.subarray(address, address + count);
    let nonSilent = 0;
    for (let i = 0; i < count; ++i) if (played[i] !== 128) nonSilent += 1;
    page.soundSamples += count;
    page.soundNonSilent += nonSilent;
    sound.feed(played, rate);
  }

  // What the program waits for, as the page host reads it off the screen:
  // "choose K:LABEL ..." (the keys a question names), "any" (any key),
  // "escape" (Escape or another key), "tap" (a key ends what runs), or "".
  function takePrompt() {
    const prompt = program.UTF8ToString(program._kypsnow_prompt());
    if (prompt === shownPrompt) return;
    shownPrompt = prompt;
    page.prompt = prompt;
    showAnswers(prompt);
  }

  function button(label, hint, key) {
    const element = document.createElement('button');
    element.type = 'button';
    element.textContent = label;
    if (hint) {
      const small = document.createElement('small');
      small.textContent = hint;
      element.appendChild(small);
    }
    element.dataset.label = label;
    element.dataset.key = key.key;
    element.dataset.code = key.code;
    element.addEventListener('click', (event) => {
      event.stopPropagation();
      element.blur(); // Space and Enter are the demo's, not the button's
      sendKey(key);
    });
    return element;
  }

  function showAnswers(prompt) {
    const [kind, ...choices] = prompt.split(' ');
    const buttons = [];
    if (kind === 'choose') {
      for (const choice of choices) {
        const [character, hint] = choice.split(':');
        buttons.push(button(character, hint || '', keyOfCharacter(character)));
      }
    } else if (kind === 'any') {
      buttons.push(button('Any key', '', kTapKey));
    } else if (kind === 'escape') {
      buttons.push(button('Esc', '', kEscapeKey), button('Another key', '', kTapKey));
    } else if (kind === 'tap') {
      buttons.push(button('Key', 'or tap the picture', kTapKey));
    }
    answers.replaceChildren(...buttons);
  }

  // The machine sleeping in one of its waits (kypsnow_sleep_to_refresh):
  // how to wake it, and from when on the page's clock. It is woken at the
  // start of the first refresh from then, runs until it has caught up with
  // the clock, and sleeps again: one wake-up a displayed frame, and none
  // while the tab is hidden, where the browser makes no refreshes.
  let wakeMachine = null;
  let machineDueAt = 0;

  function machineSleeps(wakeUp, dueAt) {
    wakeMachine = wakeUp;
    machineDueAt = dueAt;
  }

  function wakeMachineIfDue() {
    if (!wakeMachine || performance.now() < machineDueAt) return;
    const wake = wakeMachine;
    wakeMachine = null;
    wake();
  }

  function refresh() {
    if (!running) return;
    wakeMachineIfDue();
    takePicture();
    takeSound();
    takePrompt();
    requestAnimationFrame(refresh);
  }

  // ---- Keys ----

  function writeKeyText(offset, text) {
    const heap = program.HEAPU8;
    const base = program._kypsnow_key_text() + offset;
    const ascii = text.length < kKeyTextHalf && /^[\x20-\x7e]*$/.test(text) ? text : '';
    for (let i = 0; i < ascii.length; ++i) heap[base + i] = ascii.charCodeAt(i);
    heap[base + ascii.length] = 0;
  }

  // Hands a key event to the program; returns what the page is to do with
  // it: 0 leave it to the browser, 1 it went to the demo, 2 full screen.
  function keyDown(key, code, modifiers) {
    writeKeyText(0, key);
    writeKeyText(kKeyTextHalf, code);
    return program._kypsnow_key_down(modifiers);
  }

  function sendKey(key) {
    if (running && !page.paused) keyDown(key.key, key.code, 0);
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

  // Full screen, and on phones the landscape that fills it, where the
  // browser allows it.
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    if (!stage.requestFullscreen) return;
    stage
      .requestFullscreen({ navigationUI: 'hide' })
      .then(() => {
        if (window.screen.orientation && window.screen.orientation.lock) {
          return window.screen.orientation.lock('landscape').catch(() => {});
        }
        return undefined;
      })
      .catch(() => {});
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
    const action = keyDown(event.key, event.code, modifiersOf(event));
    if (action === 0) return;
    event.preventDefault();
    if (action === 2 && !event.repeat) toggleFullscreen();
  }

  // A tap or a click on the picture: the start, and then "any key" (the
  // demo, the closing picture and the credits go on with it), but at a
  // question, which only its own keys answer.
  function onPictureTap() {
    if (page.state === 'ready') {
      start();
    } else if (running && !(shownPrompt || '').startsWith('choose')) {
      sendKey(kTapKey);
    }
  }

  // ---- Hidden tab ----

  // The demo's clock and its sound stop while nobody can see it (a hidden
  // tab, or the card maker's form over the demo), and go on from there: no
  // burst of frames to catch up.
  let held = false;

  function onVisibilityChange() {
    const paused = held || document.visibilityState === 'hidden';
    if (paused === page.paused) return;
    page.paused = paused;
    if (program && running) program._kypsnow_pause(paused ? 1 : 0);
    if (soundContext) (paused ? soundContext.suspend() : soundContext.resume()).catch(() => {});
  }

  page.hold = (on) => {
    held = on;
    onVisibilityChange();
  };

  // ---- Sound ----

  // Made in the start gesture, since browsers start sound only from one; a
  // context that the browser keeps suspended counts as no sound.
  function createSoundContext() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return null;
    try {
      return new Context({ sampleRate: kCardRate, latencyHint: 'interactive' });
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

  // The card's samples as short buffers, each to start on the audio clock
  // where the one before it ends. The browser's own audio thread plays
  // them: no script of ours runs there and no message goes to it.
  function openBufferOutput(context) {
    let next = 0; // where on the audio clock the next samples start
    const waiting = () => Math.max(0, next - context.currentTime);
    const feed = (played, rate) => {
      const now = context.currentTime;
      if (next < now) {
        // At the start, and after running dry: playing starts once
        // kSoundPrimeSeconds wait, these samples included, so that the next
        // refreshes find the sound still playing.
        if (next > 0) page.soundUnderruns += 1;
        next = now + Math.max(0, kSoundPrimeSeconds - played.length / rate);
      } else if (next - now > kSoundMostSeconds) {
        // The page's clock ran ahead of the sound device's, or a burst
        // came after a stall: these samples are dropped, so that the sound
        // never lags the picture by more.
        page.soundDropped += played.length;
        return;
      }
      const buffer = context.createBuffer(1, played.length, rate);
      const samples = buffer.getChannelData(0);
      for (let i = 0; i < played.length; ++i) samples[i] = (played[i] - 128) / 128;
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(context.destination);
      source.start(next);
      next += played.length / rate;
    };
    return { feed, waiting };
  }

  async function openSound(context) {
    const output = openBufferOutput(context);
    page.soundOutput = 'scheduled buffers';
    await within(context.resume(), kSoundStartMs);
    if (context.state !== 'running') throw new Error('the browser keeps the sound off');
    return {
      context,
      feed: output.feed,
      waitingSeconds: output.waiting,
      outputLatency: () => (context.baseLatency || 0) + (context.outputLatency || 0),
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

  // ---- The run ----

  function start() {
    if (running || !program) return;
    notice.hidden = true;
    savePanel.hidden = true;
    poster.hidden = true;
    running = true;
    page.state = 'starting';
    if (!soundContext) soundContext = createSoundContext(); // in the gesture itself
    prepareSound().then(run);
  }

  function placeDataFile() {
    const path = '/kypsnow.dat';
    if (dataFile) {
      program.FS.writeFile(path, dataFile);
    } else if (program.FS.analyzePath(path).exists) {
      program.FS.unlink(path);
    }
  }

  function run() {
    placeDataFile();
    page.soundOn = sound !== null;
    page.state = 'running';
    page.exitCode = null;
    page.startedAt = performance.now();
    page.firstPictureAt = 0;
    page.shownRetrace = 0;
    shownPrompt = null;
    requestAnimationFrame(refresh);
    program.ccall('kypsnow_run', 'number', ['number'], [sound ? 1 : 0], { async: true }).then(ended, failed);
    if (page.paused) program._kypsnow_pause(1);
  }

  // The program has ended: the screen as DOS leaves it, the last lines
  // under the prompt, and beside it the notice.
  function ended(code) {
    takePicture();
    running = false;
    page.exitCode = code;
    page.state = 'ended';
    answers.replaceChildren();
    say(code === 0 ? 'The end. Thanks for watching!' : `The demo stopped with an error (exit code ${code}).`, true);
    savePanel.hidden = false;
  }

  // The key script of the run just ended, as a file to keep: no video can be
  // made here, but kypsnow-record makes one from it, frame for frame.
  function downloadKeyScript() {
    keysButton.blur(); // Space and Enter are the demo's, not the button's
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([page.keyScript()], { type: 'text/plain' }));
    link.download = 'kypsnow.keys';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  function failed(error) {
    running = false;
    page.state = 'failed';
    answers.replaceChildren();
    say(`The demo stopped: ${error}`, false);
    console.error(error);
  }

  function ready() {
    page.state = 'ready';
    page.readyAt = performance.now();
    notice.hidden = true;
  }

  // ---- Loading ----

  function base64Bytes(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The single file's embedded files: gzip-compressed, then base64.
  async function unpack(text) {
    const stream = new Blob([base64Bytes(text)]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  function load() {
    const embedded = window.kypsnowEmbedded;
    if (typeof createKypsnow !== 'function') return Promise.reject(new Error('kypsnow.js is missing'));
    if (embedded) {
      if (typeof DecompressionStream !== 'function') {
        return Promise.reject(new Error('this browser cannot unpack the single file (no DecompressionStream)'));
      }
      const data = embedded.data ? unpack(embedded.data) : null;
      return Promise.all([unpack(embedded.wasm), data]).then(([wasm, bytes]) =>
        Promise.all([createKypsnow({ wasmBinary: wasm }), bytes]),
      );
    }
    const fetchDataFile = fetch('kypsnow.dat')
      .then((response) => (response.ok ? response.arrayBuffer() : null))
      .then((bytes) => (bytes ? new Uint8Array(bytes) : null))
      .catch(() => null);
    return Promise.all([createKypsnow(), fetchDataFile]);
  }

  window.addEventListener('keydown', onKeyDown);
  pictureBox.addEventListener('click', onPictureTap);
  stage.addEventListener('click', (event) => {
    if (event.target === stage && page.state === 'ready') start();
  });
  againButton.addEventListener('click', () => start());
  keysButton.addEventListener('click', downloadKeyScript);
  fullscreenButton.addEventListener('click', () => {
    fullscreenButton.blur(); // Space and Enter are the demo's, not the button's
    toggleFullscreen();
  });
  // Where the browser has no full screen for a page (an iPhone's), the
  // button would do nothing.
  fullscreenButton.hidden = !document.fullscreenEnabled;
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  document.addEventListener('visibilitychange', onVisibilityChange);
  page.paused = document.visibilityState === 'hidden';
  layout();

  load().then(
    ([instance, bytes]) => {
      program = instance;
      program.kypsnowSleeping = machineSleeps;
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

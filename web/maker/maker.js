// The card maker: a form in the page that makes a card as kypsnow-card
// does, with kypsnow-card's own builder compiled for the browser
// (kypsnow-maker.wasm, loaded only when the form is opened). What is typed
// is written as a card folder (card.txt, lines.txt, picture.png, tune.mod)
// into the builder's own file system, checked there at each change, shown
// as the demo will show it, and built into the card's one-file page, the
// same bytes as kypsnow-card build writes for the same folder. Nothing
// leaves the browser; what was typed is kept in its local storage.
'use strict';

(() => {
  const drawing = window.kypsnowMakerDrawing;
  const kStorageKey = 'kypsnow-card-maker';
  const kMostLineCharacters = 21;
  const kMostMakers = 10;
  const kCheckDelayMs = 150;
  const kPictureName = 'picture.png';
  const kTuneName = 'tune.mod';
  const kFolder = 'card';

  // ---- The builder ----

  // The page's own readers of the single file's embedded files (page.js
  // comes first).
  const { base64Bytes, unpack } = window.kypsnowPage;

  async function fetchBytes(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // The builder, the demo's own data file and the page a card's page is
  // made from: in the single file all three come embedded; the served page
  // fetches them from beside it.
  async function loadBuilder() {
    const embedded = window.kypsnowMakerEmbedded;
    const page = window.kypsnowEmbedded;
    let builder;
    let ourDataFile;
    let template;
    if (embedded) {
      const glue = new TextDecoder().decode(await unpack(embedded.glue));
      const create = new Function(`${glue}\nreturn createKypsnowMaker;`)();
      builder = await create({ wasmBinary: await unpack(embedded.wasm) });
      ourDataFile = await unpack(page.data);
      template = new TextDecoder()
        .decode(await unpack(embedded.template))
        .replace('"@KYPSNOW-WASM@"', () => `"${page.wasm}"`)
        .replace('"@KYPSNOW-DATA@"', () => `"${page.data}"`);
    } else {
      await new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'maker/kypsnow-maker.js';
        script.onload = resolve;
        script.onerror = () => reject(new Error('maker/kypsnow-maker.js is missing'));
        document.head.append(script);
      });
      builder = await createKypsnowMaker({ locateFile: (name) => `maker/${name}` });
      [ourDataFile, template] = await Promise.all([
        fetchBytes('kypsnow.dat'),
        fetchBytes('kypsnow.html').then((bytes) => new TextDecoder().decode(bytes)),
      ]);
    }
    const problem = builder.takeOurDataFile(ourDataFile);
    if (problem) throw new Error(problem);
    builder.FS.mkdir(kFolder);
    return { builder, template, font: builder.font() };
  }

  // ---- What the form holds ----

  function emptyCard() {
    return {
      lines: 'Merry Christmas!\nLove from @Snowflake@\n',
      letters: 'JOY',
      makers: [{ handle: 'Snowflake', did: 'lines and love' }],
      title: '',
      picture: null, // base64 of picture.png, or null: ours
      pictureLabel: '',
      tune: null, // base64 of tune.mod, or null: ours
      tuneLabel: '',
    };
  }

  function loadSaved() {
    try {
      const saved = JSON.parse(localStorage.getItem(kStorageKey));
      if (saved && typeof saved.lines === 'string') return { ...emptyCard(), ...saved };
    } catch (error) {
      // Nothing kept, or storage refused: start afresh.
    }
    return emptyCard();
  }

  function save(card) {
    try {
      localStorage.setItem(kStorageKey, JSON.stringify(card));
    } catch (error) {
      console.warn(`kypsnow: the card could not be kept in this browser (${error})`);
    }
  }

  function bytesBase64(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  }

  // card.txt as the form writes it, and which field each of its lines is.
  function settingsText(card) {
    const lines = ['# A card made with the card maker of the kypsnow page.'];
    const fields = ['comment'];
    const add = (text, field) => {
      lines.push(text);
      fields.push(field);
    };
    add(`letters = ${card.letters}`, 'letters');
    card.makers.forEach((maker, index) => {
      if (maker.handle.trim() || maker.did.trim()) add(`maker = ${maker.handle}: ${maker.did}`, `maker-${index}`);
    });
    if (card.picture) add(`picture = ${kPictureName}`, 'picture');
    if (card.tune) add(`tune = ${kTuneName}`, 'tune');
    if (card.title.trim()) add(`title = ${card.title}`, 'title');
    return { text: `${lines.join('\n')}\n`, fields };
  }

  function linesText(card) {
    return card.lines.endsWith('\n') || card.lines === '' ? card.lines : `${card.lines}\n`;
  }

  // The card folder in the builder's file system, as the form holds it.
  function writeFolder(builder, card) {
    const { FS } = builder;
    for (const name of FS.readdir(kFolder)) if (name !== '.' && name !== '..') FS.unlink(`${kFolder}/${name}`);
    const settings = settingsText(card);
    FS.writeFile(`${kFolder}/card.txt`, settings.text);
    FS.writeFile(`${kFolder}/lines.txt`, linesText(card));
    if (card.picture) FS.writeFile(`${kFolder}/${kPictureName}`, base64Bytes(card.picture));
    if (card.tune) FS.writeFile(`${kFolder}/${kTuneName}`, base64Bytes(card.tune));
    return settings.fields;
  }

  // The form's fields back from a card folder (an opened zip): card.txt's
  // keys, lines.txt as it is, and the picture and tune card.txt names.
  function cardOfFolder(builder) {
    const { FS } = builder;
    const read = (name) => (FS.analyzePath(`${kFolder}/${name}`).exists ? FS.readFile(`${kFolder}/${name}`) : null);
    const settings = read('card.txt');
    const lines = read('lines.txt');
    if (!settings || !lines) throw new Error('this zip holds no card.txt and lines.txt: it is not a card folder');
    const card = { ...emptyCard(), lines: new TextDecoder().decode(lines), makers: [] };
    for (const line of new TextDecoder().decode(settings).split('\n')) {
      const match = /^\s*([a-z]+)\s*=\s*(.*?)\s*$/.exec(line);
      if (!match) continue;
      const [, key, value] = match;
      if (key === 'letters') card.letters = value;
      if (key === 'title') card.title = value;
      if (key === 'maker') {
        const colon = value.indexOf(':');
        card.makers.push(
          colon < 0
            ? { handle: value, did: '' }
            : { handle: value.slice(0, colon).trim(), did: value.slice(colon + 1).trim() },
        );
      }
      if (key === 'picture' || key === 'tune') {
        const bytes = read(value);
        if (bytes) {
          card[key] = bytesBase64(bytes);
          card[`${key}Label`] = value;
        }
      }
    }
    if (card.makers.length === 0) card.makers.push({ handle: '', did: '' });
    return card;
  }

  // ---- The form ----

  const element = (tag, { dataset = {}, ...properties } = {}, children = []) => {
    const made = Object.assign(document.createElement(tag), properties);
    Object.assign(made.dataset, dataset);
    made.append(...children);
    return made;
  };

  // A labelled control with its help and, below it, its problem, which a
  // screen reader reads with the control.
  const field = (id, label, control, help) => {
    control.setAttribute('aria-describedby', `${id}-problem`);
    return element('div', { className: 'maker-field', id: `${id}-field` }, [
      element('label', { htmlFor: id, textContent: label }),
      ...(help ? [element('p', { className: 'maker-help', textContent: help })] : []),
      control,
      element('p', { className: 'maker-problem', id: `${id}-problem`, ariaLive: 'polite' }),
    ]);
  };

  function withChild(parent, child) {
    parent.append(child);
    return parent;
  }

  function buildForm() {
    const lines = element('textarea', {
      id: 'maker-lines',
      rows: 6,
      spellcheck: false,
      autocapitalize: 'characters',
    });
    const letters = element('input', {
      id: 'maker-letters',
      type: 'text',
      maxLength: 3,
      autocapitalize: 'characters',
      autocomplete: 'off',
      spellcheck: false,
    });
    const title = element('input', { id: 'maker-title', type: 'text', maxLength: 100, autocomplete: 'off' });
    const picture = element('input', { id: 'maker-picture', type: 'file', accept: 'image/*' });
    const tune = element('input', { id: 'maker-tune', type: 'file', accept: '.mod,audio/x-mod,audio/mod' });
    const zip = element('input', { id: 'maker-zip-file', type: 'file', accept: '.zip,application/zip', hidden: true });
    const button = (id, text) => element('button', { id, type: 'button', textContent: text });

    const panel = element('section', { id: 'maker', hidden: true, ariaLabel: 'Make your own card' }, [
      element('div', { className: 'maker-top' }, [
        element('h1', { textContent: 'Make your own card' }),
        button('maker-close', 'Back to the demo'),
      ]),
      element('p', {
        className: 'maker-help',
        textContent:
          'Write your lines, choose three letters for the turning logo, say who made the card, and send it as one file. ' +
          'Everything stays in this browser.',
      }),
      field(
        'maker-lines',
        'Lines',
        lines,
        'One line per line, up to 21 characters each, shown in turn. @Name@ shows a maker’s name between two stars.',
      ),
      element('div', { id: 'maker-line-views', className: 'maker-line-views' }),
      withChild(
        field('maker-letters', 'Letters', letters, 'Three letters or digits for the turning logo.'),
        element('canvas', { id: 'maker-logo', width: 240, height: 120, ariaLabel: 'The turning logo' }),
      ),
      element('div', { className: 'maker-field', id: 'maker-makers-field' }, [
        element('span', { className: 'maker-label', textContent: 'Makers' }),
        element('p', {
          className: 'maker-help',
          textContent: 'Who made the card and what each did, for the credits at the end.',
        }),
        element('div', { id: 'maker-makers' }),
        button('maker-add-maker', 'Add a maker'),
        element('p', { className: 'maker-problem', id: 'maker-makers-problem', ariaLive: 'polite' }),
      ]),
      field('maker-title', 'Page title (optional)', title, 'Without one, the card’s first line.'),
      field('maker-picture', 'Picture (optional)', picture, 'Shown at the end. Without one: ours.'),
      element('div', { className: 'maker-file-row' }, [
        element('canvas', { id: 'maker-picture-view', width: 320, height: 200, hidden: true }),
        element('span', { id: 'maker-picture-name' }),
        button('maker-picture-ours', 'Use ours'),
      ]),
      field('maker-tune', 'Tune (optional)', tune, 'A four-channel MOD of at most 54,834 bytes. Without one: ours.'),
      element('div', { className: 'maker-file-row' }, [
        element('span', { id: 'maker-tune-name' }),
        button('maker-tune-ours', 'Use ours'),
      ]),
      element('p', { className: 'maker-problem', id: 'maker-card-problem', ariaLive: 'polite' }),
      element('div', { className: 'maker-actions' }, [
        button('maker-preview', 'Preview'),
        button('maker-download-page', 'Download page'),
        button('maker-download-video', 'Make a video'),
        button('maker-share', 'Share'),
        button('maker-download-zip', 'Download card folder'),
        button('maker-open-zip', 'Open card folder'),
        button('maker-start-again', 'Start again'),
        zip,
      ]),
      element('p', { id: 'maker-status', role: 'status' }),
      element('div', { id: 'maker-video-box', hidden: true }, [
        element('progress', { id: 'maker-video-progress', max: 1, value: 0 }),
        button('maker-video-cancel', 'Cancel'),
        button('maker-video-share', 'Share video'),
      ]),
      element('div', { id: 'maker-preview-box', hidden: true }, [button('maker-preview-close', 'Back to the form')]),
    ]);
    // Typing in the form is not the demo's: its keys stop here.
    panel.addEventListener('keydown', (event) => event.stopPropagation());
    document.body.append(panel);
    return panel;
  }

  // ---- The maker at work ----

  class Maker {
    constructor(loaded, panel) {
      Object.assign(this, loaded);
      this.panel = panel;
      this.card = loadSaved();
      this.logoView = new drawing.LogoView(panel.querySelector('#maker-logo'), this.font.palette);
      this.report = null;
      this.timer = 0;
      this.shownLetters = null;
      this.built = null; // {page, data, title, letters} of the card as checked last
      this.bind();
      this.fill();
      this.check();
    }

    $(selector) {
      return this.panel.querySelector(selector);
    }

    bind() {
      this.$('#maker-lines').addEventListener('input', (event) => this.change({ lines: event.target.value }));
      this.$('#maker-letters').addEventListener('input', (event) => this.change({ letters: event.target.value }));
      this.$('#maker-letters').addEventListener('focus', () => this.logoView.turn());
      this.$('#maker-title').addEventListener('input', (event) => this.change({ title: event.target.value }));
      this.$('#maker-add-maker').addEventListener('click', () => {
        if (this.card.makers.length >= kMostMakers) return;
        this.card.makers.push({ handle: '', did: '' });
        this.fillMakers();
        this.change({});
        this.$('#maker-makers .maker-row:last-child input').focus();
      });
      this.$('#maker-picture').addEventListener('change', (event) => this.takePicture(event.target.files[0]));
      this.$('#maker-tune').addEventListener('change', (event) => this.takeTune(event.target.files[0]));
      this.$('#maker-picture-ours').addEventListener('click', () => this.change({ picture: null, pictureLabel: '' }, true));
      this.$('#maker-tune-ours').addEventListener('click', () => this.change({ tune: null, tuneLabel: '' }, true));
      this.$('#maker-preview').addEventListener('click', () => this.preview());
      this.$('#maker-preview-close').addEventListener('click', () => this.closePreview());
      this.$('#maker-download-page').addEventListener('click', () => this.downloadPage());
      this.$('#maker-download-video').addEventListener('click', () => this.makeVideo());
      this.$('#maker-video-cancel').addEventListener('click', () => this.making && this.making.stop());
      this.$('#maker-video-share').addEventListener('click', () => this.shareFile(this.videoFile));
      this.$('#maker-share').addEventListener('click', () => this.share());
      this.$('#maker-download-zip').addEventListener('click', () => this.downloadZip());
      this.$('#maker-open-zip').addEventListener('click', () => this.$('#maker-zip-file').click());
      this.$('#maker-zip-file').addEventListener('change', (event) => this.openZip(event.target.files[0]));
      this.$('#maker-start-again').addEventListener('click', () => {
        if (!window.confirm('Clear the form and forget this card?')) return;
        localStorage.removeItem(kStorageKey);
        this.card = emptyCard();
        this.fill();
        this.check();
      });
      this.$('#maker-share').hidden = !(navigator.canShare && navigator.share);
    }

    // The form's fields from this.card.
    fill() {
      this.$('#maker-lines').value = this.card.lines;
      this.$('#maker-letters').value = this.card.letters;
      this.$('#maker-title').value = this.card.title;
      this.fillMakers();
      this.fillFiles();
    }

    fillMakers() {
      const box = this.$('#maker-makers');
      box.replaceChildren(
        ...this.card.makers.map((maker, index) => {
          const handle = element('input', {
            type: 'text',
            value: maker.handle,
            id: `maker-handle-${index}`,
            placeholder: 'Name',
            ariaLabel: `Maker ${index + 1}: name`,
            autocomplete: 'off',
            spellcheck: false,
          });
          const did = element('input', {
            type: 'text',
            value: maker.did,
            id: `maker-did-${index}`,
            placeholder: 'What they did',
            ariaLabel: `Maker ${index + 1}: what they did`,
            autocomplete: 'off',
          });
          handle.addEventListener('input', () => this.changeMaker(index, { handle: handle.value }));
          did.addEventListener('input', () => this.changeMaker(index, { did: did.value }));
          const remove = element('button', { type: 'button', textContent: 'Remove', ariaLabel: `Remove maker ${index + 1}` });
          remove.addEventListener('click', () => {
            this.card.makers.splice(index, 1);
            if (this.card.makers.length === 0) this.card.makers.push({ handle: '', did: '' });
            this.fillMakers();
            this.change({});
          });
          return element('div', { className: 'maker-row' }, [
            handle,
            did,
            remove,
            element('p', { className: 'maker-problem', id: `maker-maker-${index}-problem`, ariaLive: 'polite' }),
          ]);
        }),
      );
      this.$('#maker-add-maker').disabled = this.card.makers.length >= kMostMakers;
    }

    fillFiles() {
      this.$('#maker-picture-name').textContent = this.card.picture ? this.card.pictureLabel : 'Ours';
      this.$('#maker-picture-ours').hidden = !this.card.picture;
      this.$('#maker-tune-name').textContent = this.card.tune ? this.card.tuneLabel : 'Ours';
      this.$('#maker-tune-ours').hidden = !this.card.tune;
      this.$('#maker-picture').value = '';
      this.$('#maker-tune').value = '';
      this.drawPicture();
    }

    change(changes, refill = false) {
      Object.assign(this.card, changes);
      save(this.card);
      if (refill) this.fillFiles();
      this.built = null;
      // A video made before is of the card as it was: no longer offered.
      if (!this.making && this.videoFile) {
        this.videoFile = null;
        this.showVideoBox(false, false);
      }
      this.setDownloads(false);
      clearTimeout(this.timer);
      this.timer = setTimeout(() => this.check(), kCheckDelayMs);
    }

    changeMaker(index, changes) {
      Object.assign(this.card.makers[index], changes);
      this.change({});
    }

    async takePicture(file) {
      if (!file) return;
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (this.builder.pictureTakenAsItIs(bytes)) {
        this.change({ picture: bytesBase64(bytes), pictureLabel: file.name }, true);
        return;
      }
      this.say(`Fitting ${file.name} and reducing its colours…`);
      let picture;
      try {
        picture = await window.kypsnowMakerPhoto.closingPicture(file, this.builder, unpack);
      } catch (error) {
        this.say('');
        this.$('#maker-picture-problem').textContent =
          `${file.name}: cannot read this picture (${error.message}); the picture must be a PNG or a JPEG`;
        return;
      }
      this.say(`${file.name}: fitted to the 4:3 screen, centred on black, in at most 239 colours.`);
      this.change({ picture: bytesBase64(picture), pictureLabel: file.name }, true);
    }

    async takeTune(file) {
      if (!file) return;
      const bytes = new Uint8Array(await file.arrayBuffer());
      this.change({ tune: bytesBase64(bytes), tuneLabel: file.name }, true);
    }

    // The closing picture as the builder takes it, when the card has one.
    drawPicture() {
      const canvas = this.$('#maker-picture-view');
      canvas.hidden = !this.card.picture;
      if (!this.card.picture) return;
      const image = new Image();
      image.onload = () => canvas.getContext('2d').drawImage(image, (320 - image.width) / 2, (200 - image.height) / 2);
      image.src = `data:image/png;base64,${this.card.picture}`;
    }

    // ---- Checks ----

    check() {
      const fields = writeFolder(this.builder, this.card);
      const report = this.builder.checkCard();
      this.report = report;
      this.showSettingsProblems(report, fields);
      this.showLines(report.lines);
      this.$('#maker-picture-problem').textContent = report.picture ? words(report.picture) : '';
      this.$('#maker-tune-problem').textContent = report.tune ? words(report.tune) : '';
      const shownElsewhere = this.panel.querySelectorAll('.maker-problem:not(:empty)').length > 0;
      this.$('#maker-card-problem').textContent = report.card && !shownElsewhere ? words(report.card) : '';
      this.showLetters();
      const good = this.panel.querySelectorAll('.maker-problem:not(:empty)').length === 0 && !report.card;
      this.setDownloads(good);
      this.panel.dataset.checked = String(Date.now());
      return good;
    }

    showSettingsProblems(report, fields) {
      for (const shown of this.panel.querySelectorAll(
        '#maker-letters-problem, #maker-title-problem, #maker-makers-problem, [id^="maker-maker-"]',
      ))
        shown.textContent = '';
      for (const { line, problem } of report.settings) {
        if (!problem) continue;
        const which = fields[line - 1] || '';
        const place = this.$(`#maker-${which}-problem`);
        if (place) place.textContent = words(problem);
      }
      // A whole-file fault of card.txt that no line has, such as no maker.
      if (report.card && /card\.txt:1:1: no maker/.test(report.card)) {
        this.$('#maker-makers-problem').textContent = words(report.card);
      }
    }

    showLines(lines) {
      const box = this.$('#maker-line-views');
      const problems = [];
      if (lines.problem) problems.push(words(lines.problem, 'Line'));
      const typed = this.card.lines.split('\n');
      box.replaceChildren(
        ...lines.lines.map(({ line, shown, problem }) => {
          const text = typed[line - 1].trim();
          const length = [...text].length;
          const canvas = element('canvas', { className: 'maker-line', ariaLabel: `Line ${line} as shown` });
          if (!problem) drawing.drawLine(canvas, this.font, shown);
          if (problem) problems.push(words(problem, 'Line'));
          return element('div', { className: `maker-line-view${problem ? ' maker-bad' : ''}`, dataset: { line } }, [
            problem ? element('span', { className: 'maker-line-text', textContent: text.toUpperCase() }) : canvas,
            element('span', {
              className: `maker-count${length > kMostLineCharacters ? ' maker-bad' : ''}`,
              textContent: `${length} / ${kMostLineCharacters}`,
            }),
          ]);
        }),
      );
      this.$('#maker-lines-problem').textContent = problems.join('\n');
    }

    showLetters() {
      const letters = this.card.letters.toUpperCase();
      if (letters === this.shownLetters) return;
      this.shownLetters = letters;
      this.logoView.show(/^[A-Z0-9]{3}$/.test(letters) ? this.builder.logo(letters) : null);
    }

    setDownloads(good) {
      for (const id of ['#maker-preview', '#maker-download-page', '#maker-download-video', '#maker-share', '#maker-download-zip']) {
        this.$(id).disabled = !good;
      }
      this.panel.dataset.ready = String(good);
    }

    // ---- The card ----

    // The card's page as kypsnow-card build writes it, or null (said why).
    build() {
      if (this.built) return this.built;
      if (!this.check()) return null;
      const card = this.builder.buildCard();
      if (card.problem) {
        this.say(words(card.problem));
        return null;
      }
      const page = this.builder.cardPage(this.template, card.data, card.title, card.poster);
      if (page.problem) {
        this.say(page.problem);
        return null;
      }
      this.built = { page: page.page, data: card.data, title: card.title, letters: this.card.letters.toUpperCase() };
      return this.built;
    }

    fileName(ending) {
      return `card-${(this.card.letters.toLowerCase() || 'card').replace(/[^a-z0-9]/g, '')}.${ending}`;
    }

    pageFile() {
      const built = this.build();
      if (!built) return null;
      return new File([built.page], this.fileName('html'), { type: 'text/html' });
    }

    downloadPage() {
      const started = performance.now();
      const file = this.pageFile();
      if (!file) return;
      download(file);
      const ms = performance.now() - started;
      this.panel.dataset.pageMs = ms.toFixed(1);
      this.say(`${file.name} is made (${Math.round(file.size / 1024)} KB): open it in any browser, or send it.`);
    }

    // Where the browser cannot encode a video, kypsnow-card makes one.
    explainVideo() {
      this.say(
        'This browser cannot make videos. A video of the card is made on a computer with kypsnow installed: ' +
          `download the card folder, then unzip ${this.fileName('zip')} and run kypsnow-card build card -o card.mp4`,
      );
    }

    // The card's video, made in the browser (video.js), offered as a
    // download, then to share where the browser can. `plan` is for tests.
    async makeVideo(plan) {
      const videos = window.kypsnowMakerVideo;
      if (!videos || !videos.canMake()) {
        this.explainVideo();
        return;
      }
      const built = this.build();
      if (!built || this.making) return;
      const cancel = {};
      this.making = cancel;
      this.showVideoBox(true, false);
      this.$('#maker-download-video').disabled = true;
      delete this.panel.dataset.videoMs;
      this.say('Making the video…');
      try {
        const made = await videos.make({
          data: built.data,
          unpack,
          fetchBytes,
          cancel,
          // kypsnow-card build -o card.mp4's own plan, from the builder.
          plan: plan || { keys: this.builder.videoPlanKeys(), frames: this.builder.videoPlanFrames() },
          progress: (done) => {
            this.$('#maker-video-progress').value = done;
            this.say(`Making the video: ${Math.round(done * 100)}%`);
          },
        });
        const file = new File([made.video], this.fileName('mp4'), { type: 'video/mp4' });
        this.videoFile = file;
        this.panel.dataset.videoMs = made.ms.toFixed(0);
        this.panel.dataset.videoCodecs = made.codecs.join(',');
        download(file);
        this.say(`${file.name} is made (${(file.size / 1e6).toFixed(1)} MB, ${made.codecs.join(' and ')}).`);
        this.showVideoBox(false, Boolean(navigator.canShare && navigator.canShare({ files: [file] })));
      } catch (error) {
        this.showVideoBox(false, false);
        this.say(error.name === 'AbortError' ? 'The video is cancelled.' : `Could not make the video: ${error.message}`);
      } finally {
        this.making = null;
        this.$('#maker-download-video').disabled = false;
      }
    }

    // The progress bar and Cancel while a video is made; after it, its
    // Share button where the browser can hand the file on.
    showVideoBox(making, sharing) {
      this.$('#maker-video-progress').value = 0;
      this.$('#maker-video-progress').hidden = !making;
      this.$('#maker-video-cancel').hidden = !making;
      this.$('#maker-video-share').hidden = !sharing;
      this.$('#maker-video-box').hidden = !making && !sharing;
    }

    share() {
      return this.shareFile(this.pageFile());
    }

    async shareFile(file) {
      if (!file) return;
      if (!navigator.canShare || !navigator.canShare({ files: [file] })) {
        this.say('This browser cannot hand a file to other apps: download it and send it.');
        return;
      }
      try {
        await navigator.share({ files: [file], title: this.built.title });
      } catch (error) {
        if (error.name !== 'AbortError') this.say(`Could not share: ${error.message}`);
      }
    }

    downloadZip() {
      if (!this.check()) return;
      const result = this.builder.zipCard();
      if (result.problem) {
        this.say(result.problem);
        return;
      }
      download(new File([result.zip], this.fileName('zip'), { type: 'application/zip' }));
      this.say(`${this.fileName('zip')}: the card's folder, for kypsnow-card or for this form later.`);
    }

    async openZip(file) {
      if (!file) return;
      this.$('#maker-zip-file').value = '';
      const problem = this.builder.openZip(new Uint8Array(await file.arrayBuffer()));
      try {
        if (problem) throw new Error(problem);
        this.card = cardOfFolder(this.builder);
      } catch (error) {
        this.say(`${file.name}: ${error.message}`);
        return;
      }
      save(this.card);
      this.fill();
      this.built = null;
      this.check();
      this.say(`${file.name} is open.`);
    }

    // The card's page itself, in a frame over the form: what the viewer
    // gets, from the poster and the questions on.
    preview() {
      const built = this.build();
      if (!built) return;
      const box = this.$('#maker-preview-box');
      this.closePreview();
      const frame = element('iframe', {
        id: 'maker-preview-frame',
        title: 'The card as its viewer will see it',
        allow: 'autoplay; fullscreen',
        allowFullscreen: true,
      });
      frame.src = URL.createObjectURL(new Blob([built.page], { type: 'text/html' }));
      frame.addEventListener('load', () => {
        frame.dataset.loaded = 'true';
        frame.focus();
      });
      box.prepend(frame);
      box.hidden = false;
      document.documentElement.classList.add('maker-previewing');
    }

    closePreview() {
      const box = this.$('#maker-preview-box');
      const frame = box.querySelector('iframe');
      if (frame) {
        URL.revokeObjectURL(frame.src);
        frame.remove();
      }
      box.hidden = true;
      document.documentElement.classList.remove('maker-previewing');
    }

    say(text) {
      this.$('#maker-status').textContent = text;
    }
  }

  // A builder's message as a person reads it beside its field: the place
  // ("card/lines.txt:3:22: ") as "Line 3, character 22: ", the rest as the
  // command line says it.
  function words(message, what = '') {
    const place = /^card\/(card|lines)\.txt:(\d+):(\d+): /.exec(message);
    if (!place) return message.replace(/^card\//, '');
    const rest = message.slice(place[0].length);
    if (what === 'Line') return `Line ${place[2]}, character ${place[3]}: ${rest}`;
    return rest;
  }

  function download(file) {
    const link = element('a', { href: URL.createObjectURL(file), download: file.name });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // ---- Opening and closing ----

  let maker = null;
  let loading = null;
  let panel = null;

  function open() {
    if (!panel) panel = buildForm();
    panel.hidden = false;
    document.documentElement.classList.add('maker-open');
    // The demo behind the form holds still, and so does its sound.
    if (window.kypsnowPage) window.kypsnowPage.hold(true);
    panel.querySelector('#maker-close').onclick = close;
    if (!loading) {
      panel.querySelector('#maker-status').textContent = 'Loading the card maker…';
      loading = loadBuilder().then(
        (loaded) => {
          maker = new Maker(loaded, panel);
          panel.querySelector('#maker-status').textContent = '';
          window.kypsnowMaker = maker;
        },
        (error) => {
          panel.querySelector('#maker-status').textContent = `The card maker could not be loaded: ${error.message}`;
          console.error(error);
        },
      );
    }
    panel.querySelector('#maker-lines').focus();
    return loading;
  }

  function close() {
    if (maker) maker.closePreview();
    panel.hidden = true;
    document.documentElement.classList.remove('maker-open');
    if (window.kypsnowPage) window.kypsnowPage.hold(false);
    if (location.hash === '#make') history.replaceState(null, '', location.pathname + location.search);
  }

  // The button that opens the form, among the page's own tools.
  const tools = document.getElementById('tools');
  if (tools) {
    const button = element('button', { id: 'make-card', type: 'button', textContent: 'Make your own card' });
    button.addEventListener('click', () => {
      button.blur(); // Space and Enter are the demo's
      open();
    });
    tools.append(button);
  }
  window.kypsnowOpenMaker = open;
  // A link to the page's #make opens the form.
  window.addEventListener('hashchange', () => {
    if (location.hash === '#make') open();
  });
  if (location.hash === '#make') open();
})();

// SPDX-License-Identifier: GPL-2.0-or-later
// <kelvra-player program="bbsintro">: one program of ours on any page, from one module script.
// Each player has its worker (the machine, drawing on the player's canvas), its start gate, its
// keys, touch input and files; the machine's code is fetched and compiled once for all of them,
// and they share one AudioContext. Everything lives in this module and the elements' shadow
// roots: nothing is added to the page's globals.
const here = new URL('.', import.meta.url);
const kPrograms = ['appterm', 'groupintro', 'bbsintro'];
// Programs that read typed text: on a touch device a tap brings up the device's keyboard.
const kTyping = new Set(['appterm']);
// Programs that scroll their 80x60 screen.
const kScrolling = new Set(['bbsintro']);
// How long a device asked to run may take to start (Firefox takes over a second here).
const kStartingMs = 2500;
const kNoCanvas = 'This browser cannot draw on a canvas from a worker (OffscreenCanvas): the picture stays blank.';

// ---- what all players of the page share

let machineCode = null;
// The machine's code, fetched and compiled once, while the first worker's script loads.
function compiledCode() {
  if (!machineCode) {
    const url = new URL('kelvra.wasm', here);
    machineCode = WebAssembly.compileStreaming(fetch(url)).catch(() =>
      // A server that does not say application/wasm: compiled from the bytes instead.
      fetch(url).then((r) => r.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
  }
  return machineCode;
}

// A worker's script must come from the page's own origin; from another one it is loaded by a
// small script of the page's (a classic worker may import scripts from anywhere).
function startWorker(program) {
  const url = new URL('kelvra.js', here);
  if (url.origin === location.origin) return new Worker(url, {name: program});
  const loader = URL.createObjectURL(new Blob(['importScripts(' + JSON.stringify(url.href) + ');'],
                                              {type: 'text/javascript'}));
  const worker = new Worker(loader, {name: program});
  setTimeout(() => URL.revokeObjectURL(loader), 10000);
  return worker;
}

// One AudioContext for every player: it runs while any of them sounds, since a running context
// costs a tenth of a core even when silent, and a suspended one next to nothing.
const sound = {
  context: null,
  ready: null,          // the worklet's module added
  resumedAt: 0,         // when the device was last asked to run
  players: new Set(),   // those playing through it
  sounding: new Set(),  // those not silent
  open() {
    if (!this.ready) {
      this.ready = (async () => {
        const ctx = new AudioContext({sampleRate: 44100, latencyHint: 'interactive'});
        this.context = ctx;
        this.resumedAt = performance.now();
        // The device may open only after a first silence was told: it is let go then.
        ctx.addEventListener('statechange', () => this.settle());
        await ctx.audioWorklet.addModule(new URL('kelvra-audio.js', here));
        return ctx;
      })();
    }
    return this.ready;
  },
  set(player, on) {
    if (on) this.sounding.add(player);
    else this.sounding.delete(player);
    this.settle();
  },
  settle() {
    const ctx = this.context;
    if (!ctx) return;
    const count = (what) => this.players.forEach((p) => { p.state.audio[what] += 1; });
    if (this.sounding.size > 0 && ctx.state === 'suspended') {
      ctx.resume();
      this.resumedAt = performance.now();
      count('resumes');
      this.players.forEach((p) => p.followAudio());
      // A device that has not started by then will not: the workers stop rendering for it.
      setTimeout(() => this.players.forEach((p) => p.followAudio()), kStartingMs + 10);
    } else if (this.sounding.size === 0 && ctx.state === 'running') {
      ctx.suspend();
      count('suspends');
    }
  },
};

// The player the keyboard types into: the one last clicked, tapped or focused, else the first.
const players = [];
let typedInto = null;
function keyTarget() {
  return typedInto && typedInto.isConnected ? typedInto : players.find((p) => p.isConnected) || null;
}

// The player a key event is for: the one it happened in, else the one the keyboard types into;
// none for a key typed into a field or an editable element of the page's own.
function playerOf(e) {
  const path = e.composedPath();
  const inside = path.find((n) => n instanceof KelvraPlayer);
  if (inside) return inside;
  const t = path[0];
  if (t instanceof Element && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName))) return null;
  return keyTarget();
}

function listenOnce() {
  if (listenOnce.done) return;
  listenOnce.done = true;
  window.addEventListener('keydown', (e) => {
    const p = playerOf(e);
    if (p) p.keyDown(e);
  });
  window.addEventListener('keyup', (e) => {
    const p = playerOf(e);
    if (p) p.keyUp(e);
  });
  window.addEventListener('blur', () => players.forEach((p) => p.loseKeys()));
  document.addEventListener('visibilitychange', () => players.forEach((p) => p.showing()));
}

const kStyle = `
:host { display: flex; flex-direction: column; background: #000; color: #aaa; font: 15px/1.4 monospace;
        touch-action: manipulation; -webkit-tap-highlight-color: transparent; contain: layout paint; }
:host(:fullscreen) { width: 100vw; height: 100vh; }
.stage { flex: 1 1 auto; aspect-ratio: 4 / 3; min-height: 0; min-width: 0; display: flex;
         align-items: flex-start; justify-content: center; overflow: hidden; cursor: pointer; outline: none;
         user-select: none; -webkit-user-select: none; }
canvas { display: block; flex: none; image-rendering: pixelated; image-rendering: crisp-edges; background: #000; }
/* The keys a phone's keyboard lacks, under the picture; the text input that brings the
   device's keyboard up sits beside them, unseen, and is never on the picture. */
.keys { flex: none; display: flex; justify-content: center; gap: 6px; position: relative; }
.keys button { display: none; min-width: 44px; min-height: 36px; margin-top: 6px; }
:host([data-touch]) .keys.typing button { display: block; }
.type { position: absolute; left: 0; top: 0; width: 1px; height: 1px; opacity: 0; border: 0; padding: 0;
        margin: 0; font-size: 16px; caret-color: transparent; color: transparent; background: transparent; }
.line { flex: none; display: flex; flex-wrap: wrap; gap: 4px 12px; align-items: baseline; padding: 4px 0; }
.line:empty { display: none; }
button { font: inherit; background: #aaa; color: #00a; border: 0; padding: 2px 10px; cursor: pointer;
         touch-action: manipulation; }
.status:empty { display: none; }
.files { display: contents; }
a { color: #55f; }
:host(:fullscreen) .line { display: none; }
`;

const kTouchKeys = [
  {label: 'Esc', code: 'Escape', key: 'Escape'},
  {label: '\u2190', code: 'ArrowLeft', key: 'ArrowLeft'},
  {label: '\u2191', code: 'ArrowUp', key: 'ArrowUp'},
  {label: '\u2193', code: 'ArrowDown', key: 'ArrowDown'},
  {label: '\u2192', code: 'ArrowRight', key: 'ArrowRight'},
  {label: 'Ctrl-C', code: 'KeyC', key: 'c', mods: 2},
];

// The keys whose KeyboardEvent.code a phone's keyboard leaves empty, from their .key.
const kCodeOfKey = new Set(['Enter', 'Backspace', 'Tab', 'Escape', 'ArrowLeft', 'ArrowRight', 'ArrowUp',
  'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown', 'Delete', 'Insert']);

// Always in the text input, so that Backspace has something to delete on every phone keyboard.
const kSentinel = '  ';

function modifiers(e) {
  return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.getModifierState && e.getModifierState('AltGraph') ? 8 : 0) |
      (e.getModifierState && e.getModifierState('NumLock') ? 16 : 0);
}

class KelvraPlayer extends HTMLElement {
  // resolution="picture": the canvas holds the adapter's own pixels and the browser enlarges
  // them (lighter on a slow machine, not as sharp); by default it is drawn at its device pixels.
  static get observedAttributes() { return ['resolution']; }

  attributeChangedCallback() {
    if (this.worker) this.resized();
  }

  constructor() {
    super();
    const root = this.attachShadow({mode: 'open'});
    root.innerHTML = '<style>' + kStyle + '</style>' +
        '<div class="stage" part="stage" tabindex="0"><canvas class="screen" part="screen" width="720" height="400"></canvas></div>' +
        '<div class="keys" part="keys"><input class="type" type="text" aria-label="keyboard" autocomplete="off"' +
        ' autocapitalize="off" autocorrect="off" spellcheck="false" enterkeyhint="enter"></div>' +
        '<div class="line" part="controls"><button class="fullscreen" type="button">Full screen</button>' +
        '<span class="status" role="status"></span><span class="files"></span></div>';
    this.stage = root.querySelector('.stage');
    this.canvas = root.querySelector('canvas');
    this.bar = root.querySelector('.keys');
    this.input = root.querySelector('.type');
    this.statusLine = root.querySelector('.status');
    this.fileList = root.querySelector('.files');
    this.worker = null;
    this.shots = new Map();
    this.shotId = 0;
    this.inputShown = kSentinel;
  }

  connectedCallback() {
    if (this.worker) return;
    const program = this.getAttribute('program');
    if (!kPrograms.includes(program)) {
      this.statusLine.textContent = 'No such program: ' + program + ' (' + kPrograms.join(', ') + ')';
      return;
    }
    players.push(this);
    listenOnce();
    this.program = program;
    // What the player has done, for anyone who wants to look (the browser tests do).
    this.state = {
      program,
      loadedAt: performance.now(),
      firstPictureAt: null,  // when the first picture was put on the canvas
      compiledAt: null,      // when the machine's code was compiled
      started: false,
      waiting: false,        // the program waits for a key
      waitingSince: 0,
      keystrokes: 0,         // keystrokes the program has been given
      keyboard: {held: 0, lastPort: 0},
      exitStatus: null,
      frames: 0,
      lastFrame: null,
      posted: null,          // the newest picture the worker rendered: machine time, when, count
      draws: [],             // {at: the display refresh's time, t: machine ms} of recent draws
      files: {},             // name -> bytes (Uint8Array)
      canvasSize: null,      // the canvas's size in device pixels, as the page lays it out
      audio: {state: 'none', rms: 0, peak: 0, played: 0, reports: 0, suspends: 0, resumes: 0, runs: 0, posted: 0},
      settled: () => !this.drawPending && this.state.posted !== null && this.state.lastFrame !== null &&
          this.state.lastFrame.t === this.state.posted.t,
      shot: () => this.shot(),
    };
    this.drawPending = false;
    if (kTyping.has(program)) this.bar.classList.add('typing');
    this.bar.prepend(...kTouchKeys.map((k) => this.touchKey(k)));

    const worker = this.worker = startWorker(program);
    worker.onmessage = (e) => this.fromWorker(e.data);
    compiledCode().then((module) => {
      this.state.compiledAt = performance.now();
      worker.postMessage({type: 'wasm', module});
    }, (err) => {
      this.statusLine.textContent = 'The program could not be loaded: ' + err;
    });
    // The worker draws on the canvas itself, at the display's refresh: the page's thread has
    // nothing to do per picture.
    if (!this.canvas.transferControlToOffscreen) {
      this.statusLine.textContent = kNoCanvas;
    } else {
      const offscreen = this.canvas.transferControlToOffscreen();
      worker.postMessage({type: 'canvas', canvas: offscreen, origin: performance.timeOrigin}, [offscreen]);
    }

    this.resizes = new ResizeObserver(() => this.resized());
    this.resizes.observe(this.stage);
    this.watchPixelRatio();
    this.seen = true;
    if ('IntersectionObserver' in window) {
      this.sight = new IntersectionObserver((entries) => {
        this.seen = entries[entries.length - 1].isIntersecting;
        this.showing();
      });
      this.sight.observe(this);
    }
    this.wire();
  }

  disconnectedCallback() {
    // A player taken off the page ends its run: its worker and its sound go.
    if (!this.worker || this.isConnected) return;
    this.worker.terminate();
    this.resizes.disconnect();
    if (this.sight) this.sight.disconnect();
    sound.players.delete(this);
    sound.set(this, false);
    if (this.node) this.node.disconnect();
    players.splice(players.indexOf(this), 1);
  }

  // ---- layout: the largest 4:3 area of the stage on whole device pixels, which the worker
  // fills one for one: the browser scales nothing.

  resized() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.floor(this.stage.clientWidth * dpr);
    const h = Math.floor(this.stage.clientHeight * dpr);
    // For bbsintro a whole number of device pixels for each of the 60 rows of its 80x60 mode (and
    // so for each eighth of it): its scroll then moves the picture's pixels instead of drawing
    // them all anew.
    const [sw, sh] = kScrolling.has(this.program) ? [80, 60] : [4, 3];
    const scale = Math.max(1, Math.floor(Math.min(w / sw, h / sh)));
    const cw = scale * sw, ch = scale * sh;
    this.canvas.style.width = cw / dpr + 'px';
    this.canvas.style.height = ch / dpr + 'px';
    if (this.getAttribute('resolution') === 'picture') this.tellSize(0, 0);
    else this.tellSize(cw, ch);
  }

  // A page zoomed, or moved to a screen of other pixels, keeps its CSS size: laid out anew.
  watchPixelRatio() {
    const ratio = window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)');
    ratio.addEventListener('change', () => {
      if (!this.isConnected) return;
      this.resized();
      this.watchPixelRatio();
    }, {once: true});
  }

  tellSize(width, height) {
    const s = this.state.canvasSize;
    if (s && s.width === width && s.height === height) return;
    this.state.canvasSize = {width, height};
    this.worker.postMessage({type: 'size', width, height});
  }

  // ---- the worker's messages

  fromWorker(m) {
    const state = this.state;
    switch (m.type) {
      case 'pictures':
        state.frames = m.frames;
        state.posted = m.posted;
        state.lastFrame = m.lastFrame;
        state.firstPictureAt = m.firstPictureAt;
        state.audio.posted = m.samples;
        this.drawPending = m.drawPending;
        for (const d of m.draws) state.draws.push(d);
        if (state.draws.length > 600) state.draws.splice(0, state.draws.length - 600);
        break;
      case 'shot': this.takeShot(m); break;
      case 'no-canvas': this.statusLine.textContent = kNoCanvas; break;
      case 'sound': sound.set(this, true); break;
      case 'silence': sound.set(this, false); break;
      case 'waiting':
        if (m.waiting && !state.waiting) state.waitingSince = performance.now();
        state.waiting = m.waiting;
        state.keystrokes = m.keystrokes;
        break;
      case 'keyboard': state.keyboard = {held: m.held, lastPort: m.lastPort}; break;
      case 'file': this.offerFile(m.name, m.bytes); break;
      case 'exit':
        state.exitStatus = m.status;
        sound.set(this, false);
        this.statusLine.textContent = this.program + ' ended' + (m.status ? ' with status ' + m.status : '') +
            '. Reload the page to run it again.';
        this.setAttribute('data-ended', '');
        break;
    }
  }

  // The canvas as a PNG (a data: URL) and the machine time of its picture, from the worker,
  // which holds the canvas.
  shot() {
    return new Promise((resolve) => {
      this.shotId += 1;
      this.shots.set(this.shotId, resolve);
      this.worker.postMessage({type: 'shot', id: this.shotId});
    });
  }

  takeShot(m) {
    const resolve = this.shots.get(m.id);
    this.shots.delete(m.id);
    if (!m.png) {
      resolve({url: null, t: m.t});
      return;
    }
    const reader = new FileReader();
    reader.onload = () => resolve({url: reader.result, t: m.t});
    reader.readAsDataURL(m.png);
  }

  // ---- sound and the gate

  async startAudio() {
    const audio = this.state.audio;
    try {
      const ctx = await sound.open();
      const node = new AudioWorkletNode(ctx, 'kelvra-mixer', {numberOfInputs: 0, outputChannelCount: [1]});
      node.port.onmessage = (e) => {
        audio.rms = e.data.rms;
        audio.peak = Math.max(audio.peak, e.data.rms);
        audio.played += e.data.played;
        audio.reports += 1;
      };
      node.connect(ctx.destination);
      // The worker sends the samples to the worklet itself, not through this thread.
      const feed = new MessageChannel();
      node.port.postMessage({feed: feed.port1}, [feed.port1]);
      this.worker.postMessage({type: 'audio', port: feed.port2}, [feed.port2]);
      this.node = node;
      sound.players.add(this);
      sound.set(this, true);
      ctx.addEventListener('statechange', () => this.followAudio());
      this.followAudio();
    } catch (err) {
      audio.state = 'unavailable';
      console.warn('no sound:', err);
    }
  }

  // Whether the worker's sound goes anywhere: the device runs, or is starting. Without one no
  // sound is rendered at all (the music keeps its time).
  followAudio() {
    const ctx = sound.context, audio = this.state.audio;
    if (!ctx || !this.node) return;
    if (ctx.state === 'running' && audio.state !== 'running') audio.runs += 1;
    audio.state = ctx.state;
    const listening = ctx.state === 'running' ||
        (ctx.state === 'suspended' && performance.now() - sound.resumedAt < kStartingMs);
    if (listening === this.listening) return;
    this.listening = listening;
    this.worker.postMessage({type: 'audio-state', listening});
  }

  async passGate() {
    if (this.state.started) return;
    this.state.started = true;
    this.setAttribute('data-started', '');
    await this.startAudio();
    this.worker.postMessage({type: 'start'});
  }

  // ---- files

  offerFile(name, buffer) {
    const bytes = new Uint8Array(buffer);
    this.state.files[name] = bytes;
    const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    let link = [...this.fileList.querySelectorAll('a')].find((a) => a.download === name);
    if (!link) {
      const item = document.createElement('span');
      link = document.createElement('a');
      link.download = name;
      link.textContent = name;
      item.append('written: ', link, ' (' + bytes.length + ' bytes)');
      this.fileList.append(item);
    } else {
      URL.revokeObjectURL(link.href);
    }
    link.href = url;
    link.click();
  }

  // ---- full screen

  toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    this.requestFullscreen().then(() => {
      // Where the browser allows it, Esc and the system's shortcuts reach the program too.
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
    }).catch(() => {});
  }

  // ---- keys

  send(code, key, mods, down, stamp) {
    this.worker.postMessage({type: 'key', code, key, mods, down, t: stamp, origin: performance.timeOrigin});
  }

  // A key of the page's keyboard, wherever the page had the focus.
  keyDown(e) {
    if (e.altKey && e.key === 'Enter') {
      e.preventDefault();
      if (!e.repeat) this.toggleFullScreen();
      return;
    }
    // A phone's keyboard: the text input tells what it typed.
    if (e.isComposing || e.keyCode === 229 || e.key === 'Unidentified' || e.key === 'Process') return;
    if (!this.state.started) {
      e.preventDefault();
      if (!e.repeat) this.passGate();
      return;
    }
    if (this.state.exitStatus !== null) return;
    // The program has the keyboard: browser shortcuts stay out of its way where a page may.
    e.preventDefault();
    const code = e.code || (kCodeOfKey.has(e.key) ? e.key : '');
    if (code === 'Enter') this.clearInput();
    if (code) this.send(code, e.key, modifiers(e), true, e.timeStamp);
    else if ([...e.key].length === 1) this.text(e.key);
  }

  keyUp(e) {
    if (!this.state.started || this.state.exitStatus !== null) return;
    const code = e.code || (kCodeOfKey.has(e.key) ? e.key : '');
    if (!code) return;
    e.preventDefault();
    this.send(code, e.key, modifiers(e), false, e.timeStamp);
  }

  loseKeys() {
    if (this.worker) this.worker.postMessage({type: 'blur'});
  }

  // Whether anyone can see the player: a hidden page or a player scrolled out of view draws
  // nothing (the machine and its music keep their pace).
  showing() {
    const hidden = document.hidden || !this.seen;
    if (document.hidden) this.loseKeys();
    if (hidden === this.hidden) return;
    this.hidden = hidden;
    this.worker.postMessage({type: 'visibility', hidden});
  }

  // Text that no key made: a phone's keyboard, an input method, an inserted text.
  text(characters) {
    if (!this.state.started || this.state.exitStatus !== null || !characters) return;
    this.worker.postMessage({type: 'text', text: characters});
  }

  clearInput() {
    this.input.value = kSentinel;
    this.inputShown = kSentinel;
  }

  // What the text input holds now against what it held: each character gone is a Backspace,
  // each new one typed; a word the keyboard composes or corrects goes in as it changes.
  inputChanged(composing) {
    const now = this.input.value, before = this.inputShown;
    let same = 0;
    while (same < now.length && same < before.length && now[same] === before[same]) same += 1;
    for (let i = same; i < before.length; ++i) {
      this.send('Backspace', 'Backspace', 0, true, performance.now());
      this.send('Backspace', 'Backspace', 0, false, performance.now());
    }
    const typed = now.slice(same);
    this.inputShown = now;
    for (const part of typed.split(/(\n)/)) {
      if (part === '\n') {
        this.send('Enter', 'Enter', 0, true, performance.now());
        this.send('Enter', 'Enter', 0, false, performance.now());
      } else {
        this.text(part);
      }
    }
    if (composing) return;
    // Between words the input starts again from its sentinel (never inside a composition, which
    // the keyboard would lose).
    if (!now.startsWith(kSentinel) || now.length > 40 || typed.includes('\n')) this.clearInput();
  }

  touchKey(k) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = k.label;
    button.tabIndex = -1;
    let down = false;
    const up = () => {
      if (!down) return;
      down = false;
      this.send(k.code, k.key, k.mods || 0, false, performance.now());
    };
    button.addEventListener('pointerdown', (e) => {
      // The text input keeps the focus, and the device's keyboard stays up.
      e.preventDefault();
      if (!this.state.started || this.state.exitStatus !== null) return;
      down = true;
      this.send(k.code, k.key, k.mods || 0, true, performance.now());
    });
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
    button.addEventListener('pointerleave', up);
    return button;
  }

  wire() {
    this.addEventListener('pointerdown', (e) => {
      typedInto = this;
      if (e.pointerType !== 'mouse') this.setAttribute('data-touch', '');
    });
    this.shadowRoot.querySelector('.fullscreen').addEventListener('click', (e) => {
      e.stopPropagation();
      this.toggleFullScreen();
    });
    this.stage.addEventListener('focus', () => { typedInto = this; });
    this.stage.addEventListener('click', () => this.passGate());
    // A tap on the picture: a key for the intros, the device's keyboard for appterm. The tap
    // that opens the gate brings the keyboard up too (a phone shows it only for a focus given in
    // a gesture). The tap is taken whole here: no mouse events follow it (which would take the
    // focus to the stage) and no double tap zooms.
    this.stage.addEventListener('touchend', (e) => e.preventDefault());
    this.stage.addEventListener('pointerup', (e) => {
      if (e.pointerType === 'mouse' || this.state.exitStatus !== null) return;
      typedInto = this;
      const started = this.state.started;
      if (!started) this.passGate();
      if (kTyping.has(this.program)) {
        this.input.focus({preventScroll: true});
      } else if (started) {
        this.send('Space', ' ', 0, true, e.timeStamp);
        this.send('Space', ' ', 0, false, e.timeStamp);
      }
    });
    this.clearInput();
    const input = this.input;
    let composing = false;
    input.addEventListener('compositionstart', () => { composing = true; });
    input.addEventListener('compositionend', () => {
      composing = false;
      this.inputChanged(false);
    });
    input.addEventListener('input', (e) => this.inputChanged(composing || e.isComposing));
    // The input's own keys come through the window's listener; a selection must not move its
    // caret away from the end, where the comparison expects the changes.
    input.addEventListener('select', () => input.setSelectionRange(input.value.length, input.value.length));
    input.addEventListener('focus', () => {
      typedInto = this;
      this.setAttribute('data-touch', '');
      this.resized();
    });
  }
}

if (!customElements.get('kelvra-player')) customElements.define('kelvra-player', KelvraPlayer);

// SPDX-License-Identifier: GPL-2.0-or-later
// The page of one program: starts its worker with the machine's code and hands it the canvas
// and the sound's worklet, sends the keys, opens the start gate, offers the files the program
// writes, and toggles full screen.
(function () {
  'use strict';
  const program = document.body.dataset.program;
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const statusLine = document.getElementById('status');
  const fileList = document.getElementById('files');

  // What the page has done, for anyone who wants to look (the browser tests do).
  const state = window.kelvra = {
    program: program,
    loadedAt: performance.now(),
    firstPictureAt: null,  // when the first picture was put on the canvas
    compiledAt: null,      // when the machine's code was compiled
    started: false,
    waiting: false,     // the program waits for a key
    waitingSince: 0,
    keystrokes: 0,      // keystrokes the program has been given
    keyboard: {held: 0, lastPort: 0},
    exitStatus: null,
    frames: 0,
    lastFrame: null,
    posted: null,       // the newest picture the worker rendered: machine time, when, count
    draws: [],          // {at: the display refresh's time, t: machine ms} of recent draws
    files: {},          // name -> bytes (Uint8Array)
    audio: {state: 'none', rms: 0, peak: 0, played: 0, reports: 0, suspends: 0, resumes: 0},
  };

  // The machine's code is fetched and compiled here while the worker's script loads.
  const code = WebAssembly.compileStreaming(fetch('kelvra.wasm')).catch(() =>
    // A server that does not say application/wasm: compiled from the bytes instead.
    fetch('kelvra.wasm').then((r) => r.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
  const worker = new Worker('kelvra.js', {name: program});
  code.then((module) => {
    state.compiledAt = performance.now();
    worker.postMessage({type: 'wasm', module: module});
  }, (err) => {
    statusLine.textContent = 'The program could not be loaded: ' + err;
  });
  // The worker draws on the canvas itself, at the display's refresh: this thread has nothing to
  // do per picture.
  const noCanvas = 'This browser cannot draw on a canvas from a worker (OffscreenCanvas): the picture stays blank.';
  if (!canvas.transferControlToOffscreen) {
    statusLine.textContent = noCanvas;
  } else {
    const offscreen = canvas.transferControlToOffscreen();
    worker.postMessage({type: 'canvas', canvas: offscreen, origin: performance.timeOrigin}, [offscreen]);
  }

  function layout() {
    // The largest 4:3 area of the stage, whatever the picture's own size.
    const w = stage.clientWidth, h = stage.clientHeight;
    const scale = Math.min(w / 4, h / 3);
    canvas.style.width = Math.floor(scale * 4) + 'px';
    canvas.style.height = Math.floor(scale * 3) + 'px';
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  layout();

  // Whether the newest picture posted is the one on the canvas (as the worker last reported).
  let drawPending = false;
  state.settled = () => !drawPending && state.posted !== null && state.lastFrame !== null &&
      state.lastFrame.t === state.posted.t;

  // What the worker reports of its pictures, a few times a second.
  function takeReport(m) {
    state.frames = m.frames;
    state.posted = m.posted;
    state.lastFrame = m.lastFrame;
    state.firstPictureAt = m.firstPictureAt;
    drawPending = m.drawPending;
    for (const d of m.draws) state.draws.push(d);
    if (state.draws.length > 600) state.draws.splice(0, state.draws.length - 600);
  }

  // The canvas as a PNG (a data: URL) and the machine time of its picture; from the worker,
  // which holds the canvas.
  const shots = new Map();
  let shotId = 0;
  state.shot = () => new Promise((resolve) => {
    shotId += 1;
    shots.set(shotId, resolve);
    worker.postMessage({type: 'shot', id: shotId});
  });
  function takeShot(m) {
    const resolve = shots.get(m.id);
    shots.delete(m.id);
    const reader = new FileReader();
    if (!m.png) {
      resolve({url: null, t: m.t});
      return;
    }
    reader.onload = () => resolve({url: reader.result, t: m.t});
    reader.readAsDataURL(m.png);
  }

  // ---- sound
  let audio = null;     // {context, node}

  async function startAudio() {
    try {
      const ctx = new AudioContext({sampleRate: 44100, latencyHint: 'interactive'});
      await ctx.audioWorklet.addModule('kelvra-audio.js');
      const node = new AudioWorkletNode(ctx, 'kelvra-mixer', {numberOfInputs: 0, outputChannelCount: [1]});
      node.port.onmessage = (e) => {
        state.audio.rms = e.data.rms;
        state.audio.peak = Math.max(state.audio.peak, e.data.rms);
        state.audio.played += e.data.played;
        state.audio.reports += 1;
      };
      node.connect(ctx.destination);
      // The worker sends the samples to the worklet itself, not through this thread.
      const feed = new MessageChannel();
      node.port.postMessage({feed: feed.port1}, [feed.port1]);
      worker.postMessage({type: 'audio', port: feed.port2}, [feed.port2]);
      audio = {context: ctx, node: node};
      state.audio.state = ctx.state;
      ctx.onstatechange = () => { state.audio.state = ctx.state; };
    } catch (err) {
      state.audio.state = 'unavailable';
      console.warn('no sound:', err);
    }
  }

  function sound() {
    if (!audio || audio.context.state !== 'suspended') return;
    audio.context.resume();
    state.audio.resumes += 1;
  }

  function silence() {
    if (!audio || audio.context.state !== 'running') return;
    // A running context costs a tenth of a core even when silent; a suspended one next to nothing.
    audio.context.suspend();
    state.audio.suspends += 1;
  }

  // ---- the start gate
  async function passGate() {
    if (state.started) return;
    state.started = true;
    document.body.classList.add('running');
    await startAudio();
    worker.postMessage({type: 'start'});
  }

  // ---- files
  function offerFile(name, buffer) {
    const bytes = new Uint8Array(buffer);
    state.files[name] = bytes;
    const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    let link = document.querySelector('#files a[download="' + CSS.escape(name) + '"]');
    if (!link) {
      const item = document.createElement('li');
      link = document.createElement('a');
      link.download = name;
      link.textContent = name;
      item.appendChild(link);
      item.appendChild(document.createTextNode(' (' + bytes.length + ' bytes)'));
      fileList.appendChild(item);
    } else {
      URL.revokeObjectURL(link.href);
    }
    link.href = url;
    document.body.classList.add('has-files');
    link.click();
  }

  worker.onmessage = (e) => {
    const m = e.data;
    switch (m.type) {
      case 'pictures': takeReport(m); break;
      case 'shot': takeShot(m); break;
      case 'no-canvas': statusLine.textContent = noCanvas; break;
      case 'sound': sound(); break;
      case 'silence': silence(); break;
      case 'waiting':
        if (m.waiting && !state.waiting) state.waitingSince = performance.now();
        state.waiting = m.waiting;
        state.keystrokes = m.keystrokes;
        break;
      case 'keyboard': state.keyboard = {held: m.held, lastPort: m.lastPort}; break;
      case 'file': offerFile(m.name, m.bytes); break;
      case 'exit':
        state.exitStatus = m.status;
        statusLine.textContent = program + ' ended' + (m.status ? ' with status ' + m.status : '') +
            '. Reload the page to run it again.';
        document.body.classList.add('ended');
        break;
    }
  };

  // ---- full screen
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    stage.requestFullscreen().then(() => {
      // Where the browser allows it, Esc and the system's shortcuts reach the program too.
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
    }).catch(() => {});
  }
  document.getElementById('fullscreen').addEventListener('click', (e) => {
    e.stopPropagation();
    toggleFullScreen();
  });

  // ---- keys
  function modifiers(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
        (e.getModifierState && e.getModifierState('AltGraph') ? 8 : 0) |
        (e.getModifierState && e.getModifierState('NumLock') ? 16 : 0);
  }

  function sendKey(e, down) {
    worker.postMessage({type: 'key', code: e.code, key: e.key, mods: modifiers(e), down: down,
                        t: e.timeStamp, origin: performance.timeOrigin});
  }

  window.addEventListener('keydown', (e) => {
    if (e.altKey && e.key === 'Enter') {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
      return;
    }
    if (!state.started) {
      e.preventDefault();
      if (!e.repeat) passGate();
      return;
    }
    if (state.exitStatus !== null) return;
    // The program has the keyboard: browser shortcuts stay out of its way where a page may.
    e.preventDefault();
    sendKey(e, true);
  });
  window.addEventListener('keyup', (e) => {
    if (!state.started || state.exitStatus !== null) return;
    e.preventDefault();
    sendKey(e, false);
  });
  window.addEventListener('blur', () => worker.postMessage({type: 'blur'}));
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) worker.postMessage({type: 'blur'});
  });
  stage.addEventListener('click', () => passGate());
})();

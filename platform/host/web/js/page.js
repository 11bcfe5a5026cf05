// The page of one program: starts its worker, draws the pictures it posts at the display's
// refresh (the latest wins), sends the keys, plays the sound behind the start gate, offers the
// files the program writes, and toggles full screen.
(function () {
  'use strict';
  const program = document.body.dataset.program;
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const statusLine = document.getElementById('status');
  const fileList = document.getElementById('files');
  const worker = new Worker('kelvra.js', {name: program});

  // What the page has done, for anyone who wants to look (the browser tests do).
  const state = window.kelvra = {
    program: program,
    loadedAt: performance.now(),
    firstPictureAt: null,
    started: false,
    waiting: false,     // the program waits for a key
    waitingSince: 0,
    keystrokes: 0,      // keystrokes the program has been given
    keyboard: {held: 0, lastPort: 0},
    exitStatus: null,
    frames: 0,
    lastFrame: null,
    posted: null,       // the newest picture the worker posted: machine time, arrival, count
    draws: [],          // {at: rAF time, t: machine ms} of recent draws
    files: {},          // name -> bytes (Uint8Array)
    audio: {state: 'none', rms: 0, peak: 0, played: 0, reports: 0, suspends: 0},
  };

  // The picture as the worker has posted it; the rectangles not yet on the canvas.
  let image = null;
  let dirty = null;     // {x0, y0, x1, y1}
  let drawPending = false;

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

  // Whether the newest picture posted is the one on the canvas.
  state.settled = () => !drawPending && state.posted !== null && state.lastFrame !== null &&
      state.lastFrame.t === state.posted.t;

  // Each posted change goes into the picture at once, so none is lost when two come within one
  // display refresh; the canvas takes the newest at the next refresh.
  function take(frame) {
    if (!image || image.width !== frame.width || image.height !== frame.height) {
      image = new ImageData(frame.width, frame.height);
      canvas.width = frame.width;
      canvas.height = frame.height;
    }
    const pixels = new Uint8ClampedArray(frame.pixels);
    const rects = new Int32Array(frame.rects);
    let at = 0;
    for (let i = 0; i < rects.length; i += 4) {
      const x = rects[i], y = rects[i + 1], w = rects[i + 2], h = rects[i + 3];
      for (let row = 0; row < h; ++row) {
        image.data.set(pixels.subarray(at, at + w * 4), ((y + row) * image.width + x) * 4);
        at += w * 4;
      }
      if (!dirty) dirty = {x0: x, y0: y, x1: x + w, y1: y + h};
      dirty = {x0: Math.min(dirty.x0, x), y0: Math.min(dirty.y0, y),
               x1: Math.max(dirty.x1, x + w), y1: Math.max(dirty.y1, y + h)};
    }
    state.pending = {t: frame.t, cursorOn: frame.cursorOn, width: frame.width, height: frame.height};
  }

  function draw(now) {
    drawPending = false;
    if (!dirty) return;
    context.putImageData(image, 0, 0, dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0);
    dirty = null;
    state.frames += 1;
    state.lastFrame = state.pending;
    if (state.firstPictureAt === null) state.firstPictureAt = performance.now();
    state.draws.push({at: now, t: state.lastFrame.t});
    if (state.draws.length > 600) state.draws.splice(0, state.draws.length - 600);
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
      audio = {context: ctx, node: node};
      state.audio.state = ctx.state;
      ctx.onstatechange = () => { state.audio.state = ctx.state; };
    } catch (err) {
      state.audio.state = 'unavailable';
      console.warn('no sound:', err);
    }
  }

  function playSamples(buffer) {
    if (!audio) return;
    if (audio.context.state === 'suspended') audio.context.resume();
    audio.node.port.postMessage(buffer, [buffer]);
  }

  function silence() {
    if (!audio || audio.context.state !== 'running') return;
    // A running context costs a tenth of a core even when silent; a suspended one next to nothing.
    audio.node.port.postMessage('flush');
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
      case 'frame':
        state.posted = {t: m.t, at: performance.now(), count: (state.posted ? state.posted.count : 0) + 1};
        take(m);
        if (!drawPending) {
          drawPending = true;
          requestAnimationFrame(draw);
        }
        break;
      case 'audio': playSamples(m.samples); break;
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

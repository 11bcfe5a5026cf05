// SPDX-License-Identifier: GPL-2.0-or-later
// The worker's side of the page: the program's name from the worker's (new Worker(url, {name})),
// the machine's code as the page compiled it, the page's canvas drawn here at the display's
// refresh, the sound sent straight to the page's AudioWorklet, the page's messages (keys, focus
// loss, the gate passed) handed to the host's input, waking its sleep, and what the page shows
// of the run reported to it a few times a second.
Module['arguments'] = [self.name];
Module['print'] = function(text) { console.log(text); };
Module['printErr'] = function(text) { console.warn(text); };

Module.kelvraPending = [];

// ---- the code: the page fetches and compiles it while this script loads.
Module['instantiateWasm'] = function(imports, receive) {
  Module.kelvraInstantiate = function(module) {
    WebAssembly.instantiate(module, imports).then(function(instance) { receive(instance, module); },
                                                   function(err) { abort(err); });
  };
  if (Module.kelvraModule) Module.kelvraInstantiate(Module.kelvraModule);
  return {};
};

// ---- the picture
// The canvas holds the picture's pixels one for one; what changed since the last draw are bands
// of its rows.
var kelvraScreen = {
  canvas: null, context: null,
  image: null,            // the last picture, copied when the run is over and its heap goes
  kept: false,            // image holds it
  at: 0, width: 0, height: 0,
  dirty: false,           // bands wait to be put
  bands: [],              // the rows that changed, box by box: [first, end)
  requested: false,       // a draw is asked for at the display's next refresh
  idleRefreshes: 0,       // refreshes in a row that found no new picture
  missed: false,          // the last refresh found none
  shotsWaiting: [],       // shots asked for while a picture waited for the display
  pageOrigin: 0,          // the page's time origin, for stamps on its clock
  shown: null,            // the picture last posted: {t, cursorOn, width, height}
  hidden: false,          // nobody can see the canvas: nothing is drawn on it
  wanted: null,           // the canvas's size on the page, in device pixels: {width, height}
  // What the page is told:
  posted: null,           // the newest picture: machine time, when (page clock), how many so far
  lastFrame: null,        // the picture on the canvas
  frames: 0,
  firstPictureAt: null,
  draws: [],              // {at, t} since the last report
  reportTimer: 0,
};

function kelvraPageNow() {
  return performance.now() + performance.timeOrigin - kelvraScreen.pageOrigin;
}

// The renderer brought the picture at pixels (width x height) up to machine time t; rects are
// the boxes of it that changed, four int32s each.
Module.kelvraShowPicture = function(pixels, width, height, rects, count, t, cursorOn) {
  var s = kelvraScreen;
  s.at = pixels;
  s.width = width;
  s.height = height;
  for (var i = 0; i < count; ++i) {
    var r = (rects >> 2) + i * 4;
    s.bands.push([HEAP32[r + 1], HEAP32[r + 1] + HEAP32[r + 3]]);
    s.dirty = true;
  }
  s.shown = {t: t, cursorOn: !!cursorOn, width: width, height: height};
  s.posted = {t: t, at: kelvraPageNow(), count: (s.posted ? s.posted.count : 0) + 1};
  // The machine's refreshes and the display's come at nearly the same rate: when a picture
  // just missed a refresh of the display, waiting for the next one would leave one refresh
  // without a picture and give the next two. It goes on the canvas at once instead, into the
  // frame that the display is making.
  if (s.missed && s.context && !s.hidden) kelvraPut(performance.now());
  else kelvraRequestDraw();
  kelvraReportSoon();
};

// The run is over and its memory goes: the last picture is kept as a copy of its own.
Module.kelvraKeepPicture = function() {
  var s = kelvraScreen;
  var bytes = HEAPU8.slice(s.at, s.at + s.width * s.height * 4);
  s.image = {data: new Uint8ClampedArray(bytes.buffer)};
  s.kept = true;
};

function kelvraRequestDraw() {
  if (kelvraScreen.context && kelvraScreen.dirty && !kelvraScreen.hidden) kelvraAskRefresh();
}

function kelvraAskRefresh() {
  var s = kelvraScreen;
  if (s.requested) return;
  s.requested = true;
  if (typeof self.requestAnimationFrame === 'function') self.requestAnimationFrame(kelvraDraw);
  else setTimeout(function() { kelvraDraw(performance.now()); }, 0);
}

// At the display's refresh: the newest picture onto the canvas, only the box that changed.
// While pictures come the next refresh is asked for at once, so that the display keeps ticking
// for this worker; two refreshes without a picture end that.
function kelvraDraw(now) {
  var s = kelvraScreen;
  s.requested = false;
  if (s.hidden) return;
  if (!s.dirty) {
    s.missed = true;
    if (++s.idleRefreshes <= 2) kelvraAskRefresh();
    return;
  }
  s.idleRefreshes = 0;
  kelvraPut(now);
  kelvraAskRefresh();
}

// The picture onto the canvas, at time now of this worker's clock.
function kelvraPut(now) {
  var s = kelvraScreen;
  s.missed = false;
  if (s.canvas.width !== s.width || s.canvas.height !== s.height) {
    s.canvas.width = s.width;
    s.canvas.height = s.height;
    s.bands = [[0, s.height]];  // a canvas sized anew is blank
  }
  // The picture's pixels where they lie: in the heap, or a copy once the run is over.
  var pixels = s.kept ? s.image.data : HEAPU8;
  var start = s.kept ? s.image.data.byteOffset : s.at;
  // The rows that changed, whole rows a band, each band an image of its own put whole: the
  // browser puts a whole image many times faster than a part of a larger one.
  s.bands.sort(function(a, b) { return a[0] - b[0]; });
  for (var i = 0; i < s.bands.length;) {
    var first = s.bands[i][0], end = s.bands[i][1];
    for (++i; i < s.bands.length && s.bands[i][0] <= end; ++i) end = Math.max(end, s.bands[i][1]);
    var rows = new ImageData(new Uint8ClampedArray(pixels.buffer, start + first * s.width * 4, (end - first) * s.width * 4),
                             s.width, end - first);
    s.context.putImageData(rows, 0, first);
  }
  s.bands = [];
  s.dirty = false;
  s.frames += 1;
  s.lastFrame = s.shown;
  s.draws.push({at: now + performance.timeOrigin - s.pageOrigin, t: s.shown.t});
  s.shotsWaiting.forEach(kelvraShot);
  s.shotsWaiting = [];
  if (s.firstPictureAt === null) {
    s.firstPictureAt = kelvraPageNow();
    kelvraReport();
  } else {
    kelvraReportSoon();
  }
}

function kelvraReportSoon() {
  if (!kelvraScreen.reportTimer) kelvraScreen.reportTimer = setTimeout(kelvraReport, 100);
}

// What the page shows of the run: at most ten times a second while pictures come, and at once
// before the page hears that the program waits or ended, so that it never takes an older
// picture for the one that stands.
Module.kelvraReport = kelvraReport;
function kelvraReport() {
  var s = kelvraScreen;
  if (s.reportTimer) clearTimeout(s.reportTimer);
  s.reportTimer = 0;
  postMessage({type: 'pictures', frames: s.frames, posted: s.posted, lastFrame: s.lastFrame, draws: s.draws,
               drawPending: s.dirty, firstPictureAt: s.firstPictureAt, samples: Module.kelvraSamples});
  s.draws = [];
}

// The canvas as a PNG, with the machine time of the picture on it; once the newest picture is
// on it.
function kelvraShot(id) {
  var s = kelvraScreen;
  if (s.context && s.dirty) {
    s.shotsWaiting.push(id);
    return;
  }
  var t = s.lastFrame ? s.lastFrame.t : null;
  if (!s.context) {
    postMessage({type: 'shot', id: id, png: null, t: t});
    return;
  }
  s.canvas.convertToBlob({type: 'image/png'}).then(function(png) {
    postMessage({type: 'shot', id: id, png: png, t: t});
  });
}

// ---- the sound: straight to the page's AudioWorklet, through a port the page hands over.
Module.kelvraAudioPort = null;

Module.kelvraSamples = 0;  // posted so far, for the page to show
Module.kelvraPlay = function(samples, count) {
  if (!Module.kelvraAudioPort) return;
  Module.kelvraSamples += count;
  var copy = HEAP16.slice(samples >> 1, (samples >> 1) + count);
  Module.kelvraAudioPort.postMessage(copy.buffer, [copy.buffer]);
};

// The sound went silent (the page may let the audio device go) or sounds again.
Module.kelvraQuiet = function(quiet) {
  if (quiet && Module.kelvraAudioPort) Module.kelvraAudioPort.postMessage('flush');
  // The page starts the device again at once (and says so if it cannot).
  if (!quiet) Module.kelvraListening = true;
  postMessage({type: quiet ? 'silence' : 'sound'});
};

// ---- the page's messages
Module.kelvraDeliver = function(m) {
  var input = Module.kelvraInput;
  if (m.type === 'key') {
    // The page's stamp on the worker's clock: both count from their own time origin.
    var at = m.t + m.origin - performance.timeOrigin;
    Module.ccall('web_key_event', null, ['number', 'string', 'string', 'number', 'number', 'number'],
                 [input, m.code, m.key, m.mods, m.down ? 1 : 0, performance.now() - at]);
  } else if (m.type === 'blur') {
    Module._web_release_keys(input);
  } else if (m.type === 'text') {
    Module.ccall('web_text_event', null, ['number', 'string'], [input, m.text]);
  } else if (m.type === 'start') {
    Module._web_start(input);
  }
};

self.onmessage = function(e) {
  var m = e.data;
  // These concern the page's side alone: the machine need not wake for them.
  if (m.type === 'wasm') {
    Module.kelvraModule = m.module;
    if (Module.kelvraInstantiate) Module.kelvraInstantiate(m.module);
    return;
  }
  if (m.type === 'canvas') {
    kelvraScreen.canvas = m.canvas;
    kelvraScreen.context = m.canvas.getContext('2d', {alpha: false});
    kelvraScreen.pageOrigin = m.origin;
    if (!kelvraScreen.context) postMessage({type: 'no-canvas'});
    kelvraRequestDraw();
    return;
  }
  if (m.type === 'audio') {
    Module.kelvraAudioPort = m.port;
    return;
  }
  if (m.type === 'shot') {
    kelvraShot(m.id);
    return;
  }
  if (m.type === 'visibility') {
    kelvraScreen.hidden = m.hidden;
    kelvraRequestDraw();
    if (Module.kelvraWake) Module.kelvraWake();
    return;
  }
  if (m.type === 'size') {
    kelvraScreen.wanted = m.width ? {width: m.width, height: m.height} : null;
    if (Module.kelvraWake) Module.kelvraWake();
    return;
  }
  if (m.type === 'audio-state') {
    Module.kelvraListening = m.listening;
    if (Module.kelvraWake) Module.kelvraWake();
    return;
  }
  if (!Module.kelvraInput) {
    Module.kelvraPending.push(m);
    return;
  }
  Module.kelvraDeliver(m);
  if (Module.kelvraWake) Module.kelvraWake();
};

Module.kelvraFlush = function() {
  var pending = Module.kelvraPending;
  Module.kelvraPending = [];
  pending.forEach(Module.kelvraDeliver);
};

// SPDX-License-Identifier: GPL-2.0-or-later
// Benchmark of the web host (prints figures, asserts nothing): the page's weight for all three
// programs beside the minimal start set of an emulator page (js-dos 8.4.1, from `npm pack`),
// both gzipped; the time from navigation to the first picture; and the CPU time of all the
// browser's processes while appterm waits for a key, while bbsintro's loop plays, and for a
// control page that only draws a canvas of the same size at each refresh with a tone playing
// (the browser's own floor here), each in a browser of its own, by thread.
// Browsers: headless chromium, as in the tests; and, where Xvfb is installed, chromium with a
// window on an X display without a GPU, as on a desktop without one (both composite in software).
// Run: bench/web/run (builds nothing; the site comes from scripts/build-web).
'use strict';
const {execFileSync, spawn} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../../tests/web/harness.js');

const kEmulatorStartSet = ['dist/js-dos.js', 'dist/js-dos.css', 'dist/emulators/emulators.js',
  'dist/emulators/wdosbox.js', 'dist/emulators/wdosbox.wasm', 'dist/emulators/wlibzip.js',
  'dist/emulators/wlibzip.wasm'];
const kSiteSet = ['index.html', 'appterm.html', 'groupintro.html', 'bbsintro.html', 'kelvra.css',
  'kelvra-player.js', 'kelvra-audio.js', 'kelvra.js', 'kelvra.wasm'];
const kControl = path.join(__dirname, 'control');
const kLoads = 9;
const kSeconds = 6;

function weigh(root, files) {
  let raw = 0, gz = 0;
  for (const f of files) {
    const bytes = fs.readFileSync(path.join(root, f));
    raw += bytes.length;
    gz += zlib.gzipSync(bytes, {level: 9}).length;
  }
  return {raw, gz};
}

function emulatorPackage() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvra-bench-'));
  const tarball = execFileSync('npm', ['pack', 'js-dos@8.4.1', '--silent'], {cwd: dir, encoding: 'utf8'}).trim();
  execFileSync('tar', ['xzf', tarball], {cwd: dir});
  return {root: path.join(dir, 'package'), dir};
}

// What a thread of the browser does, from its process's type and its own name.
function role(type, thread) {
  if (type === 'renderer') {
    if (thread.startsWith('DedicatedWorker')) return 'worker';
    if (/AudioW|AudioOutput/.test(thread)) return 'sound';
    if (thread === 'Compositor') return 'page compositor';
    if (thread === 'chromium' || thread === 'CrRendererMain') return 'page thread';
    return 'renderer, other';
  }
  if (type === 'gpu-process') return thread.startsWith('VizCompositor') ? 'display compositor' : 'GPU process, other';
  if (type === 'utility') return 'sound';
  return type === 'browser' ? 'browser process' : type;
}

// CPU seconds used so far by each thread of a process and its descendants, with its role: the
// run time of its schedstat file, in nanoseconds (the ticks of stat are 10 ms).
function threadCpu(root) {
  const parent = new Map();
  const pids = fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p)).map(Number);
  const fields = (file) => {
    const stat = fs.readFileSync(file, 'utf8');
    return {name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')),
            rest: stat.slice(stat.lastIndexOf(')') + 2).split(' ')};
  };
  for (const pid of pids) {
    try { parent.set(pid, Number(fields('/proc/' + pid + '/stat').rest[1])); } catch (e) { /* gone */ }
  }
  const threads = new Map();
  for (const pid of pids) {
    let p = pid;
    while (p > 1 && p !== root) p = parent.get(p) || 0;
    if (p !== root) continue;
    try {
      const cmd = fs.readFileSync('/proc/' + pid + '/cmdline', 'utf8');
      const type = (cmd.match(/--type=([a-z-]+)/) || [null, 'browser'])[1];
      for (const tid of fs.readdirSync('/proc/' + pid + '/task')) {
        const task = '/proc/' + pid + '/task/' + tid;
        const t = fields(task + '/stat');
        const runNs = Number(fs.readFileSync(task + '/schedstat', 'utf8').split(' ')[0]);
        threads.set(tid, {role: role(type, t.name), seconds: runNs / 1e9});
      }
    } catch (e) { /* gone meanwhile */ }
  }
  return threads;
}

// The share of a core each role used over some seconds; threads that end meanwhile count
// with what they had used at the start only.
async function cpuShare(env, seconds) {
  const pid = env.browser.process().pid;
  const before = threadCpu(pid);
  const start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = threadCpu(pid);
  const wall = (Date.now() - start) / 1000;
  const roles = new Map();
  let total = 0;
  for (const [tid, t] of after) {
    const used = (t.seconds - (before.has(tid) ? before.get(tid).seconds : 0)) / wall;
    roles.set(t.role, (roles.get(t.role) || 0) + used);
    total += used;
  }
  return {total, roles};
}

function describe(share) {
  const parts = [...share.roles].filter(([, v]) => v >= 0.001).sort((a, b) => b[1] - a[1])
      .map(([k, v]) => k + ' ' + (100 * v).toFixed(1));
  return (100 * share.total).toFixed(1) + ' % of a core (' + parts.join(', ') + ')';
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Each figure in a browser of its own, so that no page before it weighs on it.
async function measure(options, what) {
  const env = await h.start(options);
  try {
    return await what(env);
  } finally {
    await env.close();
  }
}

async function firstPictures(options) {
  return measure(options, async (env) => {
    const firsts = [], compiled = [];
    for (let i = 0; i < kLoads; ++i) {
      const page = await h.open(env, 'groupintro');
      const times = await page.evaluate(() => [window.kelvra.firstPictureAt, window.kelvra.compiledAt || null]);
      firsts.push(times[0]);
      compiled.push(times[1]);
      await page.close();
    }
    return {median: median(firsts), fastest: Math.min(...firsts), slowest: Math.max(...firsts),
            compiled: compiled.includes(null) ? null : median(compiled)};
  });
}

async function cpuFigures(options, label) {
  const appterm = await measure(options, async (env) => {
    const page = await h.open(env, 'appterm');
    await h.passGate(page);
    await h.until(page, () => window.kelvra.waiting, 30000);
    await new Promise((resolve) => setTimeout(resolve, 1500));  // the sound suspends after a second
    return cpuShare(env, kSeconds);
  });
  console.log(label + ', appterm waiting at its menu: ' + describe(appterm));
  // The canvas drawn at its device pixels (880x660 here), and at the picture's own 640x480
  // enlarged by the browser; and with no audio device at all (a browser without AudioContext),
  // where no sound is rendered.
  for (const [resolution, audio] of [['device', true], ['picture', true], ['device', false]]) {
    const bbsintro = await measure(options, async (env) => {
      const page = await env.browser.newPage();
      if (!audio) await page.evaluateOnNewDocument(() => { delete window.AudioContext; });
      await h.open(env, 'bbsintro', {page});
      await page.evaluate((r) => document.querySelector('kelvra-player').setAttribute('resolution', r), resolution);
      await h.passGate(page);
      await h.until(page, () => window.kelvra.lastFrame.t > 1500, 30000);
      const size = await page.evaluate(() => window.kelvra.lastFrame.width + 'x' + window.kelvra.lastFrame.height);
      return {size, share: await cpuShare(env, kSeconds)};
    });
    console.log(label + ', bbsintro\'s loop ' + (audio ? 'with music' : 'without an audio device') + ', canvas ' +
                bbsintro.size + ': ' + describe(bbsintro.share));
  }
  const control = await measure({...options, root: kControl}, async (env) => {
    const page = await env.browser.newPage();
    await page.setViewport({width: 1000, height: 800});
    await page.goto(env.url('index.html'));
    await page.click('body');
    await page.waitForFunction(() => window.started);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    return cpuShare(env, kSeconds);
  });
  console.log(label + ', control (640x480 canvas drawn at each refresh, a tone playing): ' + describe(control));
}

// A private X display without a GPU, for as long as what runs.
async function withXvfb(what) {
  const fd = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvra-xvfb-'));
  const out = fs.openSync(path.join(fd, 'display'), 'w');
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'ignore', 'ignore', out]});
  try {
    let display = '';
    for (let i = 0; i < 100 && !display; ++i) {
      await new Promise((resolve) => setTimeout(resolve, 50));
      display = fs.readFileSync(path.join(fd, 'display'), 'utf8').trim();
    }
    if (!display) throw new Error('Xvfb gave no display');
    return await what(':' + display);
  } finally {
    xvfb.kill();
    fs.closeSync(out);
    fs.rmSync(fd, {recursive: true, force: true});
  }
}

function hasXvfb() {
  try {
    execFileSync('sh', ['-c', 'command -v Xvfb'], {stdio: 'ignore'});
    return true;
  } catch (e) {
    return false;
  }
}

async function main() {
  const ours = weigh(process.env.KELVRA_SITE, kSiteSet);
  const pkg = emulatorPackage();
  const theirs = weigh(pkg.root, kEmulatorStartSet);
  fs.rmSync(pkg.dir, {recursive: true, force: true});
  const kb = (n) => (n / 1024).toFixed(0) + ' KB';
  console.log('page weight, all three programs: ' + kb(ours.raw) + ' (' + kb(ours.gz) + ' gzipped)');
  console.log('emulator page (js-dos 8.4.1 minimal start set): ' + kb(theirs.raw) + ' (' + kb(theirs.gz) + ' gzipped)');
  console.log('ratio, gzipped: 1/' + (theirs.gz / ours.gz).toFixed(1));

  const first = await firstPictures({});
  console.log('load to first picture (navigation start to the gate put on the canvas at a display refresh), ' +
              'median of ' + kLoads + ': ' + first.median.toFixed(0) + ' ms (' + first.fastest.toFixed(0) + '-' +
              first.slowest.toFixed(0) + (first.compiled === null ? '' : '; the code compiled at ' +
              first.compiled.toFixed(0) + ' ms') + ')');
  await cpuFigures({}, 'CPU of all browser processes, headless');
  if (hasXvfb()) {
    await withXvfb((display) => cpuFigures({display}, 'CPU of all browser processes, in a window on an X display without GPU'));
  } else {
    console.log('(no Xvfb: the figures in a window are left out)');
  }
}

module.exports = {cpuShare, describe, measure};

if (require.main === module) main().catch((e) => {
  console.error(e);
  process.exit(1);
});

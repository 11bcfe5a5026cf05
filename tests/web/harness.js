// SPDX-License-Identifier: GPL-2.0-or-later
// What the browser tests share: the site served on 127.0.0.1, the system's chromium or Firefox ESR
// (KELVRA_BROWSER=firefox, through WebDriver BiDi) driven by puppeteer-core, a program's player
// past its gate, the canvas as PNG, headless-run's shots and the pixel comparison. Paths come
// from the environment CTest gives (KELVRA_SITE, KELVRA_BIN).
'use strict';
const assert = require('node:assert');
const {spawn, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const {serve} = require('./static_server.js');

const site = process.env.KELVRA_SITE;
const bin = process.env.KELVRA_BIN;
const browserName = process.env.KELVRA_BROWSER || 'chromium';
const firefox = browserName === 'firefox';
const chromium = process.env.KELVRA_CHROMIUM || '/usr/bin/chromium';
const firefoxPath = process.env.KELVRA_FIREFOX || '/usr/bin/firefox-esr';

// Firefox plays sound only through a sound server: a private PulseAudio with a null sink, for
// as long as the browser runs. Resolves to the server's address and process, or null where it
// cannot start.
async function soundServer(dir) {
  const runtime = path.join(dir, 'pulse');
  fs.mkdirSync(runtime, {mode: 0o700});
  const daemon = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '--load=module-null-sink sink_name=kelvra', '--load=module-native-protocol-unix socket=' +
    path.join(runtime, 'native')], {stdio: 'ignore', env: {...process.env, XDG_RUNTIME_DIR: runtime, HOME: dir}});
  const failed = new Promise((resolve) => { daemon.on('error', () => resolve(true)); daemon.on('exit', () => resolve(true)); });
  for (let i = 0; i < 100; ++i) {
    if (fs.existsSync(path.join(runtime, 'native'))) return {address: 'unix:' + path.join(runtime, 'native'), daemon};
    if (await Promise.race([failed, new Promise((r) => setTimeout(() => r(false), 50))])) break;
  }
  daemon.kill();
  return null;
}

// A browser and the site's server for one test file; close() ends both. The benchmark gives a
// folder of its own to serve, or a display for a browser with a window (headless otherwise).
async function start(options = {}) {
  const root = options.root || site;
  assert.ok(root && fs.existsSync(path.join(root, 'index.html')), 'KELVRA_SITE names the built site');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvra-web-test-'));
  const downloads = path.join(dir, 'downloads');
  fs.mkdirSync(downloads);
  const server = await serve(root, 0);
  let sound = null;
  const cleanUp = () => {
    server.close();
    if (sound) sound.daemon.kill();
    fs.rmSync(dir, {recursive: true, force: true});
  };
  let browser;
  try {
    const env = {...process.env};
    if (options.display) env.DISPLAY = options.display;
    let launch;
    if (firefox) {
      sound = await soundServer(dir);
      if (!sound) throw new Error('pulseaudio (Debian package pulseaudio) did not start, and Firefox plays sound only through a sound server');
      env.PULSE_SERVER = sound.address;
      launch = {browser: 'firefox', executablePath: firefoxPath, headless: !options.display, env,
        extraPrefsFirefox: {
          'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0,
          'browser.download.dir': downloads, 'browser.download.folderList': 2,
          'browser.download.useDownloadDir': true, 'browser.download.always_ask_before_handling_new_types': false,
          'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream',
        }};
    } else {
      const args = ['--mute-audio', '--window-size=1000,800'];
      // Chromium's sandbox refuses to start as root, and cannot start where user namespaces are
      // refused (a chroot, a container's default seccomp profile) unless chromium-sandbox is
      // installed; KELVRA_CHROMIUM_NO_SANDBOX=1 says that the tests run in such a container.
      if ((process.getuid && process.getuid() === 0) || process.env.KELVRA_CHROMIUM_NO_SANDBOX === '1') {
        args.push('--no-sandbox');
      }
      launch = {executablePath: chromium, headless: !options.display, args, env,
        userDataDir: path.join(dir, 'profile'), downloadBehavior: {policy: 'allow', downloadPath: downloads}};
    }
    browser = await puppeteer.launch(launch);
  } catch (e) {
    cleanUp();
    throw new Error(browserName + ' did not start: ' + whyNoBrowser(e.message));
  }
  const base = 'http://127.0.0.1:' + server.address().port + '/';
  return {
    browser, dir, downloads, browserName, firefox,
    url: (name) => base + name,
    async close() {
      await browser.close().catch(() => {});
      cleanUp();
    },
  };
}

// The cause of a failed launch in a line, with puppeteer's own message after it.
function whyNoBrowser(message) {
  const program = firefox ? firefoxPath : chromium;
  if (!fs.existsSync(program)) return program + ' does not exist (KELVRA_' + browserName.toUpperCase() + ' names another)';
  if (!firefox && /No usable sandbox/.test(message)) {
    return 'its sandbox cannot start here, since user namespaces are refused (a chroot, or a ' +
        'container\'s seccomp profile): install chromium-sandbox, allow user namespaces, or set ' +
        'KELVRA_CHROMIUM_NO_SANDBOX=1 inside a container\n' + message;
  }
  return message;
}

// A selector inside the page's player (its shadow root).
function inPlayer(selector, nth) {
  return 'kelvra-player' + (nth ? ':nth-of-type(' + nth + ')' : '') + ' >>> ' + selector;
}

// The page's player as window.kelvra (a test's own name for its state): once its first
// picture (the gate) is drawn.
async function attach(page) {
  await page.evaluate(async () => {
    await customElements.whenDefined('kelvra-player');
    window.kelvra = document.querySelector('kelvra-player').state;
  });
  await page.waitForFunction(() => window.kelvra.frames > 0, {timeout: 20000});
}

// The program's page, with its first picture (the gate) drawn. options.viewport replaces the
// desktop's 1000x800 (a phone's, with touch); options.page is a page to load it in.
async function open(env, program, options = {}) {
  const page = options.page || await env.browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.setViewport(options.viewport || {width: 1000, height: 800});
  await page.goto(env.url(program + '.html'));
  await attach(page);
  return page;
}

async function passGate(page) {
  await page.click(inPlayer('.stage'));
  await page.waitForFunction(() => window.kelvra.started && window.kelvra.lastFrame.t > 0, {timeout: 20000});
}

// Waits until fn (run in the page) is true, at most timeout ms.
function until(page, fn, timeout, ...args) {
  return page.waitForFunction(fn, {timeout: timeout || 30000, polling: 20}, ...args);
}

// Until the program waits for a key (or has ended) and the canvas shows its newest picture: a
// picture appears at the refresh after the program drew it, and on the canvas at the display's.
function standing(page, timeout) {
  return until(page, () => (window.kelvra.exitStatus !== null ||
                            (window.kelvra.waiting && performance.now() - window.kelvra.waitingSince > 100)) &&
                           window.kelvra.settled(), timeout || 60000);
}

// The canvas exactly as drawn, as a PNG file; with the machine time of the picture. The worker
// holds the canvas and takes the shot. state names the player's state (window.kelvra by default).
async function canvasShot(page, file, state) {
  const shot = await page.evaluate((s) => (s ? window[s] : window.kelvra).shot(), state || null);
  fs.writeFileSync(file, Buffer.from(shot.url.split(',')[1], 'base64'));
  return shot.t;
}

// A file the browser saved into the downloads folder, once it is whole.
async function downloaded(env, name, timeout = 10000) {
  const file = path.join(env.downloads, name);
  for (const t0 = Date.now(); Date.now() - t0 < timeout;) {
    const partial = fs.readdirSync(env.downloads).some((f) => /\.(crdownload|part)$/.test(f));
    if (fs.existsSync(file) && !partial) return fs.readFileSync(file);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.fail(name + ' was not saved in ' + timeout + ' ms: ' + fs.readdirSync(env.downloads));
}

// headless-run's options for PNG shots the size of the picture on the page's canvas (the
// window's picture at that size).
async function shotSize(page) {
  const f = await page.evaluate(() => window.kelvra.lastFrame);
  return ['--shot-size', f.width + 'x' + f.height];
}

// The picture on the canvas now against headless-run's at the same machine time (the first
// refresh at or after it): how many pixels differ, and that time.
async function pictureDiffers(env, page, program, name) {
  const web = path.join(env.dir, name + '-web.png');
  const t = await canvasShot(page, web);
  const ref = path.join(env.dir, name + '.png');
  const at = Math.ceil(t);
  headlessRun(program, ['--shot', at + ':' + ref, '--max-ms', String(at + 10), ...await shotSize(page)], env.dir);
  return {pixels: differingPixels(web, ref), t};
}

// How many pixels the program's last picture on the page differs in from headless-run's with
// keys (once the program has ended and its picture stands), and its exit status on the page.
async function endDiffers(env, page, program, keys) {
  await until(page, () => window.kelvra.exitStatus !== null, 30000);
  await standing(page);
  const web = path.join(env.dir, program + '-end-web.png');
  await canvasShot(page, web);
  const ref = path.join(env.dir, program + '-end.png');
  assert.equal(headlessRun(program, ['--keys', keys, '--shot-end', ref, ...await shotSize(page)], env.dir).status, 0);
  return {pixels: differingPixels(web, ref), status: await page.evaluate(() => window.kelvra.exitStatus)};
}

function headlessRun(program, args, cwd) {
  const run = spawnSync(path.join(bin, 'headless-run'), [program, ...args], {cwd, encoding: 'utf8'});
  return run;
}

// The number of pixels in which two pictures differ (ImageMagick's compare).
function differingPixels(a, b) {
  const run = spawnSync('compare', ['-metric', 'AE', a, b, 'null:'], {encoding: 'utf8'});
  assert.ok(run.status === 0 || run.status === 1, 'compare ran: ' + run.stderr);
  return Number(run.stderr.trim().split(/\s/)[0]);
}

module.exports = {start, open, attach, inPlayer, passGate, until, standing, canvasShot, shotSize, downloaded, pictureDiffers, endDiffers, headlessRun,
  differingPixels, firefox};

// SPDX-License-Identifier: GPL-2.0-or-later
// What the browser tests share: the site served on 127.0.0.1, the system's chromium driven by
// puppeteer-core, a program's page past its gate, the canvas as PNG, headless-run's shots and the
// pixel comparison. Paths come from the environment CTest gives (KELVRA_SITE, KELVRA_BIN).
'use strict';
const assert = require('node:assert');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const {serve} = require('./static_server.js');

const site = process.env.KELVRA_SITE;
const bin = process.env.KELVRA_BIN;
const chromium = process.env.KELVRA_CHROMIUM || '/usr/bin/chromium';

// A browser and the site's server for one test file; close() ends both. The benchmark gives a
// folder of its own to serve, or a display for a browser with a window (headless otherwise).
async function start(options = {}) {
  const root = options.root || site;
  assert.ok(root && fs.existsSync(path.join(root, 'index.html')), 'KELVRA_SITE names the built site');
  const server = await serve(root, 0);
  const args = ['--mute-audio', '--window-size=1000,800'];
  // Chromium's sandbox refuses to start as root; any other user keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvra-chromium-'));
  const launch = {executablePath: chromium, headless: !options.display, args, userDataDir: profile};
  if (options.display) launch.env = {...process.env, DISPLAY: options.display};
  const browser = await puppeteer.launch(launch);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvra-web-test-'));
  return {
    browser, dir,
    url: (name) => 'http://127.0.0.1:' + server.address().port + '/' + name,
    async close() {
      await browser.close();
      server.close();
      fs.rmSync(dir, {recursive: true, force: true});
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// The program's page, with its first picture (the gate) drawn.
async function open(env, program) {
  const page = await env.browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.setViewport({width: 1000, height: 800});
  await page.goto(env.url(program + '.html'));
  await page.waitForFunction(() => window.kelvra && window.kelvra.frames > 0, {timeout: 20000});
  return page;
}

async function passGate(page) {
  await page.click('#stage');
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

// The canvas exactly as drawn (it holds the picture's own pixels), as a PNG file; with the
// machine time of the picture. The worker holds the canvas and takes the shot.
async function canvasShot(page, file) {
  const shot = await page.evaluate(() => window.kelvra.shot());
  fs.writeFileSync(file, Buffer.from(shot.url.split(',')[1], 'base64'));
  return shot.t;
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

module.exports = {start, open, passGate, until, standing, canvasShot, headlessRun, differingPixels};

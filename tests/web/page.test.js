// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the program: the start gate, full screen, and a focus loss releasing keys.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const h = require('./harness.js');

let env;
before(async () => { env = await h.start(); });
after(async () => { if (env) await env.close(); });

test('the gate stands, in each program\'s colours, until a key or a click', async () => {
  const shots = [];
  for (const program of ['appterm', 'bbsintro']) {
    const page = await h.open(env, program);
    // A while later the program has still not started: one picture, the gate's.
    await new Promise((resolve) => setTimeout(resolve, 700));
    assert.deepEqual(await page.evaluate(() => [window.kelvra.started, window.kelvra.frames, window.kelvra.lastFrame.t]),
                     [false, 1, 0]);
    const shot = path.join(env.dir, program + '-gate.png');
    await h.canvasShot(page, shot);
    shots.push(shot);
    await page.keyboard.press('KeyQ');
    await h.until(page, () => window.kelvra.started && window.kelvra.lastFrame.t > 0, 20000);
    await page.close();
  }
  assert.ok(h.differingPixels(shots[0], shots[1]) > 100);
});

test('full screen from the button and back with Alt+Enter; the picture keeps 4:3', async () => {
  const page = await h.open(env, 'groupintro');
  await page.click(h.inPlayer('.fullscreen'));
  await h.until(page, () => document.fullscreenElement && document.fullscreenElement.tagName === 'KELVRA-PLAYER', 5000);
  // The picture is laid out anew once the full-screen player has its size: the largest 4:3 area
  // that fits (for bbsintro a multiple of 80x60 device pixels).
  const fills = () => {
    const c = document.querySelector('kelvra-player').shadowRoot.querySelector('canvas');
    return c.clientWidth <= window.innerWidth && c.clientHeight <= window.innerHeight &&
        (c.clientWidth + 80 > window.innerWidth || c.clientHeight + 60 > window.innerHeight);
  };
  await h.until(page, fills, 5000).catch(() => {});
  const box = await page.$eval(h.inPlayer('canvas'), (c) => [c.clientWidth, c.clientHeight, window.innerWidth, window.innerHeight]);
  assert.ok(Math.abs(box[0] / box[1] - 4 / 3) < 0.01, 'canvas ' + box);
  assert.ok(await page.evaluate(fills), 'fills ' + box);
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await h.until(page, () => !document.fullscreenElement, 5000);
});

test('a focus loss releases the keys held down', async () => {
  const page = await h.open(env, 'bbsintro');
  await h.passGate(page);
  await page.keyboard.down('ShiftLeft');
  await h.until(page, () => window.kelvra.keyboard.held === 1 && window.kelvra.keyboard.lastPort === 0x2A, 5000);
  const other = await env.browser.newPage();
  await other.bringToFront();
  await h.until(page, () => window.kelvra.keyboard.held === 0 && window.kelvra.keyboard.lastPort === 0xAA, 5000);
  await other.close();
});

test('without an audio device the program runs and no sound is rendered for it', async () => {
  const page = await env.browser.newPage();
  await page.evaluateOnNewDocument(() => { delete window.AudioContext; });
  await h.open(env, 'bbsintro', {page});
  await h.passGate(page);
  await h.until(page, () => window.kelvra.lastFrame.t > 3000, 20000);
  assert.deepEqual(await page.evaluate(() => [window.kelvra.audio.state, window.kelvra.audio.posted]), ['unavailable', 0]);
  await page.close();
});

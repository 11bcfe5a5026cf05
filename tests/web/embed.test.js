// SPDX-License-Identifier: GPL-2.0-or-later
// The player on another site's page: a page of a second origin loads the module from ours and
// shows two players, each with its gate, its size from the page's CSS and its own keys; the
// page's globals and its own text field are left alone.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness.js');
const {serve} = require('./static_server.js');

let env, other;
before(async () => {
  env = await h.start();
  const root = path.join(env.dir, 'other-site');
  fs.mkdirSync(root);
  fs.writeFileSync(path.join(root, 'index.html'), `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>an archive</title><link rel="icon" href="data:,">
<style>body { margin: 0 } #intro { width: 480px; height: 400px } #slides { width: 320px }</style>
<script>window.namesBefore = Object.getOwnPropertyNames(window);</script>
<script type="module" src="${env.url('kelvra-player.js')}"></script>
</head><body><input id="mine">
<kelvra-player id="intro" program="bbsintro"></kelvra-player>
<kelvra-player id="slides" program="groupintro"></kelvra-player>
</body></html>`);
  other = await serve(root, 0);
});
after(async () => {
  if (other) other.close();
  if (env) await env.close();
});

test('a page of another origin embeds two players, and both run', async () => {
  const page = await env.browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({width: 1000, height: 800});
  const url = 'http://127.0.0.1:' + other.address().port + '/index.html';
  assert.notEqual(new URL(url).origin, new URL(env.url('')).origin);
  await page.goto(url);
  await page.evaluate(async () => {
    await customElements.whenDefined('kelvra-player');
    window.intro = document.getElementById('intro').state;
    window.slides = document.getElementById('slides').state;
  });
  await h.until(page, () => window.intro.frames > 0 && window.slides.frames > 0, 20000);
  // Each laid out in the box the page's CSS gives it.
  const sizes = await page.evaluate(() => ['intro', 'slides'].map((id) => {
    const c = document.getElementById(id).shadowRoot.querySelector('canvas').getBoundingClientRect();
    return [Math.round(c.width), Math.round(c.height)];
  }));
  assert.equal(sizes[1][0], 320);
  assert.ok(sizes[0][0] <= 480 && sizes[0][1] < 400 && sizes[0][1] > 300, JSON.stringify(sizes));

  await page.click('#slides >>> .stage');
  await h.until(page, () => window.slides.started && window.slides.lastFrame.t > 0, 20000);
  assert.equal(await page.evaluate(() => window.intro.started), false);
  await page.click('#intro >>> .stage');
  await h.until(page, () => window.intro.started && window.intro.lastFrame.t > 2000 && window.slides.lastFrame.t > 2000, 20000);

  // Keys go to the player last clicked; the page's own field keeps its own.
  await page.keyboard.press('KeyQ');
  await h.until(page, () => window.intro.keyboard.lastPort === 0x90, 5000);
  await page.click('#mine');
  await page.keyboard.type('hi');
  assert.equal(await page.$eval('#mine', (i) => i.value), 'hi');
  await h.until(page, () => window.intro.exitStatus !== null, 30000);
  const state = await page.evaluate(() => [window.slides.exitStatus, window.slides.keyboard.lastPort, window.slides.lastFrame.t]);
  assert.deepEqual(state.slice(0, 2), [null, 0]);
  await h.until(page, (t) => window.slides.lastFrame.t > t + 500, 5000, state[2]);

  // (The test's own names, and those puppeteer adds for its selectors, are not the player's.)
  const added = await page.evaluate(() => Object.getOwnPropertyNames(window)
      .filter((n) => !window.namesBefore.includes(n) && !['namesBefore', 'intro', 'slides'].includes(n) &&
              !/ariaQuerySelector/.test(n)));
  assert.deepEqual(added, []);
  assert.deepEqual(errors, []);
});

// SPDX-License-Identifier: GPL-2.0-or-later
// The page's pictures are headless-run's at the same moments, pixel for pixel.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const h = require('./harness.js');

let env;
before(async () => { env = await h.start(); });
after(async () => { if (env) await env.close(); });

test('appterm menu: the key that opens the gate is not the program\'s', async () => {
  const page = await h.open(env, 'appterm');
  await page.keyboard.press('ArrowDown');  // would move the highlight if it reached the program
  await h.until(page, () => window.kelvra.started);
  await h.standing(page);
  const web = path.join(env.dir, 'menu-web.png');
  await h.canvasShot(page, web);
  const ref = path.join(env.dir, 'menu.png');
  assert.equal(h.headlessRun('appterm', ['--shot-end', ref, ...await h.shotSize(page)], env.dir).status, 125);
  assert.equal(h.differingPixels(web, ref), 0);
  assert.deepEqual(page.errors, []);
});

test('groupintro: the tagline at a moment of its bounce, and the end with the credits', async () => {
  const page = await h.open(env, 'groupintro');
  await h.passGate(page);
  await h.until(page, () => window.kelvra.lastFrame.t > 6000 && window.kelvra.settled(), 20000);
  const tagline = await h.pictureDiffers(env, page, 'groupintro', 'tagline');
  assert.equal(tagline.pixels, 0, 'tagline at ' + tagline.t + ' ms');

  await page.keyboard.press('KeyX');
  assert.deepEqual(await h.endDiffers(env, page, 'groupintro', '@6000x'), {pixels: 0, status: 0});
});

test('bbsintro: the credits on the screen after a key', async () => {
  const page = await h.open(env, 'bbsintro');
  await h.passGate(page);
  await h.until(page, () => window.kelvra.lastFrame.t > 2000, 20000);
  await page.keyboard.press(' ');
  assert.deepEqual(await h.endDiffers(env, page, 'bbsintro', '@3000 '), {pixels: 0, status: 0});
});

test('appterm\'s menu at three canvas sizes, none a whole multiple: the window\'s picture at each', async () => {
  const page = await h.open(env, 'appterm');
  await page.keyboard.press('Enter');
  await h.until(page, () => window.kelvra.started);
  await h.standing(page);
  const viewports = [{width: 800, height: 1000}, {width: 1000, height: 800}, {width: 700, height: 900, deviceScaleFactor: 1.5}];
  const seen = [];
  for (const viewport of viewports) {
    await page.setViewport(viewport);
    // The canvas covers that many device pixels, and the worker drew the picture at that size.
    await h.until(page, (dpr) => {
      const k = window.kelvra;
      return window.devicePixelRatio === dpr && k.canvasSize && k.lastFrame.width === k.canvasSize.width &&
          k.lastFrame.height === k.canvasSize.height && k.settled();
    }, 10000, viewport.deviceScaleFactor || 1);
    const size = await page.evaluate(() => window.kelvra.canvasSize);
    assert.ok(size.width % 720 !== 0 || size.height % 400 !== 0, JSON.stringify(size));
    seen.push(size.width + 'x' + size.height);
    const web = path.join(env.dir, 'menu-' + size.width + '.png');
    await h.canvasShot(page, web);
    const ref = path.join(env.dir, 'menu-ref-' + size.width + '.png');
    assert.equal(h.headlessRun('appterm', ['--shot-end', ref, ...await h.shotSize(page)], env.dir).status, 125);
    assert.equal(h.differingPixels(web, ref), 0, 'at ' + size.width + 'x' + size.height);
  }
  assert.deepEqual(seen, ['800x600', '920x690', '1048x786']);
});

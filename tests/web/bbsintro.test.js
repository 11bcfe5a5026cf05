// SPDX-License-Identifier: GPL-2.0-or-later
// bbsintro in the page: a new picture at each display refresh, the music through the
// AudioWorklet, and a hidden page resting while the machine keeps its pace.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert');
const h = require('./harness.js');

let env;
before(async () => { env = await h.start(); });
after(async () => { if (env) await env.close(); });

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

test('frames one display refresh apart, with the music playing; a hidden page draws nothing and is exact when shown', async () => {
  const page = await h.open(env, 'bbsintro');
  await h.passGate(page);
  await h.until(page, () => window.kelvra.lastFrame.t > 1500, 20000);

  // The display's refresh, as the page's animation frames give it.
  const refresh = await page.evaluate(() => new Promise((resolve) => {
    const times = [];
    const step = (now) => {
      times.push(now);
      if (times.length < 61) requestAnimationFrame(step);
      else resolve(times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b)[30]);
    };
    requestAnimationFrame(step);
  }));
  // Six seconds: the machine's 59.94 Hz and a 60 Hz display pass through the same phase every
  // 17 s or so, and near it a wake-up of the worker that comes late leaves some refreshes
  // without a new picture for a few seconds; a shorter span can lie wholly in such a stretch.
  const from = await page.evaluate(() => window.kelvra.draws.length);
  await new Promise((resolve) => setTimeout(resolve, 6000));
  const draws = await page.evaluate((n) => window.kelvra.draws.slice(n), from);
  const gaps = draws.slice(1).map((d, i) => d.at - draws[i].at);
  assert.ok(gaps.length > 200, 'drawn ' + gaps.length + ' times in 6 s');
  assert.ok(Math.abs(median(gaps) - refresh) < refresh * 0.2, 'median gap ' + median(gaps) + ' ms, refresh ' + refresh);
  const long = gaps.filter((g) => g > refresh * 1.5).length;
  assert.ok(long <= gaps.length / 10, long + ' of ' + gaps.length + ' gaps over 1.5 refreshes');
  // Each draw a new picture of the machine.
  assert.ok(draws.slice(1).every((d, i) => d.t > draws[i].t));

  const audio = await page.evaluate(() => window.kelvra.audio);
  assert.equal(audio.state, 'running');
  assert.ok(audio.peak > 0.01 && audio.played > 44100, 'music level ' + JSON.stringify(audio));

  // Hidden behind another page: no picture is drawn or posted, the machine and its music keep
  // real time, and the picture is exact again as soon as the page shows.
  const other = await env.browser.newPage();
  await other.bringToFront();
  await h.until(page, () => document.hidden, 5000);
  await new Promise((resolve) => setTimeout(resolve, 200));  // the page's word reaches the worker
  const a = await page.evaluate(() => [window.kelvra.posted, window.kelvra.audio.played]);
  await new Promise((resolve) => setTimeout(resolve, 1200));
  const b = await page.evaluate(() => [window.kelvra.posted, window.kelvra.audio.played]);
  assert.equal(b[0].count, a[0].count, 'pictures posted in a second while hidden');
  assert.ok(b[1] - a[1] > 0.8 * 44100, 'samples played in 1.2 s while hidden: ' + (b[1] - a[1]));
  await page.bringToFront();
  await h.until(page, (n) => !document.hidden && window.kelvra.posted.count > n && window.kelvra.settled(), 5000,
                b[0].count);
  const c = await page.evaluate(() => window.kelvra.posted);
  const pace = (c.t - a[0].t) / (c.at - a[0].at);
  assert.ok(pace > 0.95 && pace < 1.05, 'machine ms per page ms across the hidden spell: ' + pace);
  const shown = await h.pictureDiffers(env, page, 'bbsintro', 'shown');
  assert.equal(shown.pixels, 0, 'the picture at ' + shown.t + ' ms after the page showed again');
  await other.close();
});

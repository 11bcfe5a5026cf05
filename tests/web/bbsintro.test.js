// SPDX-License-Identifier: GPL-2.0-or-later
// bbsintro in the page: a new picture at each display refresh, the music through the
// AudioWorklet, and the machine's pace kept while the page is hidden.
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

test('frames one display refresh apart, with the music playing; the pace kept in a hidden page', async () => {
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

  // Hidden behind another page, the worker keeps the machine on real time.
  const other = await env.browser.newPage();
  await other.bringToFront();
  await h.until(page, () => document.hidden, 5000);
  const a = await page.evaluate(() => window.kelvra.posted);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const b = await page.evaluate(() => window.kelvra.posted);
  const pace = (b.t - a.t) / (b.at - a.at);
  assert.ok(pace > 0.9 && pace < 1.1, 'machine ms per page ms while hidden: ' + pace);
  assert.ok(b.count - a.count > 100, (b.count - a.count) + ' pictures posted while hidden');
  await other.close();
});

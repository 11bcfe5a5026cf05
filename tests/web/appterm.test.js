// SPDX-License-Identifier: GPL-2.0-or-later
// appterm in the page: a whole application typed in real time, and the break key in a field.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness.js');

let env;
before(async () => { env = await h.start(); });
after(async () => { if (env) await env.close(); });

// What each read of the program gets: the menu's keys, then one answer per field.
const kMenu = ['ArrowDown', 'ArrowDown', 'Enter'];
const kAnswers = ['Zed', 'Zed Smith', '19', '', 'Main St 1', '555-0199', '555-0123', '5', 'ANSI', '4',
                  '2 days', 'I draw.', '', '', ''];
const kScript = '<Down><Down><Enter>' + kAnswers.map((a) => a + '<Enter>').join('');

// Sends keys once the program waits with every key before them taken.
async function typeWhenAsked(page, sent, keys) {
  await h.until(page, (n) => window.kelvra.waiting && window.kelvra.keystrokes === n, 60000, sent);
  for (const key of keys) {
    if (key.length === 1) await page.keyboard.type(key);
    else await page.keyboard.press(key);
  }
  return sent + keys.length;
}

test('an artist application typed in real time gives the same file and end screen as headless-run', async () => {
  const page = await h.open(env, 'appterm');
  await h.passGate(page);
  let sent = 0;
  for (const key of kMenu) sent = await typeWhenAsked(page, sent, [key]);
  for (const answer of kAnswers) sent = await typeWhenAsked(page, sent, [...answer.split(''), 'Enter']);
  await h.until(page, () => window.kelvra.exitStatus !== null, 90000);
  await h.standing(page);

  const ref = path.join(env.dir, 'ref');
  fs.mkdirSync(ref);
  const endRef = path.join(env.dir, 'end.png');
  assert.equal(h.headlessRun('appterm', ['--cwd', ref, '--keys', kScript, '--shot-end', endRef, ...await h.shotSize(page)],
                             env.dir).status, 0);
  const file = await page.evaluate(() => Array.from(window.kelvra.files['ARTIST.APP'] || []));
  assert.deepEqual(Buffer.from(file), fs.readFileSync(path.join(ref, 'ARTIST.APP')));
  // The browser saved the download, and it stays on the page under the file's own name.
  assert.deepEqual(await h.downloaded(env, 'ARTIST.APP'), Buffer.from(file));
  assert.equal(await page.$eval(h.inPlayer('.files a'), (a) => a.download + ' ' + a.href.startsWith('blob:')), 'ARTIST.APP true');

  const end = path.join(env.dir, 'end-web.png');
  await h.canvasShot(page, end);
  assert.equal(h.differingPixels(end, endRef), 0);
  assert.equal(await page.evaluate(() => window.kelvra.exitStatus), 0);
  assert.deepEqual(page.errors, []);
});

test('Ctrl-C in the handle field ends the run with 130 and writes no file; the sound device let go and taken again', async () => {
  const page = await h.open(env, 'appterm');
  await h.passGate(page);
  // Silent at the menu: the audio device is let go after a second; the modem's tones take it again.
  await h.until(page, () => window.kelvra.waiting && window.kelvra.audio.state === 'suspended', 20000);
  await typeWhenAsked(page, 0, ['Enter']);  // Coder
  await h.until(page, () => window.kelvra.waiting && window.kelvra.keystrokes === 1, 60000);
  await h.until(page, () => window.kelvra.audio.runs >= 2, 5000);
  const audio = await page.evaluate(() => window.kelvra.audio);
  assert.ok(audio.suspends >= 1 && audio.resumes >= 1, JSON.stringify(audio));
  // Firefox takes 1.17 s to resume a device of the null sink here: the modem's first tones are
  // over (and dropped as late) by then.
  if (!env.firefox) assert.ok(audio.peak > 0.01, JSON.stringify(audio));
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  await h.until(page, () => window.kelvra.exitStatus !== null, 10000);
  assert.equal(await page.evaluate(() => window.kelvra.exitStatus), 130);
  assert.deepEqual(await page.evaluate(() => Object.keys(window.kelvra.files)), []);
});

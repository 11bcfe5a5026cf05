// SPDX-License-Identifier: GPL-2.0-or-later
// Keys far ahead of the program: a burst of 2,000 key presses dispatched to appterm's page at
// once all reach the program, in order, however full its BIOS queue is meanwhile.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness.js');

let env;
before(async () => { env = await h.start(); });
after(async () => { if (env) await env.close(); });

// The artist's application, each answer typed after "ab" and two Backspaces typed many times:
// one key lost or out of place and the file differs.
const kAnswers = ['Zed', 'Zed Smith', '19', '', 'Main St 1', '555-0199', '555-0123', '5', 'ANSI', '4',
                  '2 days', 'I draw.', '', '', ''];
const kDetour = ['a', 'b', 'Backspace', 'Backspace'];

function burst() {
  const keys = ['ArrowDown', 'ArrowDown', 'Enter'];
  kAnswers.forEach((answer, i) => {
    for (let n = 0; n < (i === 0 ? 33 : 32); ++n) keys.push(...kDetour);
    keys.push(...answer.split(''), 'Enter');
  });
  return keys;
}

function script(keys) {
  const named = {ArrowDown: '<Down>', Enter: '<Enter>', Backspace: '<Bksp>'};
  return keys.map((k) => named[k] || k).join('');
}

test('2,000 keys pressed in one burst all reach appterm, in order', async () => {
  const keys = burst();
  assert.equal(keys.length, 2000);
  const page = await h.open(env, 'appterm');
  await h.passGate(page);
  // Key presses only, as a held key repeats: nothing spaces them out, so all are due at once.
  await page.evaluate((keys) => {
    const code = (k) => k.length > 1 ? k : k === ' ' ? 'Space' : /[0-9]/.test(k) ? 'Digit' + k :
        /[a-z]/i.test(k) ? 'Key' + k.toUpperCase() : k === '.' ? 'Period' : 'Minus';
    for (const k of keys) {
      window.dispatchEvent(new KeyboardEvent('keydown', {key: k, code: code(k),
                                                         shiftKey: /[A-Z]/.test(k), bubbles: true}));
    }
  }, keys);
  // The end, or a program still waiting for keys some seconds after it was given them all.
  await h.until(page, () => window.kelvra.exitStatus !== null ||
                            (window.kelvra.waiting && window.kelvra.keystrokes >= 2000 &&
                             performance.now() - window.kelvra.waitingSince > 5000), 180000);
  assert.equal(await page.evaluate(() => window.kelvra.exitStatus), 0, 'the program ended by itself');

  const ref = path.join(env.dir, 'ref');
  fs.mkdirSync(ref);
  assert.equal(h.headlessRun('appterm', ['--cwd', ref, '--keys', script(keys)], env.dir).status, 0);
  const file = await page.evaluate(() => Array.from(window.kelvra.files['ARTIST.APP'] || []));
  assert.deepEqual(Buffer.from(file), fs.readFileSync(path.join(ref, 'ARTIST.APP')));
  assert.deepEqual(page.errors, []);
});

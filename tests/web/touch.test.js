// SPDX-License-Identifier: GPL-2.0-or-later
// The page on a phone (a touch screen, the device's own keyboard): a tap is a key for the
// intros; appterm is answered through the text input that brings the keyboard up, inserted,
// composed and corrected text included, with the bar of the keys a phone lacks; the page
// neither scrolls nor zooms when the keyboard's input takes the focus.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness.js');

let env;
before(async () => { env = await h.start(); });
after(async () => { if (env) await env.close(); });

const kPortrait = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const kLandscape = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true};

async function tapPicture(page) {
  const box = await (await page.$(h.inPlayer('canvas'))).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// Where the page stands: scrolled, zoomed, and where the picture is.
function view(page) {
  return page.evaluate(() => {
    const player = document.querySelector('kelvra-player');
    const c = player.shadowRoot.querySelector('canvas').getBoundingClientRect();
    return {scrollX: window.scrollX, scrollY: window.scrollY, scale: window.visualViewport.scale,
            offsetTop: window.visualViewport.offsetTop, width: window.innerWidth, height: window.innerHeight,
            canvas: {x: c.x, y: c.y, w: c.width, h: c.height},
            focused: player.shadowRoot.activeElement ? player.shadowRoot.activeElement.className : null};
  });
}

// The picture on top, as large as fits, whole on the screen.
function assertLaidOut(v) {
  const c = v.canvas;
  assert.ok(c.y >= 0 && c.y < 60 && c.x >= 0 && c.x + c.w <= v.width + 0.5 && c.y + c.h <= v.height, JSON.stringify(v));
  // (to a multiple of 80x60 device pixels, three to a CSS pixel here)
  assert.ok(c.w + 80 / 3 >= v.width || c.h >= v.height - 120, 'as large as fits: ' + JSON.stringify(v));
  assert.ok(Math.abs(c.w / c.h - 4 / 3) < 0.02, JSON.stringify(v));
}

test('a tap opens bbsintro\'s gate, another ends it onto its credits; a double tap zooms nothing', async () => {
  const page = await h.open(env, 'bbsintro', {viewport: kPortrait});
  assertLaidOut(await view(page));
  await tapPicture(page);
  await h.until(page, () => window.kelvra.started && window.kelvra.lastFrame.t > 2000, 20000);
  await page.setViewport(kLandscape);
  await h.until(page, () => {
    const c = document.querySelector('kelvra-player').shadowRoot.querySelector('canvas');
    return c.getBoundingClientRect().height < window.innerHeight;
  }, 5000);
  assertLaidOut(await view(page));
  await tapPicture(page);
  assert.deepEqual(await h.endDiffers(env, page, 'bbsintro', '@3000 '), {pixels: 0, status: 0});
  // Two quick taps on the picture leave the page's scale alone.
  await tapPicture(page);
  await tapPicture(page);
  await new Promise((resolve) => setTimeout(resolve, 500));
  const v = await view(page);
  assert.deepEqual([v.scale, v.scrollX, v.scrollY], [1, 0, 0]);
  assert.deepEqual(page.errors, []);
});

// What each read of the program gets: the menu's keys (the bar's arrows, the keyboard's Enter),
// then one answer per field, the real name composed and corrected.
const kAnswers = ['Zed', 'M\u00e4ra Olsen', '19', '', 'Main St 1', '555-0199', '555-0123', '5', 'ANSI', '4',
                  '2 days', 'I draw.', '', '', ''];
const kScript = '<Down><Down><Enter>' + kAnswers.map((a) => a + '<Enter>').join('');

async function whenAsked(page, sent) {
  await h.until(page, (n) => window.kelvra.waiting && window.kelvra.keystrokes === n, 60000, sent);
}

async function tapKey(page, label) {
  const handle = await page.evaluateHandle((l) => [...document.querySelector('kelvra-player').shadowRoot
    .querySelectorAll('.keys button')].find((b) => b.textContent === l), label);
  const box = await handle.boundingBox();
  assert.ok(box, 'the bar shows ' + label);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// A word composed by the keyboard letter by letter, then replaced by its correction. Chromium
// composes through its input method; in Firefox the input is changed as a keyboard changes it.
async function composeAndCorrect(page, typed, corrected) {
  if (!env.firefox) {
    const session = await page.createCDPSession();
    for (let i = 1; i <= typed.length; ++i) {
      await session.send('Input.imeSetComposition', {text: typed.slice(0, i), selectionStart: i, selectionEnd: i});
    }
    await session.send('Input.insertText', {text: corrected});
    await session.detach();
    return;
  }
  await page.evaluate((typed, corrected) => {
    const input = document.querySelector('kelvra-player').shadowRoot.querySelector('.type');
    const start = input.value.length;
    input.dispatchEvent(new CompositionEvent('compositionstart'));
    for (let i = 1; i <= typed.length; ++i) {
      input.value = input.value.slice(0, start) + typed.slice(0, i);
      input.dispatchEvent(new InputEvent('input', {inputType: 'insertCompositionText', data: typed.slice(0, i), isComposing: true}));
    }
    input.value = input.value.slice(0, start) + corrected;
    input.dispatchEvent(new InputEvent('input', {inputType: 'insertReplacementText', data: corrected, isComposing: true}));
    input.dispatchEvent(new CompositionEvent('compositionend', {data: corrected}));
  }, typed, corrected);
}

test('an artist application typed through the phone\'s keyboard gives headless-run\'s file', async () => {
  const page = await h.open(env, 'appterm', {viewport: kPortrait});
  const before = await view(page);
  await tapPicture(page);
  await h.until(page, () => window.kelvra.started, 20000);
  const focused = await view(page);
  assert.equal(focused.focused, 'type', 'the text input has the focus');
  assert.deepEqual([focused.scrollX, focused.scrollY, focused.scale, focused.offsetTop], [0, 0, 1, 0]);
  assert.deepEqual(focused.canvas, before.canvas);

  let sent = 0;
  for (const label of ['\u2193', '\u2193']) {
    await whenAsked(page, sent);
    await tapKey(page, label);
    sent += 1;
  }
  await whenAsked(page, sent);
  await page.keyboard.press('Enter');
  sent += 1;
  for (const answer of kAnswers) {
    await whenAsked(page, sent);
    if (answer === 'M\u00e4ra Olsen') {
      await composeAndCorrect(page, 'M\u00e4ra', 'M\u00e4ra');
      await page.keyboard.sendCharacter(' ');
      await composeAndCorrect(page, 'Olsne', 'Olsen');
      // The keyboard's correction took two Backspaces and retyped two letters.
      sent += 'M\u00e4ra Olsne'.length + 4;
    } else {
      for (const c of answer) await page.keyboard.sendCharacter(c);
      sent += answer.length;
    }
    await page.keyboard.press('Enter');
    sent += 1;
  }
  await h.until(page, () => window.kelvra.exitStatus !== null, 90000);
  const v = await view(page);
  assert.deepEqual([v.scrollX, v.scrollY, v.scale], [0, 0, 1]);

  const ref = path.join(env.dir, 'ref');
  fs.mkdirSync(ref);
  assert.equal(h.headlessRun('appterm', ['--cwd', ref, '--keys', kScript], env.dir).status, 0);
  const expected = fs.readFileSync(path.join(ref, 'ARTIST.APP'));
  const file = await page.evaluate(() => Array.from(window.kelvra.files['ARTIST.APP'] || []));
  assert.deepEqual(Buffer.from(file), expected);
  assert.deepEqual(await h.downloaded(env, 'ARTIST.APP'), expected);
  assert.equal(await page.evaluate(() => window.kelvra.exitStatus), 0);
  assert.deepEqual(page.errors, []);
});

test('the bar\'s Ctrl-C is the break key in a field', async () => {
  const page = await h.open(env, 'appterm', {viewport: kPortrait});
  await tapPicture(page);
  await whenAsked(page, 0);
  await page.keyboard.press('Enter');  // Coder
  await whenAsked(page, 1);
  await tapKey(page, 'Ctrl-C');
  await h.until(page, () => window.kelvra.exitStatus !== null, 10000);
  assert.equal(await page.evaluate(() => window.kelvra.exitStatus), 130);
});

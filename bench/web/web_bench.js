// Benchmark of the web host (prints figures, asserts nothing): the page's weight for all three
// programs beside the minimal start set of an emulator page (js-dos 8.4.1, from `npm pack`),
// both gzipped; the time from navigation to the first picture; and the CPU time of all the
// browser's processes while appterm waits for a key and while bbsintro's loop plays.
// Run: bench/web/run (builds nothing; the site comes from scripts/build-web).
'use strict';
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../../tests/web/harness.js');

const kEmulatorStartSet = ['dist/js-dos.js', 'dist/js-dos.css', 'dist/emulators/emulators.js',
  'dist/emulators/wdosbox.js', 'dist/emulators/wdosbox.wasm', 'dist/emulators/wlibzip.js',
  'dist/emulators/wlibzip.wasm'];
const kSiteSet = ['index.html', 'appterm.html', 'groupintro.html', 'bbsintro.html', 'kelvra.css',
  'kelvra-page.js', 'kelvra-audio.js', 'kelvra.js', 'kelvra.wasm'];

function weigh(root, files) {
  let raw = 0, gz = 0;
  for (const f of files) {
    const bytes = fs.readFileSync(path.join(root, f));
    raw += bytes.length;
    gz += zlib.gzipSync(bytes, {level: 9}).length;
  }
  return {raw, gz};
}

function emulatorPackage() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvra-bench-'));
  const tarball = execFileSync('npm', ['pack', 'js-dos@8.4.1', '--silent'], {cwd: dir, encoding: 'utf8'}).trim();
  execFileSync('tar', ['xzf', tarball], {cwd: dir});
  return {root: path.join(dir, 'package'), dir};
}

// CPU seconds used so far by a process and all its descendants.
function treeCpuSeconds(root) {
  const parent = new Map();
  const cpu = new Map();
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = fs.readFileSync('/proc/' + pid + '/stat', 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(pid), Number(fields[1]));
      cpu.set(Number(pid), (Number(fields[11]) + Number(fields[12])) / 100);
    } catch (e) { /* gone meanwhile */ }
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parent.get(p) || 0) {
      if (p === root) {
        total += seconds;
        break;
      }
    }
  }
  return total;
}

async function cpuShare(env, seconds) {
  const pid = env.browser.process().pid;
  const before = treeCpuSeconds(pid);
  const start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return (treeCpuSeconds(pid) - before) / ((Date.now() - start) / 1000);
}

async function main() {
  const ours = weigh(process.env.KELVRA_SITE, kSiteSet);
  const pkg = emulatorPackage();
  const theirs = weigh(pkg.root, kEmulatorStartSet);
  fs.rmSync(pkg.dir, {recursive: true, force: true});
  const kb = (n) => (n / 1024).toFixed(0) + ' KB';
  console.log('page weight, all three programs: ' + kb(ours.raw) + ' (' + kb(ours.gz) + ' gzipped)');
  console.log('emulator page (js-dos 8.4.1 minimal start set): ' + kb(theirs.raw) + ' (' + kb(theirs.gz) + ' gzipped)');
  console.log('ratio, gzipped: 1/' + (theirs.gz / ours.gz).toFixed(1));

  const env = await h.start();
  try {
    const firsts = [];
    for (let i = 0; i < 5; ++i) {
      const page = await h.open(env, 'groupintro');
      firsts.push(await page.evaluate(() => window.kelvra.firstPictureAt));
      await page.close();
    }
    firsts.sort((a, b) => a - b);
    console.log('load to first picture (navigation start to the gate drawn), median of 5: ' +
                firsts[2].toFixed(0) + ' ms (fastest ' + firsts[0].toFixed(0) + ')');

    const appterm = await h.open(env, 'appterm');
    await h.passGate(appterm);
    await h.until(appterm, () => window.kelvra.waiting, 30000);
    await new Promise((resolve) => setTimeout(resolve, 1500));  // the sound suspends after a second
    console.log('CPU of all browser processes, appterm waiting at its menu: ' +
                (100 * await cpuShare(env, 5)).toFixed(1) + ' % of a core');
    await appterm.close();

    const bbsintro = await h.open(env, 'bbsintro');
    await h.passGate(bbsintro);
    await h.until(bbsintro, () => window.kelvra.lastFrame.t > 1000, 30000);
    console.log('CPU of all browser processes, bbsintro\'s loop with music: ' +
                (100 * await cpuShare(env, 5)).toFixed(1) + ' % of a core');
    await bbsintro.close();
  } finally {
    await env.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

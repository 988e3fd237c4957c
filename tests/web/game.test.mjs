// The game's own page (build/web/site) in headless chromium, read only through window.velomir and
// what it shows: it boots to the home screen and a tap takes it to the shop; simulate in the page
// gives the native simulate's result; crystals earned outlive a reload; touch taps and a drag reach
// the game; a refused option shows the command line's message.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { browse, readVelomir, repo, serve, siteDir, waitFor, waitForLog } from './support/harness.mjs';

const velomir = path.join(repo, 'build/release/src/velomir');

let server;
before(async () => {
  server = await serve(siteDir);
});
after(() => server?.close());

// Where the game's controls are at its 1280 x 720 reference layout, as fractions of the canvas:
// the intro's skip pill in the lower right corner, the home screen's start plate on the runway.
const kSkipIntro = { x: 1 - 154 / 1280, y: 1 - 42 / 720 };
const kStart = { x: 0.5, y: 0.685 };

async function canvasPoint(page, at) {
  const box = await (await page.$('canvas')).boundingBox();
  return { x: box.x + at.x * box.width, y: box.y + at.y * box.height };
}

// The page's next `count` animation frames, so that a press is seen down in a frame of its own
// before it is let go.
const frames = (page, count) => page.evaluate((n) => new Promise((resolve) => {
  const next = (left) => (left ? requestAnimationFrame(() => next(left - 1)) : resolve());
  next(n);
}), count);

const logHas = (page, text) => page.evaluate((t) => window.velomir.log.some((l) => l.includes(t)), text);

// Taps `at` with `tap` until the log has `text`: the control may not take taps yet (a pop-in, a
// scene still loading), so each miss is tried again at the next poll, within the deadline.
async function tapUntilLog(page, tap, at, text, deadlineMs) {
  const end = Date.now() + deadlineMs;
  while (!(await logHas(page, text))) {
    if (Date.now() > end) {
      // Fails, with the page's state.
      await waitFor(page, `a log line with "${text}" after ${deadlineMs} ms of taps`, () => false, { deadlineMs: 1 });
    }
    await tap(await canvasPoint(page, at));
    await waitForLog(page, text, { deadlineMs: 700 }).catch(() => {});
  }
}

// From a fresh profile: each scene of a first run's intro skipped (a double tap on its skip pill),
// on to the home screen.
async function reachHome(page, tap) {
  await page.goto(server.url);
  await waitFor(page, 'the page running', () => window.velomir.state === 'running', { deadlineMs: 90000 });
  const doubleTap = async (p) => {
    await tap(p);
    await tap(p);
  };
  await tapUntilLog(page, doubleTap, kSkipIntro, 'Scene Home', 90000);
}

// A screenshot's pixels measured in the page, where the browser decodes the PNG: `measure` gets
// the RGBA bytes, the width and the height, and must stand on its own (it is sent as its source).
async function measureScreenshot(page, measure) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(`(async (data) => {
    const image = await createImageBitmap(await (await fetch('data:image/png;base64,' + data)).blob());
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    return (${measure})(pixels, image.width, image.height);
  })(${JSON.stringify(png)})`);
}

// The share of the screenshot's pixels that are neither near black nor one flat colour.
function pictureVariety(page) {
  return measureScreenshot(page, (pixels) => {
    const colours = new Set();
    let lit = 0;
    for (let i = 0; i < pixels.length; i += 4 * 7) {
      if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 60) lit++;
      colours.add((pixels[i] >> 4) << 8 | (pixels[i + 1] >> 4) << 4 | pixels[i + 2] >> 4);
    }
    return { lit: lit / (pixels.length / (4 * 7)), colours: colours.size };
  });
}

test('the page boots to the home screen and a tap takes it to the shop', { timeout: 240000 }, async (t) => {
  const { page } = await browse(t, 'boot-to-shop');
  const click = async (p) => {
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await frames(page, 1);
    await page.mouse.up();
  };
  await reachHome(page, click);
  await tapUntilLog(page, click, kStart, 'Scene Shop', 60000);
  const picture = await pictureVariety(page);
  assert.ok(picture.lit > 0.5 && picture.colours > 40, `the shop is drawn: ${JSON.stringify(picture)}`);
  assert.equal((await readVelomir(page)).state, 'running');
});

// simulate's JSON line, once the page printed it.
async function simulateInPage(page, query) {
  await page.goto(`${server.url}?${query}`);
  const line = await waitFor(page, 'simulate\'s result',
    () => window.velomir.stdout.find((l) => l.startsWith('{')) ?? false, { deadlineMs: 180000 });
  return JSON.parse(await line.jsonValue());
}

test('simulate in the page gives the native simulate\'s result', { timeout: 300000 }, async (t) => {
  const dataDir = mkdtempSync(path.join(tmpdir(), 'velomir-native-'));
  t.after(() => rmSync(dataDir, { recursive: true, force: true }));
  const native = JSON.parse(execFileSync(velomir,
    ['simulate', '--level', '0', '--autoplay', '--seed', '3', '--data-dir', dataDir], { encoding: 'utf8' }));
  const { page } = await browse(t, 'simulate');
  const web = await simulateInPage(page, 'simulate&level=0&autoplay&seed=3');
  await waitFor(page, 'the run ended', () => window.velomir.state === 'ended');
  const { wallSeconds: _w, ...expected } = native;
  const { wallSeconds: _v, ...got } = web;
  assert.deepEqual(got, expected);
});

test('crystals earned in the page are there after a reload', { timeout: 400000 }, async (t) => {
  const { page } = await browse(t, 'crystals-reloaded');
  const query = 'simulate&level=0&autoplay&seed=3';
  const first = await simulateInPage(page, query);
  assert.ok(first.crystals > 0, `the flight earns crystals: ${JSON.stringify(first)}`);
  assert.equal(first.balance, first.crystals, 'a fresh profile starts with none');
  await waitFor(page, 'the result written through to IndexedDB', () => window.velomir.saves >= 1, { deadlineMs: 30000 });
  assert.equal((await readVelomir(page)).saveProblem, null);

  const second = await simulateInPage(page, query);
  assert.equal(second.balance, first.balance + second.crystals, 'the first result\'s crystals were kept');
});

test('simulate in the page says saved only once the save is in IndexedDB', { timeout: 300000 }, async (t) => {
  const { page } = await browse(t, 'saved-claim');
  await page.goto(`${server.url}?simulate&level=0&autoplay&seed=3`);
  const claim = await waitFor(page, 'simulate\'s result', () => {
    const line = window.velomir.stdout.find((l) => l.startsWith('{'));
    return line ? { saved: JSON.parse(line).saved, saves: window.velomir.saves } : false;
  }, { deadlineMs: 180000 });
  const { saved, saves } = await claim.jsonValue();
  assert.ok(!saved || saves >= 1, `"saved" was ${saved} with ${saves} writes through to IndexedDB`);
});

// The pixels of the home screen's orange (its finger plane, the windsock, the start plate).
function orangeMask(page) {
  return measureScreenshot(page, (pixels, width, height) => {
    const orange = [];
    for (let i = 0; i < pixels.length; i += 4) {
      const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
      if (r > 170 && g > 50 && g < 150 && b < 100 && r - g > 70) orange.push(i / 4);
    }
    return { width, height, orange };
  });
}

// Orange that was not there before (the finger plane, moved) inside a box of the view given in
// fractions of it: the windsock flutters and the plate pulses elsewhere, so only the box counts.
function newOrange(before, after, box) {
  const was = new Set(before.orange);
  let n = 0;
  for (const p of after.orange) {
    const x = (p % after.width) / after.width, y = Math.floor(p / after.width) / after.height;
    if (!was.has(p) && x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) n++;
  }
  return { n };
}

test('touch taps and a drag reach the game', { timeout: 240000 }, async (t) => {
  const { page } = await browse(t, 'touch', { touch: true });
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p) => ({ x: Math.round(p.x), y: Math.round(p.y), id: 1 })),
  });
  const tap = async (p) => {
    await touch('touchStart', [p]);
    await frames(page, 1);
    await touch('touchEnd', []);
  };
  await reachHome(page, tap);
  // Once the start plate has popped in, a finger held down and drawn to the upper left: the finger
  // plane follows it there, clear of the plate and the windsock.
  const plateShown = (mask) => mask.orange.filter((p) => {
    const x = (p % mask.width) / mask.width, y = Math.floor(p / mask.width) / mask.height;
    return Math.abs(x - kStart.x) < 0.08 && Math.abs(y - kStart.y) < 0.04;
  }).length > 0.5 * (0.16 * mask.width) * (0.08 * mask.height);
  let before = await orangeMask(page);
  for (const end = Date.now() + 30000; !plateShown(before) && Date.now() < end;) {
    await frames(page, 5);
    before = await orangeMask(page);
  }
  assert.ok(plateShown(before), 'the start plate came up');
  const from = await canvasPoint(page, { x: 0.55, y: 0.45 });
  const to = await canvasPoint(page, { x: 0.2, y: 0.25 });
  await touch('touchStart', [from]);
  const followed = (o) => o.n >= 40;
  const upperLeft = { x0: 0.05, x1: 0.4, y0: 0.05, y1: 0.4 };
  const end = Date.now() + 30000;
  let moved = { n: 0 };
  for (let step = 1; !followed(moved) && Date.now() < end; step++) {
    const k = Math.min(1, step / 10);
    await touch('touchMove', [{ x: from.x + (to.x - from.x) * k, y: from.y + (to.y - from.y) * k }]);
    await frames(page, 2);
    moved = newOrange(before, await orangeMask(page), upperLeft);
  }
  await touch('touchEnd', []);
  assert.ok(followed(moved), `the plane followed the finger to the upper left: ${JSON.stringify(moved)}`);
  await tapUntilLog(page, tap, kStart, 'Scene Shop', 60000);
});

// The native command line's message for the same options: the page must show that one.
function nativeRefusal(args) {
  const run = spawnSync(velomir, [...args, '--headless'], { encoding: 'utf8' });
  assert.notEqual(run.status, 0, `the command line refuses ${args.join(' ')}`);
  return run.stderr.trim().split('\n').filter((l) => l.trim()).at(0);
}

for (const refused of [
  { query: 'level=99', args: ['--level', '99'] },
  { query: 'seconds=abc', args: ['--seconds', 'abc'] },
]) {
  test(`?${refused.query} is refused with the command line's message`, { timeout: 90000 }, async (t) => {
    const message = nativeRefusal(refused.args);
    const { page } = await browse(t, `refused-${refused.args[0].slice(2)}`);
    await page.goto(`${server.url}?${refused.query}`);
    await waitFor(page, 'the refusal', () => window.velomir.state === 'refused', { deadlineMs: 60000 });
    const v = await readVelomir(page);
    assert.ok(v.error && v.error.includes(message.replace(/^velomir: /, '')), `${JSON.stringify(v.error)} is "${message}"`);
    const shown = await page.evaluate(() => document.body.innerText);
    assert.ok(shown.includes(v.error.split('\n')[0]), 'the message is on the page');
  });
}

// What every browser test needs: Debian's chromium started headless with a profile of its own, the
// page served by the project's own server on a free port, waits on the page's `window.velomir` with
// deadlines, and a screenshot of each test's end kept for looking at.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
// The browser tests' own output (the fixture pages, the screenshots), beside the other build trees.
export const outDir = path.join(repo, 'build', 'web-tests');
export const screenshotDir = path.join(outDir, 'screenshots');
export const siteDir = path.join(repo, 'build', 'web', 'site');

function executable(file) {
  try {
    accessSync(file, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

// VELOMIR_CHROMIUM, else chromium on PATH, else Debian's own.
export function chromiumPath() {
  if (process.env.VELOMIR_CHROMIUM) return process.env.VELOMIR_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    if (dir && executable(path.join(dir, 'chromium'))) return path.join(dir, 'chromium');
  }
  return '/usr/bin/chromium';
}

// Serves `root` with tools/web/serve.mjs on a free port (its --port 0) until close(); resolves once
// the server says where it serves.
export async function serve(root, { deadlineMs = 20000 } = {}) {
  const server = spawn(process.execPath, [path.join(repo, 'tools/web/serve.mjs'), '--root', root, '--port', '0'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let said = '';
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the server did not start within ${deadlineMs} ms: ${said}`)), deadlineMs);
    const listen = (chunk) => {
      said += chunk;
      const serving = said.match(/serving the game at (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (serving) {
        clearTimeout(timer);
        resolve(serving[1]);
      }
    };
    server.stdout.on('data', listen);
    server.stderr.on('data', listen);
    server.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the server ended (${code}) before serving: ${said}`));
    });
  });
  server.removeAllListeners('exit');
  return {
    url,
    close: () => new Promise((resolve) => {
      if (server.exitCode !== null) return resolve();
      server.once('exit', resolve);
      server.kill();
    }),
  };
}

// A chromium of its own, headless, on a fresh profile (or on `profile`, to come back to it), with
// one page at 1280 x 720: the game's reference layout, so that fractions of the canvas are its
// controls. When the test ends, its last picture is kept as NAME.png, the browser closed and a
// fresh profile removed.
export async function browse(t, name, { profile, touch = false } = {}) {
  const ownProfile = !profile;
  const userDataDir = profile || newProfile();
  const args = [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true, // --headless=new
    userDataDir,
    args,
    // A wait on the page is one protocol call: it must outlast the longest deadline.
    protocolTimeout: 600000,
  });
  const page = (await browser.pages())[0] || (await browser.newPage());
  await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1, hasTouch: touch, isMobile: false });
  page.consoleLines = [];
  page.on('console', (message) => page.consoleLines.push(message.text()));
  page.on('pageerror', (error) => page.consoleLines.push(`page error: ${error.message}`));
  let closed = false;
  const close = async () => {
    if (closed) return;
    closed = true;
    await keepScreenshot(page, name).catch(() => {});
    await browser.close().catch(() => {});
    if (ownProfile) rmSync(userDataDir, { recursive: true, force: true });
  };
  t.after(close);
  return { browser, page, close };
}

export function newProfile() {
  return mkdtempSync(path.join(tmpdir(), 'velomir-chromium-'));
}

// What the page says of itself, for a failure message.
async function pageState(page) {
  try {
    return await page.evaluate(() => {
      const v = window.velomir;
      if (!v) return 'no window.velomir';
      const tail = (list) => (Array.isArray(list) ? list.slice(-12).join('\n    ') : String(list));
      return `state ${v.state}, loaded ${v.loaded}/${v.total}, saves ${v.saves}, saveProblem ${v.saveProblem}, ` +
        `error ${v.error}\n  log:\n    ${tail(v.log)}\n  stdout:\n    ${tail(v.stdout)}`;
    });
  } catch (error) {
    return `the page cannot be read (${error.message})`;
  }
}

// Waits until `condition` (run in the page, with `arg`) is true, at most `deadlineMs`; fails naming
// `what` with the page's state and console.
export async function waitFor(page, what, condition, { arg, deadlineMs = 60000 } = {}) {
  try {
    return await page.waitForFunction(condition, { timeout: deadlineMs, polling: 100 }, arg);
  } catch (error) {
    throw new Error(`${what}: not within ${deadlineMs} ms (${error.message})\n${await pageState(page)}\n` +
      `  console:\n    ${page.consoleLines.slice(-12).join('\n    ')}`);
  }
}

// Some line of velomir.log includes `text`.
export function waitForLog(page, text, options = {}) {
  return waitFor(page, `a log line with "${text}"`,
    (wanted) => Array.isArray(window.velomir?.log) && window.velomir.log.some((l) => l.includes(wanted)),
    { ...options, arg: text });
}

export function readVelomir(page) {
  return page.evaluate(() => JSON.parse(JSON.stringify(window.velomir)));
}

// The picture of the test's end, kept under build/web-tests/screenshots/NAME.png.
export async function keepScreenshot(page, name) {
  mkdirSync(screenshotDir, { recursive: true });
  const file = path.join(screenshotDir, `${name}.png`);
  await page.screenshot({ path: file });
  return file;
}

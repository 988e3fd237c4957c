// The browser tests, one file at a time (each starts its own chromium; CI has two cores):
//   node tests/web/run.mjs [FILE.test.mjs ...]
// They need the web build (build/web/site, from `./run web --no-serve`), the npm packages of this
// folder (`npm ci`) and Debian's chromium.
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { chromiumPath, siteDir } from './support/harness.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const problems = [];
if (!existsSync(path.join(here, 'node_modules', 'puppeteer-core'))) problems.push(`no puppeteer-core: run npm ci in ${here}`);
if (!existsSync(chromiumPath())) problems.push(`no chromium at ${chromiumPath()} (apt-get install chromium, or set VELOMIR_CHROMIUM)`);
if (!existsSync(path.join(siteDir, 'index.html'))) problems.push(`no web build in ${siteDir} (./run web --no-serve)`);
if (problems.length) {
  for (const problem of problems) console.error(`velomir: ${problem}`);
  process.exit(1);
}

const files = process.argv.length > 2 ? process.argv.slice(2)
  : readdirSync(here).filter((f) => f.endsWith('.test.mjs')).sort().map((f) => path.join(here, f));
const started = Date.now();
const run = spawnSync(process.execPath, ['--test', '--test-concurrency=1', ...files], { stdio: 'inherit' });
console.error(`velomir: browser tests took ${((Date.now() - started) / 1000).toFixed(0)} s`);
process.exit(run.status ?? 1);

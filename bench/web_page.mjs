// Runs `?simulate&level=N&autoplay&seed=S` in the page, in headless chromium, and prints the JSON
// line it printed (window.velomir.stdout), one per level:
//   node bench/web_page.mjs URL SEED LEVEL...
// puppeteer-core comes from tests/web's packages (npm ci there), or from VELOMIR_WEB_MODULES.
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const modules = process.env.VELOMIR_WEB_MODULES || fileURLToPath(new URL('../tests/web', import.meta.url));
let puppeteer;
try {
  puppeteer = createRequire(path.join(modules, 'package.json'))('puppeteer-core');
} catch {
  process.stderr.write(`velomir: puppeteer-core is not in ${modules}/node_modules (npm ci there)\n`);
  process.exit(1);
}

const [url, seed, ...levels] = process.argv.slice(2);
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid && process.getuid() === 0)
  args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.VELOMIR_CHROMIUM || '/usr/bin/chromium', headless: 'new', args });
let failed = false;
try {
  for (const level of levels) {
    // A context of its own for each run: a fresh save, as the native run's fresh data folder.
    const context = await (browser.createBrowserContext ?? browser.createIncognitoBrowserContext).call(browser);
    const page = await context.newPage();
    await page.goto(`${url}?simulate&level=${level}&autoplay&seed=${seed}`);
    // A level flies in seconds natively; the page gets ten minutes (a loaded machine, SwiftShader).
    await page.waitForFunction(() => window.velomir && ['ended', 'refused'].includes(window.velomir.state),
                               { timeout: 600000, polling: 200 });
    const result = await page.evaluate(() => ({ stdout: velomir.stdout, error: velomir.error, log: velomir.log }));
    const line = result.stdout.find((l) => l.startsWith('{'));
    if (line) {
      process.stdout.write(line + '\n');
    } else {
      failed = true;
      process.stderr.write(`velomir: level ${level} printed no result in the page: ${result.error ?? ''}\n` +
                           result.log.slice(-10).join('\n') + '\n');
    }
    await context.close();
  }
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);

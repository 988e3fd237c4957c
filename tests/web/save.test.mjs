// The browser host's save folder on its own page (fixtures/save): what is written to /velomir
// outlives the browser through IndexedDB, copied out coalesced, and a browser that refuses
// IndexedDB leaves the page running with one notice and no save claimed.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { buildSaveFixture } from './support/fixtures.mjs';
import { browse, newProfile, readVelomir, serve, waitFor } from './support/harness.mjs';

let server;
before(async () => {
  server = await serve(buildSaveFixture());
});
after(() => server?.close());

const ended = (page, what) => waitFor(page, what, () => window.velomir.state === 'ended', { deadlineMs: 30000 });

test('a burst of writes is copied out once and is there after the browser restarts', { timeout: 120000 }, async (t) => {
  const profile = newProfile();
  t.after(() => import('node:fs').then((fs) => fs.rmSync(profile, { recursive: true, force: true })));
  {
    const { page, close } = await browse(t, 'save-burst', { profile });
    await page.goto(`${server.url}?writes=40`);
    await ended(page, 'the first page ran');
    await waitFor(page, 'the copy to IndexedDB', () => window.velomir.saves >= 1, { deadlineMs: 20000 });
    const v = await readVelomir(page);
    assert.deepEqual(v.stdout, ['count 0', 'wrote 40 kept 0'], 'nothing is kept before the browser had its turn');
    assert.equal(v.saves, 1, 'forty writes in one turn make one copy');
    assert.equal(v.saveProblem, null);
    assert.ok(!page.consoleLines.concat(v.log).some((l) => l.includes('in flight at once')), 'copies never overlap');
    await close();
  }
  const { page } = await browse(t, 'save-restarted', { profile });
  await page.goto(`${server.url}?writes=1`);
  await ended(page, 'the page after the restart ran');
  assert.equal((await readVelomir(page)).stdout[0], 'count 40', 'the last write of the burst was kept');
});

// Each is set up before the page's own scripts run.
const refusals = [
  {
    name: 'no IndexedDB at all',
    shot: 'no-indexeddb',
    setup: () => Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }),
  },
  {
    name: 'IndexedDB refusing to open (private browsing)',
    shot: 'private-browsing',
    setup: () => {
      IDBFactory.prototype.open = function () {
        const request = {};
        setTimeout(() => request.onerror?.({ target: { error: new DOMException('refused', 'InvalidStateError') } }), 0);
        return request;
      };
    },
  },
  {
    name: 'a quota used up',
    shot: 'full-quota',
    setup: () => {
      IDBObjectStore.prototype.put = function () {
        throw new DOMException('the quota is used up', 'QuotaExceededError');
      };
    },
  },
];

for (const refusal of refusals) {
  test(`with ${refusal.name} the page runs on and says once that progress cannot be kept`, { timeout: 60000 }, async (t) => {
    const { page } = await browse(t, `save-${refusal.shot}`);
    await page.evaluateOnNewDocument(refusal.setup);
    await page.goto(`${server.url}?writes=3`);
    await ended(page, 'the page ran');
    await waitFor(page, 'the notice', () => window.velomir.saveProblem !== null, { deadlineMs: 20000 });
    const v = await readVelomir(page);
    assert.equal(v.stdout.at(-1), 'wrote 3 kept 0');
    assert.equal(v.saves, 0, 'no save is claimed');
    assert.equal(v.log.filter((l) => l.includes('Progress cannot be kept')).length, 1, v.log.join('\n'));
    assert.equal(await page.$$eval('#velomir-save-problem', (notes) => notes.length), 1, 'shown once on the page');
  });
}

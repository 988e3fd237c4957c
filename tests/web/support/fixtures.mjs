// The small pages the browser tests build for themselves with Debian's emcc, into build/web-tests/.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readdirSync } from 'node:fs';
import { homedir } from 'node:os';
import path from 'node:path';
import { outDir, repo } from './harness.mjs';

// The newest cached build of a web library (tools/web/build-deps.sh makes them).
function webDep(source) {
  const cache = path.join(process.env.XDG_CACHE_HOME || path.join(homedir(), '.cache'), 'velomir', 'web-deps');
  const found = existsSync(cache) ? readdirSync(cache).filter((d) => d.startsWith(`${source}-`)).sort() : [];
  if (found.length === 0) throw new Error(`${source} is not in ${cache}: run tools/web/build-deps.sh`);
  return path.join(cache, found[found.length - 1]);
}

// The save folder's page: tests/web/fixtures/save with the browser host's save code and the log.
export function buildSaveFixture() {
  const dir = path.join(outDir, 'save');
  mkdirSync(dir, { recursive: true });
  const spdlog = webDep('spdlog');
  const fmt = webDep('fmtlib');
  const src = (file) => path.join(repo, 'src', file);
  execFileSync('emcc', [
    '-std=c++20', '-O1', `-I${path.join(repo, 'src')}`,
    `-I${spdlog}/include`, `-I${fmt}/include`, '-DSPDLOG_COMPILED_LIB', '-DSPDLOG_FMT_EXTERNAL',
    path.join(repo, 'tests/web/fixtures/save/main.cpp'),
    src('platform/host/web/WebSave.cpp'), src('platform/core/SaveWrites.cpp'), src('platform/core/Log.cpp'),
    `-L${spdlog}/lib`, `-L${fmt}/lib`, '-lspdlog', '-lfmt',
    '--js-library', src('platform/host/web/WebSave.js'), '-lidbfs.js',
    '-o', path.join(dir, 'save.js'),
  ], { stdio: ['ignore', 'inherit', 'inherit'], env: { ...process.env, NODE_PATH: process.env.NODE_PATH || '/usr/share/nodejs' } });
  copyFileSync(path.join(repo, 'tests/web/fixtures/save/index.html'), path.join(dir, 'index.html'));
  return dir;
}

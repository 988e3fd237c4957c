#!/usr/bin/env node
// Serves the built page (build/web/site) over plain http: Node's own http module, no framework.
//   node tools/web/serve.mjs --root build/web/site [--port N] [--host 0.0.0.0]
// 127.0.0.1 by default; --host 0.0.0.0 reaches it from a phone on the same network. Port 0 takes a
// free one. The page needs no cross-origin isolation (it has no threads), so none is sent.
import { createServer } from 'node:http';
import { createReadStream, promises as fs } from 'node:fs';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

function usage(message) {
  process.stderr.write(`velomir: ${message}\n` +
    'usage: node tools/web/serve.mjs --root DIR [--port N] [--host ADDRESS]\n');
  process.exit(2);
}

function parse(argv) {
  const options = { root: null, port: 8080, host: '127.0.0.1' };
  for (let i = 0; i < argv.length; i++) {
    const name = argv[i];
    const value = argv[i + 1];
    if (!['--root', '--port', '--host'].includes(name))
      usage(`unknown option ${name}`);
    if (value === undefined || value === '')
      usage(`${name} needs a value`);
    i++;
    if (name === '--root') options.root = path.resolve(value);
    if (name === '--host') options.host = value;
    if (name === '--port') {
      if (!/^\d+$/.test(value) || Number(value) > 65535)
        usage(`--port must be a whole number from 0 to 65535, not "${value}"`);
      options.port = Number(value);
    }
  }
  if (!options.root)
    usage('--root is required');
  return options;
}

const options = parse(process.argv.slice(2));

// The file a request names inside the root, or null when it names none (or leaves the root).
async function resolve(urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  const file = path.join(options.root, path.normalize(decoded));
  if (file !== options.root && !file.startsWith(options.root + path.sep))
    return null;
  try {
    const stat = await fs.stat(file);
    if (stat.isDirectory()) {
      const index = path.join(file, 'index.html');
      return { file: index, stat: await fs.stat(index) };
    }
    return stat.isFile() ? { file, stat } : null;
  } catch {
    return null;
  }
}

const server = createServer(async (request, response) => {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' });
    response.end();
    return;
  }
  const url = new URL(request.url, 'http://localhost');
  const found = await resolve(url.pathname);
  if (!found) {
    response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
    response.end('not found\n');
    return;
  }
  const { file, stat } = found;
  // A rebuild changes any file at any time: the browser keeps each but asks whether it changed
  // (a 304 costs nothing next to the asset package).
  const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
  const headers = {
    'Content-Type': TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream',
    'Cache-Control': 'no-cache',
    ETag: tag,
    'Last-Modified': stat.mtime.toUTCString(),
  };
  if (request.headers['if-none-match'] === tag) {
    response.writeHead(304, headers);
    response.end();
    return;
  }
  headers['Content-Length'] = stat.size;
  response.writeHead(200, headers);
  if (request.method === 'HEAD') {
    response.end();
    return;
  }
  createReadStream(file).on('error', () => response.destroy()).pipe(response);
});

server.on('error', (error) => {
  process.stderr.write(`velomir: cannot serve on ${options.host}:${options.port}: ${error.message}\n`);
  process.exit(1);
});
server.listen(options.port, options.host, () => {
  const { port } = server.address();
  const shown = options.host === '0.0.0.0' || options.host === '::' ? '127.0.0.1' : options.host;
  process.stdout.write(`velomir: serving the game at http://${shown}:${port}/\n`);
  if (shown !== options.host)
    process.stdout.write(`velomir: listening on every interface (${options.host}): from another device, ` +
                         `use this machine's address on the network with port ${port}\n`);
});
for (const signal of ['SIGINT', 'SIGTERM'])
  process.on(signal, () => server.close(() => process.exit(0)));

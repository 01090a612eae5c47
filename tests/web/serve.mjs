// A small static file server for the site folder, on 127.0.0.1 only: what
// tools/web.sh serves, what the browser tests and the benchmark load.
//   node tests/web/serve.mjs FOLDER [PORT]
// Files go out gzip-compressed to clients that accept it, as most web
// servers send them, with an ETag; `stats` counts the bytes of the bodies.
// `firstScript`, for the tests and the benchmark, is put in every page as
// its first script, where a browser's driver cannot run one before the
// page's own; `pageHeaders` go out with every page (a policy that a server
// sends as a header, for one); `holdFiles` (ms) holds back every file but
// the pages for that long, as a slow network would.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {createHash} from 'node:crypto';
import {gzipSync} from 'node:zlib';
import {fileURLToPath} from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
};

export function serve(folder, {port = 0, host = '127.0.0.1', firstScript = null, pageHeaders = {},
                               holdFiles = 0} = {}) {
  const root = resolve(folder);
  const stats = {requests: [], bytes: 0};
  const gzipped = new Map();
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    let file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    if (path.endsWith('/')) file = join(file, 'index.html');
    if (holdFiles && extname(file) !== '.html') await new Promise((done) => setTimeout(done, holdFiles));
    let body;
    try {
      body = await readFile(file);
    } catch {
      res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
      return;
    }
    if (firstScript && extname(file) === '.html') {
      body = Buffer.from(body.toString('utf8').replace(/<head>/i, `<head><script>${firstScript}</script>`));
    }
    // Browsers keep what they got and ask again each time (the service
    // worker's fetches too); an unchanged file costs a 304.
    const etag = '"' + createHash('sha256').update(body).digest('base64url').slice(0, 22) + '"';
    const headers = {
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      'ETag': etag,
      ...(extname(file) === '.html' ? pageHeaders : {}),
    };
    if (req.headers['if-none-match'] === etag) {
      stats.requests.push({path, bytes: 0, status: 304});
      res.writeHead(304, headers).end();
      return;
    }
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      // Compressed once a file, as servers that precompress do.
      const key = file + etag;
      if (!gzipped.has(key)) gzipped.set(key, gzipSync(body, {level: 9}));
      body = gzipped.get(key);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    stats.requests.push({path, bytes: body.length, status: 200});
    stats.bytes += body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => {
      const address = server.address();
      done({
        url: `http://${host}:${address.port}/`,
        stats,
        close: () => new Promise((closed) => {
          server.closeAllConnections?.();
          server.close(() => closed());
        }),
      });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [folder, port] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node tests/web/serve.mjs FOLDER [PORT]');
    process.exit(2);
  }
  const s = await serve(folder, {port: port === undefined ? 8000 : Number(port)});
  console.log(`Serving ${folder} on ${s.url} (Ctrl+C stops)`);
}

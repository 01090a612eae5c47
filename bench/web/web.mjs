// Benchmark of the browser build (build/web/site, from tools/web.sh) in
// Debian's Chromium, beside a minimal three.js page that draws one cube,
// measured in the same run. By hand, not in CI:
//   (cd bench/web && npm ci) && node bench/web/web.mjs [--runs N] [--json FILE]
// Figures:
//   bytes      what a first visit transfers, gzip-compressed as the server
//              sends it: what the first frame needs, and everything
//   first      navigation start to the first animation frame whose content
//              is complete (ms, over loopback, fresh context each run)
//   idle       over 10 s of waiting for a click: main-thread task time
//              (Performance.getMetrics) and the page's wake-ups (timers,
//              animation frames, script calls and events in a trace)
//   click      pointer release to the canvas drawn (ms), and to the next
//              animation frame
import {copyFileSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {execFileSync} from 'node:child_process';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {serve} from '../../tests/web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const RUNS = Number(option('--runs', 10));
const site = resolve(process.env.CUBENET_WEB_SITE || `${root}/build/web/site`);
const chromiumPath = process.env.CUBENET_CHROMIUM ||
    execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const VIEWPORT = {width: 1280, height: 800};
const IDLE_MS = 10000;

// The three.js page with the two files of three.js that it imports.
const threeDir = mkdtempSync(join(tmpdir(), 'cubenet-bench-three-'));
copyFileSync(join(here, 'three.html'), join(threeDir, 'index.html'));
// A page that polls a timer every 16 ms, as a wait by sleeping in a loop
// would: it shows what the idle figures count.
writeFileSync(join(threeDir, 'poll.html'),
              '<!doctype html><title>poll</title><script>window.__rendered = true;' +
              '(function poll() { setTimeout(poll, 16); })();</script>');
for (const f of ['three.module.min.js', 'three.core.min.js']) {
  copyFileSync(join(here, 'node_modules/three/build', f), join(threeDir, f));
}

// Marks, in every page, the first animation frame at which the content is
// complete: for cubenet a pixel of the OK button, the last thing drawn; for
// three.js the page's own flag after its render. Counts releases and draws
// for the click figures. Nothing in the pages under test is changed.
const probe = () => {
  const b = window.__bench = {frame: null, releases: [], draws: []};
  const draw = CanvasRenderingContext2D.prototype.drawImage;
  CanvasRenderingContext2D.prototype.drawImage = function (...a) {
    b.draws.push(performance.now());
    return draw.apply(this, a);
  };
  addEventListener('pointerup', (e) => b.releases.push(e.timeStamp), true);
  const complete = () => {
    if (window.__rendered) return true;
    const c = document.getElementById('screen');
    if (!c || c.hidden || !c.width) return false;
    const s = Math.max(1, Math.min(Math.floor(c.width / 640), Math.floor(c.height / 400)));
    const x = Math.trunc((c.width - 640 * s) / 2) + 188 * s;
    const y = Math.trunc((c.height - 400 * s) / 2) + 212 * s;
    const d = c.getContext('2d').getImageData(x, y, 1, 1).data;
    return d[0] === 238 && d[1] === 242 && d[2] === 250;
  };
  const poll = (t) => {
    if (complete()) b.frame = t;
    else requestAnimationFrame(poll);
  };
  requestAnimationFrame(poll);
};

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const kb = (n) => (n / 1024).toFixed(1) + ' KB';

async function openPage(browser, url) {
  const context = await browser.newContext({viewport: VIEWPORT});
  await context.addInitScript(probe);
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.__bench && window.__bench.frame !== null,
                             null, {timeout: 20000});
  return {context, page};
}

async function bytes(browser, name, server, firstFrameFiles) {
  server.stats.requests.length = 0;
  const {context, page} = await openPage(browser, server.url);
  await page.waitForTimeout(1500);  // the service worker's install, if any
  const reqs = server.stats.requests;
  // Each file once, as the page itself first asked for it.
  const first = firstFrameFiles.map((f) => reqs.find((r) => r.path === f)).filter(Boolean);
  const out = {
    firstFrame: first.reduce((a, r) => a + r.bytes, 0),
    all: reqs.reduce((a, r) => a + r.bytes, 0),
    requests: reqs.map((r) => `${r.path} ${r.status} ${r.bytes}`),
  };
  await context.close();
  console.log(`${name}: first frame ${kb(out.firstFrame)} gzip (${first.length} files), ` +
              `first visit ${kb(out.all)} in ${reqs.length} requests: ${out.requests.join(', ')}`);
  return out;
}

async function firstFrame(browser, name, url) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const {context, page} = await openPage(browser, url);
    times.push(await page.evaluate(() => window.__bench.frame));
    await context.close();
  }
  console.log(`${name}: navigation to first complete frame, median ${median(times).toFixed(1)} ms ` +
              `(min ${Math.min(...times).toFixed(1)}, max ${Math.max(...times).toFixed(1)}, ` +
              `${RUNS} runs)`);
  return times;
}

const WAKE_UPS = new Set(['TimerFire', 'FireAnimationFrame', 'FunctionCall', 'EventDispatch',
                          'FireIdleCallback', 'v8.callFunction']);

async function idle(name, url) {
  // A browser of its own, so that the trace holds this page alone.
  const browser = await chromium.launch({executablePath: chromiumPath, args: GL});
  const {context, page} = await openPage(browser, url);
  await page.waitForTimeout(2000);  // settle: the service worker, the first frames
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async () => Object.fromEntries(
      (await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  await browser.startTracing(page, {categories: ['devtools.timeline', 'v8.execute']});
  const before = await metric();
  await page.waitForTimeout(IDLE_MS);
  const after = await metric();
  const trace = JSON.parse((await browser.stopTracing()).toString());
  const events = (trace.traceEvents || trace).filter((e) => WAKE_UPS.has(e.name) && e.ph !== 'E');
  const counts = {};
  for (const e of events) counts[e.name] = (counts[e.name] || 0) + 1;
  const out = {
    taskMs: (after.TaskDuration - before.TaskDuration) * 1000,
    scriptMs: (after.ScriptDuration - before.ScriptDuration) * 1000,
    wakeUps: events.length,
    counts,
  };
  await browser.close();
  console.log(`${name}: over ${IDLE_MS / 1000} s idle, main-thread tasks ${out.taskMs.toFixed(2)} ms ` +
              `(${(out.taskMs / IDLE_MS * 100).toFixed(3)} % of a core), script ` +
              `${out.scriptMs.toFixed(2)} ms, wake-ups ${out.wakeUps} ${JSON.stringify(counts)}`);
  return out;
}

async function clicks(browser, url) {
  const {context, page} = await openPage(browser, url);
  const drawn = [], framed = [];
  // Edge 1's marker, at the page's scale.
  const at = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const s = Math.max(1, Math.min(Math.floor(c.width / 640), Math.floor(c.height / 400)));
    const r = c.width / c.getBoundingClientRect().width;
    return [(Math.trunc((c.width - 640 * s) / 2) + 30 * s + s / 2) / r,
            (Math.trunc((c.height - 400 * s) / 2) + 190 * s + s / 2) / r];
  });
  for (let i = 0; i < 2 * RUNS; i++) {
    await page.evaluate(() => {
      window.__bench.draws.length = 0;
      window.__bench.releases.length = 0;
    });
    await page.mouse.click(at[0], at[1]);
    const t = await page.evaluate(() => new Promise((done) => {
      const b = window.__bench;
      const check = () => {
        if (b.releases.length && b.draws.length) {
          const release = b.releases[0];
          const draw = b.draws[b.draws.length - 1];
          requestAnimationFrame((frame) => done([draw - release, frame - release]));
        } else {
          setTimeout(check, 5);
        }
      };
      check();
    }));
    drawn.push(t[0]);
    framed.push(t[1]);
    await page.waitForTimeout(50);
  }
  await context.close();
  console.log(`cubenet: release to canvas drawn, median ${median(drawn).toFixed(2)} ms ` +
              `(max ${Math.max(...drawn).toFixed(2)}); to the next animation frame, median ` +
              `${median(framed).toFixed(2)} ms (max ${Math.max(...framed).toFixed(2)}), ` +
              `${drawn.length} clicks`);
  return {drawn, framed};
}

// WebGL in headless Chromium without a GPU.
const GL = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

const ours = await serve(site);
const three = await serve(threeDir);
const browser = await chromium.launch({executablePath: chromiumPath, args: GL});
const version = browser.version();
console.log(`Chromium ${version}, viewport ${VIEWPORT.width}x${VIEWPORT.height}, ${RUNS} runs`);
const results = {chromium: version, viewport: VIEWPORT, runs: RUNS};
try {
  results.bytes = {
    cubenet: await bytes(browser, 'cubenet', ours, ['/', '/cubenet.js', '/cubenet.wasm']),
    three: await bytes(browser, 'three.js', three,
                       ['/', '/three.module.min.js', '/three.core.min.js']),
  };
  results.first = {
    cubenet: await firstFrame(browser, 'cubenet', ours.url),
    three: await firstFrame(browser, 'three.js', three.url),
  };
  results.click = await clicks(browser, ours.url);
  await browser.close();
  results.idle = {
    cubenet: await idle('cubenet', ours.url),
    three: await idle('three.js', three.url),
    poll: await idle('a page polling every 16 ms', three.url + 'poll.html'),
  };
} finally {
  await browser.close().catch(() => {});
  await ours.close();
  await three.close();
  rmSync(threeDir, {recursive: true, force: true});
}
const json = option('--json');
if (json) writeFileSync(json, JSON.stringify(results, null, 2));

// Benchmark of the browser build (build/web/site, from tools/web.sh) in the
// three engines of the browser tests (Chromium, Firefox, WebKit, driven
// through tests/web/support/engines.mjs), beside a minimal three.js page that
// draws one cube, measured in the same run. By hand, not in CI:
//   (cd tests/web && npm ci) && (cd bench/web && npm ci)
//   node bench/web/web.mjs [--runs N] [--json FILE] [--engines chromium,firefox,webkit]
//                          [--figures bytes,first,click,idle,fold,full,slow]
//                          [--before FOLDER]
// Figures:
//   bytes      what a first visit transfers, gzip-compressed as the server
//              sends it: what the first frame needs (FIRST_FRAME), file by
//              file, and everything (Chromium)
//   first      navigation start to the first complete frame: the end of
//              the first rendering in which the page's content is complete
//              (ms, over loopback, a fresh page each run, the engines and
//              pages taken in turn within each run), beside the floor, a
//              static page whose script draws one 640 x 400 canvas
//              (floor.html), and the ratio of the two; for cubenet also when
//              the program was instantiated and when its first drawing
//              reached the canvas
//   click      pointer release to the canvas drawn (ms), and to the next
//              animation frame
//   idle       over 10 s of waiting for a click: the callbacks that the
//              page's timers, animation frames and events ran (each engine),
//              and in Chromium the main thread's task time and a trace's
//              wake-ups
//   fold       the explorer (?mode=explore): an answer of No.7 cut and OK
//              clicked, the canvas's drawings of the fold (of 91 frames,
//              20 ms apart), how many a rendering showed before the next
//              one, their rate and longest gap; then the idle figures as
//              above, from 0.5 s after the fold
//   full       in a 3840 x 2160 viewport (a 4K screen in full screen, the
//              picture 3456 x 2160): the same click figures, and a new
//              problem drawn whole (End, then the end line's button: from
//              its click to the last drawing of the canvas)
//   slow       a first visit on Slow 3G (400 kbps, a 2 s round trip) with
//              the CPU slowed four times (Chromium's own throttling), served
//              gzipped: navigation to the first paint (the page's first
//              contentful paint, and when the loading line's picture was
//              painted) and to the first problem (its first complete frame,
//              as above)
// With --before FOLDER, the site folder of another build (built the same
// way) is measured beside this one in the same run: its bytes, its first
// frames and folds taken in turn with this one's, its slow visits too.
import {copyFileSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {serve} from '../../tests/web/serve.mjs';
import {here, option, root} from './command_line.mjs';
import {ERROR_PROBE, engines, sleep} from '../../tests/web/support/engines.mjs';

const RUNS = Number(option('--runs', 10));
const FIGURES = new Set(option('--figures', 'bytes,first,click,idle,fold,full,slow').split(','));
const site = resolve(process.env.CUBENET_WEB_SITE || `${root}/build/web/site`);
const VIEWPORT = {width: 1280, height: 800};
// What cubenet's first frame needs: the page, its script and style that
// start the program and lay out the canvas, the loading line shown until
// then, and the program.
// Builds that had the style and the loading line in files of their own ask
// for them too, and each file counts where the page asked for it.
const FIRST_FRAME = ['/', '/page.css', '/text/loading.png', '/page.js', '/cubenet.js', '/cubenet.wasm'];
const IDLE_MS = 10000;

// The three.js page with the two files of three.js that it imports.
const threeDir = mkdtempSync(join(tmpdir(), 'cubenet-bench-three-'));
copyFileSync(join(here, 'three.html'), join(threeDir, 'index.html'));
copyFileSync(join(here, 'floor.html'), join(threeDir, 'floor.html'));
// A page that polls a timer every 16 ms, as a wait by sleeping in a loop
// would: it shows what the idle figures count.
writeFileSync(join(threeDir, 'poll.html'),
              '<!doctype html><html><head><title>poll</title></head><body><script>' +
              'window.__rendered = true; (function poll() { setTimeout(poll, 16); })();</script></body></html>');
for (const f of ['three.module.min.js', 'three.core.min.js']) {
  copyFileSync(join(here, 'node_modules/three/build', f), join(threeDir, f));
}

// The probe, the first script of every page (put there by the server, the
// same way in every engine: WebDriver classic has no script before the
// page's own). It marks the first animation frame at which the content is
// complete: for cubenet a pixel of the OK button, the last thing drawn; for
// three.js the page's own flag after its render; and for cubenet the
// program's instantiation and its first upload to a canvas. It counts
// releases and draws for the click figures, and while `counting` the
// callbacks that the page's timers, frames, observers and event listeners
// run. Nothing else in the pages under test is changed.
const PROBE = `(function () {
  var b = window.__bench = {frame: null, releases: [], draws: [], resizes: [], marks: {},
                            counting: false, wakeups: 0};
  var now = function () { return performance.now(); };
  var P = CanvasRenderingContext2D.prototype;
  var draw = P.drawImage, put = P.putImageData;
  P.drawImage = function () { b.draws.push(now()); return draw.apply(this, arguments); };
  // The picture's own canvas at a whole scale, and between them the
  // program's window pixels on the page's canvas.
  P.putImageData = function () {
    if (b.marks.put === undefined) b.marks.put = now();
    b.draws.push(now());
    return put.apply(this, arguments);
  };
  // The device pixel under the centre of surface pixel (x, y) on a w x h
  // canvas, where the page places the picture: as large as it fits (a
  // whole multiple where that is what fits).
  b.at = function (w, h, x, y) {
    var pw = w, ph = Math.floor((2 * w * 400 + 640) / 1280);
    if (w * 400 > h * 640) {
      pw = Math.floor((2 * h * 640 + 400) / 800);
      ph = h;
    }
    if (pw % 640 === 0 && ph === (pw / 640) * 400) {
      var s = Math.max(1, Math.min(Math.floor(w / 640), Math.floor(h / 400)));
      pw = 640 * s;
      ph = 400 * s;
    }
    return [Math.trunc((w - pw) / 2) + Math.floor(((2 * x + 1) * pw) / 1280),
            Math.trunc((h - ph) / 2) + Math.floor(((2 * y + 1) * ph) / 800)];
  };
  ['instantiate', 'instantiateStreaming'].forEach(function (n) {
    var f = WebAssembly[n];
    if (f) WebAssembly[n] = function () {
      return f.apply(this, arguments).then(function (r) {
        if (b.marks.wasm === undefined) b.marks.wasm = now();
        return r;
      });
    };
  });
  var counted = function (fn) {
    if (typeof fn !== 'function') return fn;
    return function () {
      if (b.counting) b.wakeups++;
      return fn.apply(this, arguments);
    };
  };
  ['setTimeout', 'setInterval', 'requestAnimationFrame', 'requestIdleCallback'].forEach(function (n) {
    var f = window[n];
    if (f) window[n] = function (fn) {
      var a = Array.prototype.slice.call(arguments);
      a[0] = counted(fn);
      return f.apply(window, a);
    };
  });
  var wrapped = new WeakMap();
  var E = EventTarget.prototype, add = E.addEventListener, remove = E.removeEventListener;
  E.addEventListener = function (type, fn, o) {
    if (typeof fn === 'function' && !wrapped.has(fn)) wrapped.set(fn, counted(fn));
    return add.call(this, type, wrapped.get(fn) || fn, o);
  };
  E.removeEventListener = function (type, fn, o) {
    return remove.call(this, type, wrapped.get(fn) || fn, o);
  };
  var RO = window.ResizeObserver;
  if (RO) {
    window.ResizeObserver = function (fn) { return new RO(counted(fn)); };
  }
  // The page's first contentful paint, and when the loading line's
  // picture (named by its alt) was first painted.
  if (window.PerformanceObserver) {
    try {
      new PerformanceObserver(function (list) {
        list.getEntries().forEach(function (e) {
          if (e.entryType === 'paint' && e.name === 'first-contentful-paint') b.marks.fcp = e.startTime;
          var alt = e.element && e.element.alt;
          if (e.entryType === 'largest-contentful-paint' && alt === '読み込んでいます…' &&
              b.marks.loadingLine === undefined) {
            b.marks.loadingLine = e.renderTime || e.startTime;
          }
        });
      }).observe({entryTypes: ['paint', 'largest-contentful-paint']});
    } catch (e) {}
  }
  add.call(window, 'pointerup', function (e) { b.releases.push(e.timeStamp); }, true);
  add.call(window, 'resize', function (e) { b.resizes.push(e.timeStamp); }, true);
  var complete = function () {
    if (window.__rendered) return true;
    var c = document.getElementById('screen');
    if (!c || c.hidden || !c.width) return false;
    var at = b.at(c.width, c.height, 188, 212);
    var d = c.getContext('2d').getImageData(at[0], at[1], 1, 1).data;
    return d[0] === 238 && d[1] === 242 && d[2] === 250;
  };
  // The first complete frame: the first rendering in which the canvas
  // holds the whole first screen, taken once that rendering has run (a task
  // posted from it runs after its paint). Not its animation frame's time
  // stamp, which is the frame's start, before the page's own drawing in
  // the same frame. The check comes late in each rendering, after every
  // animation frame callback (the page's drawing among them): in a resize
  // observer's callback, for a box resized in each animation frame.
  var frame = window.requestAnimationFrame.bind(window);
  var box = document.createElement('div');
  box.style.cssText = 'position: fixed; left: 0; top: 0; height: 1px; width: 1px; visibility: hidden';
  var wide = false, seen = false, started = null;
  var after = new MessageChannel();
  after.port1.onmessage = function () { b.frame = now(); };
  new RO(function () {
    if (seen || !complete()) return;
    seen = true;
    b.marks.frameStart = started;
    b.marks.complete = now();
    after.port2.postMessage(0);
  }).observe(box);
  var poll = function (t) {
    started = t;
    if (!box.parentNode) document.documentElement.appendChild(box);
    box.style.width = (wide = !wide) ? '2px' : '1px';
    if (!seen) frame(poll);
  };
  frame(poll);
})();`;

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const kb = (n) => (n / 1024).toFixed(1) + ' KB';
const ms = (v) => v.toFixed(1);
const spread = (v) => `median ${ms(median(v))} ms (min ${ms(Math.min(...v))}, max ${ms(Math.max(...v))})`;

async function openPage(engine, url, viewport = VIEWPORT) {
  const page = await engine.open({viewport});
  try {
    await page.goto(url);
    const done = await page.waitFor(() => window.__bench && window.__bench.frame !== null, null, 20000);
    if (!done) throw new Error(`${engine.title}: no complete frame of ${url}`);
  } catch (e) {
    await page.close();
    throw e;
  }
  return page;
}

async function bytes(engine, name, server, firstFrameFiles) {
  server.stats.requests.length = 0;
  const page = await engine.open({viewport: VIEWPORT});
  await page.goto(server.url);
  await page.waitFor(() => document.readyState === 'complete');
  await sleep(1500);  // the service worker's install, if any
  const reqs = server.stats.requests;
  // Each file once, as the page itself first asked for it.
  const first = firstFrameFiles.map((f) => reqs.find((r) => r.path === f)).filter(Boolean);
  const out = {
    firstFrame: first.reduce((a, r) => a + r.bytes, 0),
    files: Object.fromEntries(first.map((r) => [r.path, r.bytes])),
    all: reqs.reduce((a, r) => a + r.bytes, 0),
    requests: reqs.map((r) => `${r.path} ${r.status} ${r.bytes}`),
  };
  await page.close();
  console.log(`${name}: first frame ${kb(out.firstFrame)} gzip, ${out.firstFrame} bytes in ${first.length} ` +
              `files (${first.map((r) => `${r.path} ${r.bytes}`).join(', ')}); ` +
              `first visit ${kb(out.all)} in ${reqs.length} requests: ${out.requests.join(', ')}`);
  return out;
}

// Whether the engine draws WebGL here (headless Firefox has none without a
// GPU): the three.js page needs it.
async function hasWebGL(engine) {
  const page = await engine.open({viewport: VIEWPORT});
  try {
    await page.goto(three.url + 'poll.html');
    return await page.evaluate(() => !!document.createElement('canvas').getContext('webgl'));
  } finally {
    await page.close();
  }
}

// The pages that `engine` can load.
const pagesOf = (engine, pages) => pages.filter(([name]) => name !== 'three.js' || engine.webgl);

// RUNS rounds; in each, every engine loads every page once, in turn.
async function firstFrames(list, pages) {
  const out = {};
  for (const e of list) {
    for (const [name] of pagesOf(e, pages)) {
      out[`${e.name} ${name}`] = {first: [], frameStart: [], wasm: [], put: [], failed: []};
    }
  }
  for (let run = 0; run < RUNS; run++) {
    for (const engine of list) {
      for (const [name, url] of pagesOf(engine, pages)) {
        const o = out[`${engine.name} ${name}`];
        // A load whose page stopped with an error (a trap of the program)
        // is counted apart, with its error, and leaves no figure.
        const page = await engine.open({viewport: VIEWPORT});
        let b = null;
        try {
          await page.goto(url);
          if (await page.waitFor(() => window.__bench && window.__bench.frame !== null, null, 20000)) {
            b = await page.evaluate(() => ({frame: window.__bench.frame, ...window.__bench.marks}));
          }
        } finally {
          const errors = await page.errors();
          if (!b || errors.length) o.failed.push(errors.join('; ') || 'no complete frame');
          await page.close();
        }
        if (!b) continue;
        o.first.push(b.frame);
        o.frameStart.push(b.frameStart);
        if (b.wasm !== undefined) o.wasm.push(b.wasm);
        if (b.put !== undefined) o.put.push(b.put);
      }
    }
  }
  for (const [key, o] of Object.entries(out)) {
    let line = `${key}: navigation to first complete frame, ${spread(o.first)}` +
               ` (that rendering's animation frame began at ${ms(median(o.frameStart))} ms)`;
    const floor = out[`${key.split(' ')[0]} floor`];
    if (floor && !key.endsWith(' floor')) {
      o.overFloor = median(o.first) / median(floor.first);
      line += `, ${o.overFloor.toFixed(2)}x the floor's`;
    }
    if (o.wasm.length) {
      line += `; program instantiated ${ms(median(o.wasm))} ms, first drawing on the canvas ` +
              `${ms(median(o.put))} ms`;
    }
    console.log(line + `, ${o.first.length} runs` +
                (o.failed.length ? `; ${o.failed.length} loads reported errors: ${o.failed.join(' | ')}` : ''));
  }
  return out;
}

async function clicks(engine, url, viewport = VIEWPORT, what = 'cubenet') {
  const page = await openPage(engine, url, viewport);
  const drawn = [], framed = [];
  // Edge 1's marker, where the page places the picture, at a whole CSS
  // pixel.
  const at = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const r = c.width / c.getBoundingClientRect().width;
    return window.__bench.at(c.width, c.height, 30, 190).map((v) => Math.floor((v + 0.5) / r));
  });
  for (let i = 0; i < 2 * RUNS; i++) {
    await page.evaluate(() => {
      window.__bench.draws.length = 0;
      window.__bench.releases.length = 0;
    });
    await page.click(at[0], at[1]);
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
    await sleep(50);
  }
  await page.close();
  console.log(`${engine.title} ${what}: release to canvas drawn, median ${median(drawn).toFixed(2)} ms ` +
              `(max ${Math.max(...drawn).toFixed(2)}); to the next animation frame, median ` +
              `${median(framed).toFixed(2)} ms (max ${Math.max(...framed).toFixed(2)}), ` +
              `${drawn.length} clicks`);
  return {drawn, framed};
}

// A new problem drawn whole: End, then the end line's button, which starts
// the program again on its first problem; from the button's click to the
// last drawing of the canvas after it (the canvas keeps its size).
async function wholePicture(engine, url, viewport) {
  const page = await openPage(engine, url, viewport);
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const end = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const r = c.width / c.getBoundingClientRect().width;
      return window.__bench.at(c.width, c.height, 520, 37).map((v) => Math.floor((v + 0.5) / r));
    });
    await page.click(end[0], end[1]);
    if (!(await page.waitFor(() => !document.getElementById('ended').hidden, null, 10000))) {
      throw new Error(`${engine.title}: End did not end the run`);
    }
    const began = await page.evaluate(() => {
      window.__bench.draws.length = 0;
      const t = performance.now();
      document.getElementById('again').click();
      return t;
    });
    await sleep(1000);
    times.push(await page.evaluate((t) => {
      const d = window.__bench.draws;
      return d.length ? d[d.length - 1] - t : NaN;
    }, began));
  }
  await page.close();
  console.log(`${engine.title} cubenet ${viewport.width}x${viewport.height}: a new problem drawn ` +
              `whole, ${spread(times)}`);
  return times;
}

const FULL = {width: 3840, height: 2160};

// Chromium's own network and CPU throttling, as its developer tools' Slow
// 3G: 400 kbps each way and 2 s added to every request's round trip.
const SLOW_3G = {offline: false, latency: 2000, downloadThroughput: 400 * 1000 / 8,
                 uploadThroughput: 400 * 1000 / 8};
const CPU_SLOWDOWN = 4;

// RUNS first visits on Slow 3G with the CPU slowed, of each site of
// `sites` ([name, server]) in turn, each on a fresh page (nothing cached,
// no service worker), the probe put in by the driver (addInitScript) so
// that its bytes are not sent on the slow network.
async function slow(engine, sites) {
  const out = {};
  for (const [name] of sites) out[name] = {fcp: [], loadingLine: [], first: [], order: []};
  for (let i = 0; i < RUNS; i++) {
    for (const [name, server] of sites) await slowVisit(engine, server.url, out[name]);
  }
  const ok = (v) => v.filter((x) => typeof x === 'number');
  for (const [name, o] of Object.entries(out)) {
    console.log(`${engine.title} cubenet${sites.length > 1 ? ` (${name})` : ''} on Slow 3G, CPU ` +
                `${CPU_SLOWDOWN}x slower: first contentful paint ${spread(ok(o.fcp))}; the loading line ` +
                `painted ${spread(ok(o.loadingLine))} (in ${ok(o.loadingLine).length} of ${RUNS} runs); ` +
                `the first problem ${spread(o.first)}; runs in turn: ${o.first.map((t) => ms(t)).join(', ')} ` +
                `ms; asked for by the first problem, and when each came whole (the last run): ` +
                `${o.order[o.order.length - 1]}`);
  }
  return out;
}

async function slowVisit(engine, url, out) {
  const page = await engine.open({viewport: VIEWPORT});
  try {
    await page.context.addInitScript(PROBE);
    await page.cdp.send('Network.enable');
    await page.cdp.send('Network.emulateNetworkConditions', SLOW_3G);
    await page.cdp.send('Emulation.setCPUThrottlingRate', {rate: CPU_SLOWDOWN});
    await page.goto(url);
    const done = await page.waitFor(() => window.__bench && window.__bench.frame !== null, null, 60000);
    if (!done) throw new Error(`${engine.title}: no complete frame of ${url} on Slow 3G`);
    const b = await page.evaluate(() => ({frame: window.__bench.frame, ...window.__bench.marks}));
    out.fcp.push(b.fcp);
    out.loadingLine.push(b.loadingLine);
    out.first.push(b.frame);
    // What the page had asked for by its first problem, and when each came
    // in whole (ms).
    out.order.push(await page.evaluate((frame) => performance.getEntriesByType('resource')
        .filter((r) => r.startTime <= frame)
        .map((r) => `${new URL(r.name).pathname.slice(1) || '/'} ${Math.round(r.responseEnd)}`)
        .join(', '), b.frame));
  } finally {
    await page.close();
  }
}

const WAKE_UPS = new Set(['TimerFire', 'FireAnimationFrame', 'FunctionCall', 'EventDispatch',
                          'FireIdleCallback', 'v8.callFunction']);

// The page's own callbacks over IDLE_MS, 2 s after its first frame; in
// Chromium also its main thread's task time and a trace of the renderer.
async function idle(engine, name, url, prepare = async () => {}) {
  const page = await openPage(engine, url);
  await sleep(2000);  // settle: the service worker, the first frames
  await prepare(page);
  const chromium = engine.name === 'chromium';
  let cdp, metric, browser;
  if (chromium) {
    cdp = page.cdp;
    await cdp.send('Performance.enable');
    metric = async () => Object.fromEntries(
        (await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    browser = page.context.browser();
    await browser.startTracing(page.page, {categories: ['devtools.timeline', 'v8.execute']});
  }
  const before = chromium ? await metric() : null;
  await page.evaluate(() => {
    window.__bench.wakeups = 0;
    window.__bench.counting = true;
  });
  await sleep(IDLE_MS);
  const callbacks = await page.evaluate(() => {
    window.__bench.counting = false;
    return window.__bench.wakeups;
  });
  const out = {callbacks};
  let line = `${engine.title} ${name}: over ${IDLE_MS / 1000} s idle, ${callbacks} callbacks of the page`;
  if (chromium) {
    const after = await metric();
    const trace = JSON.parse((await browser.stopTracing()).toString());
    // This page's renderer alone.
    const events = (trace.traceEvents || trace).filter((e) => WAKE_UPS.has(e.name) && e.ph !== 'E');
    const counts = {};
    for (const e of events) counts[e.name] = (counts[e.name] || 0) + 1;
    Object.assign(out, {
      taskMs: (after.TaskDuration - before.TaskDuration) * 1000,
      scriptMs: (after.ScriptDuration - before.ScriptDuration) * 1000,
      wakeUps: events.length,
      counts,
    });
    line += `; main-thread tasks ${out.taskMs.toFixed(2)} ms ` +
            `(${(out.taskMs / IDLE_MS * 100).toFixed(3)} % of a core), script ${out.scriptMs.toFixed(2)} ms, ` +
            `traced wake-ups ${out.wakeUps} ${JSON.stringify(counts)}`;
  }
  await page.close();
  console.log(line);
  return out;
}

// The explorer's fold of an answer of No.7 (edges 1, 2, 4, 5, 7, 8 and 9):
// clicks the markers and OK at the page's scale, and records the canvas's
// drawings and the renderings from the click on OK.
const CUTS = [[30, 190], [130, 190], [180, 140], [55, 105], [90, 130], [140, 80], [55, 205]];
async function unfold(page) {
  const css = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const s = Math.max(1, Math.min(Math.floor(c.width / 640), Math.floor(c.height / 400)));
    const r = c.width / c.getBoundingClientRect().width;
    return {s, r, ox: Math.trunc((c.width - 640 * s) / 2), oy: Math.trunc((c.height - 400 * s) / 2)};
  });
  const click = ([x, y]) => page.click(Math.floor((css.ox + x * css.s + css.s / 2) / css.r),
                                       Math.floor((css.oy + y * css.s + css.s / 2) / css.r));
  for (const point of CUTS) await click(point);
  await sleep(300);
  // In turn, each drawing on the canvas ('d') and each rendering's moment
  // before it paints, after its animation frame callbacks ('p': a box
  // resized in every animation frame is reported then by a resize
  // observer), with their times (which some engines give only to the
  // millisecond).
  await page.evaluate(() => {
    window.__bench.draws.length = 0;
    const log = window.__bench.log = [];
    const P = CanvasRenderingContext2D.prototype;
    const canvas = document.getElementById('screen');
    // A frame is drawn on the page's canvas from the picture's own canvas
    // (drawImage) or as window pixels (putImageData): several calls of one
    // drawing come at one moment, and count once.
    for (const name of ['drawImage', 'putImageData']) {
      const f = P[name];
      P[name] = function (...args) {
        if (this.canvas === canvas) {
          const last = log[log.length - 1];
          if (!last || last[0] !== 'd' || !window.__bench.drawing) log.push(['d', performance.now()]);
          window.__bench.drawing = true;
          Promise.resolve().then(() => { window.__bench.drawing = false; });
        }
        return f.apply(this, args);
      };
    }
    const box = document.body.appendChild(document.createElement('div'));
    box.style.cssText = 'position: fixed; left: 0; top: 0; height: 1px; visibility: hidden';
    new ResizeObserver(() => log.push(['p', performance.now()])).observe(box);
    let wide = false;
    const frame = () => {
      box.style.width = (wide = !wide) ? '2px' : '1px';
      if (!window.__bench.stopFrames) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  await click([175, 220]);
  await sleep(2100 + 500);
  // The record's own animation frames stop, and their last one passes,
  // before any idle spell.
  const log = await page.evaluate(() => {
    window.__bench.stopFrames = true;
    return window.__bench.log;
  });
  await sleep(200);
  return log;
}

async function fold(engine, url, what = '') {
  const page = await openPage(engine, url);
  const log = await unfold(page);
  await page.close();
  // The last drawing is the result, after the flat net has stood.
  const last = log.map(([kind]) => kind).lastIndexOf('d');
  const events = log.slice(0, last);
  const folding = events.filter(([kind]) => kind === 'd').map(([, t]) => t);
  const gaps = folding.slice(1).map((t, i) => t - folding[i]);
  // Shown: a rendering painted it before the next drawing.
  const shown = events.filter(([kind], i) => kind === 'd' && events[i + 1]?.[0] === 'p').length;
  const out = {drawn: folding.length, shown,
               rate: (folding.length - 1) / ((folding[folding.length - 1] - folding[0]) / 1000),
               longestGap: Math.max(...gaps)};
  console.log(`${engine.title} cubenet${what ? ` (${what})` : ''} explorer: the fold of an answer of No.7 drew ${out.drawn} ` +
              `frames (of 91), ${out.shown} shown by a rendering before the next, ` +
              `${out.rate.toFixed(1)} a second, longest gap ${out.longestGap.toFixed(1)} ms`);
  return out;
}

const list = await engines(option('--engines', 'chromium,firefox,webkit'));
const ours = await serve(site);
// The probe, and the errors that a page reports (for WebDriver classic,
// which reports none itself).
const probed = await serve(site, {firstScript: ERROR_PROBE + PROBE});
const three = await serve(threeDir, {firstScript: ERROR_PROBE + PROBE});
const beforeSite = option('--before');
const before = beforeSite ? await serve(resolve(beforeSite)) : null;
const probedBefore = beforeSite ? await serve(resolve(beforeSite), {firstScript: ERROR_PROBE + PROBE}) : null;
const threePlain = await serve(threeDir);
const results = {viewport: VIEWPORT, runs: RUNS, engines: {}};
try {
  for (const e of list) await e.start({webgl: true});
  // A first page in each, so that each engine's own start is behind it.
  for (const e of list) await (await openPage(e, probed.url)).close();
  for (const e of list) {
    results.engines[e.name] = e.version;
    e.webgl = await hasWebGL(e);
    if (!e.webgl) console.log(`${e.title}: no WebGL here, so no three.js page`);
  }
  console.log(`${list.map((e) => e.version).join(', ')}; viewport ${VIEWPORT.width}x${VIEWPORT.height}, ` +
              `${RUNS} runs`);
  const chromium = list.find((e) => e.name === 'chromium');
  if (chromium && FIGURES.has('bytes')) {
    // The bytes of the site alone, with no probe in its page.
    results.bytes = {
      cubenet: await bytes(chromium, 'cubenet', ours, FIRST_FRAME),
      three: await bytes(chromium, 'three.js', threePlain, ['/', '/three.module.min.js', '/three.core.min.js']),
    };
    if (before) results.bytes.before = await bytes(chromium, 'cubenet before', before, FIRST_FRAME);
  }
  if (FIGURES.has('first')) {
    results.first = await firstFrames(list, [['cubenet', probed.url],
                                             ...(before ? [['cubenet-before', probedBefore.url]] : []),
                                             ['floor', three.url + 'floor.html'], ['three.js', three.url]]);
  }
  results.click = {};
  for (const e of list) if (FIGURES.has('click')) results.click[e.name] = await clicks(e, probed.url);
  results.full = {};
  for (const e of FIGURES.has('full') ? list : []) {
    results.full[e.name] = {
      click: await clicks(e, probed.url, FULL, `cubenet ${FULL.width}x${FULL.height}`),
      whole: await wholePicture(e, probed.url, FULL),
    };
  }
  results.slow = {};
  for (const e of FIGURES.has('slow') ? list.filter((e) => e.name === 'chromium') : []) {
    results.slow[e.name] = await slow(e, before ? [['before', before], ['after', ours]] : [['cubenet', ours]]);
  }
  results.idle = {};
  for (const e of FIGURES.has('idle') ? list : []) {
    results.idle[e.name] = {
      cubenet: await idle(e, 'cubenet', probed.url),
      three: e.webgl ? await idle(e, 'three.js', three.url) : null,
      poll: await idle(e, 'a page polling every 16 ms', three.url + 'poll.html'),
    };
  }
  results.fold = {};
  for (const e of FIGURES.has('fold') ? list : []) {
    const explorer = probed.url + '?mode=explore';
    results.fold[e.name] = {runs: [], before: []};
    for (let i = 0; i < Math.min(RUNS, 5); i++) {
      results.fold[e.name].runs.push(await fold(e, explorer));
      if (before) results.fold[e.name].before.push(await fold(e, probedBefore.url + '?mode=explore', 'before'));
    }
    results.fold[e.name].idle = await idle(e, 'cubenet explorer, after the fold', explorer,
                                           async (page) => {
                                             await unfold(page);
                                           });
  }
} finally {
  for (const e of list) await e.stop().catch(() => {});
  await ours.close();
  await probed.close();
  await three.close();
  await threePlain.close();
  await before?.close();
  await probedBefore?.close();
  rmSync(threeDir, {recursive: true, force: true});
}
const json = option('--json');
if (json) writeFileSync(json, JSON.stringify(results, null, 2));

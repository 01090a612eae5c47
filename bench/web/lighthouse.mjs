// Lighthouse's audits of the browser build (build/web/site, from
// tools/web.sh) in Debian's Chromium: the page loaded as on a phone
// (Lighthouse's mobile settings: a Moto G Power's viewport, a slow 4G
// network and a CPU four times slower, simulated), its performance and
// accessibility scores; then the end screen (終わり tapped) audited for
// accessibility as a snapshot. By hand, not in CI: a run takes about 20 s
// and its performance score moves with the machine's load.
//   (cd tests/web && npm ci) && (cd bench/web && npm ci)
//   node bench/web/lighthouse.mjs [--runs N] [--json FILE] [--site FOLDER]
// CHROME_PATH names the browser (/usr/bin/chromium by default). The site
// is served gzip-compressed from 127.0.0.1 by tests/web/serve.mjs, as the
// browser tests and the benchmark serve it.
import {writeFileSync} from 'node:fs';
import {resolve} from 'node:path';
import {startFlow} from 'lighthouse';
import puppeteer from 'puppeteer-core';
import {serve} from '../../tests/web/serve.mjs';
import {option, root} from './command_line.mjs';

const RUNS = Number(option('--runs', 3));
const site = resolve(option('--site', process.env.CUBENET_WEB_SITE || `${root}/build/web/site`));
const chrome = process.env.CHROME_PATH || '/usr/bin/chromium';
// 終わり's box on the surface, whose middle the tap hits.
const END_BOX = [495, 27, 550, 47];
const METRICS = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
                 'cumulative-layout-shift', 'speed-index'];

// Of the runs that gave a figure; null where none did.
const median = (xs) => {
  const s = xs.filter((x) => typeof x === 'number' && !Number.isNaN(x)).sort((a, b) => a - b);
  if (!s.length) return null;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
// null where Lighthouse gives no score (a page with no largest paint has
// no performance score).
const score = (lhr, c) => (lhr.categories[c] && lhr.categories[c].score !== null
  ? Math.round(lhr.categories[c].score * 100) : null);
const failed = (lhr, c) => (lhr.categories[c] ? lhr.categories[c].auditRefs : [])
    .map((r) => lhr.audits[r.id])
    .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' &&
                   a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable')
    .map((a) => a.id);

async function once(url) {
  const browser = await puppeteer.launch({executablePath: chrome, headless: true,
                                          args: ['--no-sandbox', '--no-first-run']});
  try {
    const page = await browser.newPage();
    const flow = await startFlow(page, {name: 'cubenet'});
    await flow.navigate(url);
    // The puzzle ended by a tap on 終わり, where the page placed the picture.
    await page.waitForFunction(() => !document.getElementById('screen').hidden);
    const at = await page.evaluate((box) => {
      const r = document.getElementById('screen').getBoundingClientRect();
      const k = Math.min(r.width / 640, r.height / 400);
      const x0 = r.left + (r.width - 640 * k) / 2, y0 = r.top + (r.height - 400 * k) / 2;
      return [x0 + ((box[0] + box[2] + 1) / 2) * k, y0 + ((box[1] + box[3] + 1) / 2) * k];
    }, END_BOX);
    await page.touchscreen.tap(at[0], at[1]);
    await page.waitForFunction(() => !document.getElementById('ended').hidden, {timeout: 10000});
    await flow.snapshot({name: 'end screen'});
    const [load, end] = (await flow.createFlowResult()).steps.map((s) => s.lhr);
    return {
      performance: score(load, 'performance'),
      accessibility: score(load, 'accessibility'),
      endAccessibility: score(end, 'accessibility'),
      failed: {load: failed(load, 'accessibility'), end: failed(end, 'accessibility'),
               performance: failed(load, 'performance')},
      metrics: Object.fromEntries(METRICS.map((m) => [m, load.audits[m].numericValue])),
      runWarnings: load.runWarnings.concat(METRICS.map((m) => load.audits[m].errorMessage)
                                           .filter(Boolean).slice(0, 1)),
    };
  } finally {
    await browser.close();
  }
}

const server = await serve(site);
const runs = [];
try {
  for (let i = 0; i < RUNS; i++) {
    const r = await once(server.url);
    runs.push(r);
    console.log(`run ${i + 1}: performance ${r.performance}, accessibility ${r.accessibility}, ` +
                `end screen accessibility ${r.endAccessibility}; ` +
                METRICS.map((m) => `${m} ${Math.round(r.metrics[m] * 1000) / 1000}`).join(', ') +
                (r.failed.load.length || r.failed.end.length
                  ? `; failing: ${[...r.failed.load, ...r.failed.end.map((a) => 'end:' + a)].join(' ')}`
                  : '') +
                (r.runWarnings.length ? `; warnings: ${r.runWarnings.join(' | ')}` : ''));
  }
} finally {
  await server.close();
}
const m = (f) => median(runs.map(f));
console.log(`median of ${RUNS}: performance ${m((r) => r.performance)}, accessibility ` +
            `${m((r) => r.accessibility)}, end screen accessibility ${m((r) => r.endAccessibility)}; ` +
            METRICS.map((k) => {
              const v = m((r) => r.metrics[k]);
              return `${k} ${v === null ? 'none' : Math.round(v * 1000) / 1000}`;
            }).join(', '));
const json = option('--json', null);
if (json) writeFileSync(json, JSON.stringify(runs, null, 1));

// The browser build in real browsers, one case at a time in each of the
// three engines (Chromium, Firefox, WebKit: support/engines.mjs): the site
// folder served from 127.0.0.1, played by mouse, touch and keys, every screen
// compared pixel for pixel with the reference renderer's surface for the
// same clicks. A case that an engine cannot play is skipped there with the
// reason; WebKit's driver turns touch into mouse events, so the touch cases
// run in Chromium and Firefox, and WebKit's taps are clicks.
//
// Settings, from the environment:
//   CUBENET_WEB_SITE     the site folder (build/web/site)
//   CUBENET_E2E_RENDER   the native cubenet_e2e_render
//                        (build/test/tests/e2e/cubenet_e2e_render)
//   CUBENET_WEB_ENGINES  which engines, e.g. "firefox,webkit" (all three)
//   CUBENET_CHROMIUM, CUBENET_FIREFOX, CUBENET_MINIBROWSER
//                        the browsers (chromium, firefox-esr on PATH, and
//                        webkit2gtk-4.1's MiniBrowser)
//   CUBENET_WEB_ARTIFACTS  where PNGs of failures go (build/web/artifacts)
//   CUBENET_WEB_KEEP=1   keep a PNG of every screen matched
//
// This file runs the cases; they live by topic in cases/ (playing the
// puzzle, sizes and scales, touch, keys, the explorer, the fold mode, the
// page around the picture, offline), each a function that defines its cases with `it`
// (below), and share support/suite.mjs: the site, the reference, the server.
// A new case goes into its topic's file; a new topic into cases/ and the
// list in suite() below.
import {after, before, describe, test} from 'node:test';
import {availableParallelism, cpus} from 'node:os';
import {Failure, Session} from './support/session.mjs';
import {engines} from './support/engines.mjs';
import {artifacts, ref, server, startServer, stopServer} from './support/suite.mjs';
import {explorerCases} from './cases/explorer.mjs';
import {foldCases} from './cases/fold.mjs';
import {keyCases} from './cases/keys.mjs';
import {offlineCases} from './cases/offline.mjs';
import {manifestCase, pageCases} from './cases/page.mjs';
import {playCases} from './cases/play.mjs';
import {sizeCases} from './cases/sizes.mjs';
import {startCases} from './cases/start.mjs';
import {touchCases} from './cases/touch.mjs';

const env = process.env;
const ENGINES = await engines();

before(startServer);
after(stopServer);

// Runs one case on a fresh page of `engine` (a browser context of its own,
// or in WebKit a browser of its own).
async function play(engine, name, options, body) {
  const t = {ref, artifacts, keepAll: env.CUBENET_WEB_KEEP === '1', name: `${engine.name}-${name}`};
  const s = new Session(t, engine, options.url || server.url, options);
  try {
    await s.open();
    await body(s);
    await s.checkErrors();
  } finally {
    await s.close();
  }
}

// No case takes half as long once it has begun, even on two cores with the
// three engines at once.
const CASE_TIMEOUT = 90000;
// The cases of all engines share a few places: they wait for the browser
// much of the time (the real pauses among it), but on a machine of two
// cores six pages at once would starve each other, and on any machine a
// page slowed down too much would send the keys meant for a pause after it.
const cores = availableParallelism?.() ?? cpus().length;
const PLACES = Math.min(8, cores + 2);
const places = {free: PLACES, waiting: []};
// A case marked `alone` (one whose keys must come inside a real pause) takes
// every place, so that no other page slows its own down meanwhile.
async function inPlace(body, alone = false) {
  const need = alone ? PLACES : 1;
  if (places.waiting.length === 0 && places.free >= need) places.free -= need;
  else await new Promise((go) => places.waiting.push({need, go}));
  let timer;
  try {
    return await Promise.race([body(), new Promise((_, fail) => {
      timer = setTimeout(() => fail(new Failure(`not done in ${CASE_TIMEOUT / 1000} s`)), CASE_TIMEOUT);
    })]);
  } finally {
    clearTimeout(timer);
    places.free += need;
    // In the order they came: a case that waits for every place holds back
    // those behind it, so that it is not passed over for ever.
    while (places.waiting.length && places.free >= places.waiting[0].need) {
      const next = places.waiting.shift();
      places.free -= next.need;
      next.go();
    }
  }
}

// The suite in one engine: `it(title, options, body)` is a case played on a
// fresh page at `options` (engine.open's; `own: true` for a case that opens
// its own pages with `play(name, options, body)`), or marked skipped with
// the reason where the engine cannot play it.
function suite(engine) {
  const counts = {passed: 0, failed: 0, skipped: 0};
  const it = (title, options, body) => {
    const why = engine.unable(options);
    if (why) {
      counts.skipped++;
      test(title, {skip: `not in ${engine.title}: ${why}`}, () => {});
      return;
    }
    const byMouse = options.touch === true && !engine.hasTouch;
    const name = title.replace(/[^A-Za-z0-9]+/g, '_').slice(0, 40);
    test(byMouse ? `${title} (by mouse: ${engine.title}'s driver has no touch)` : title, async () => {
      try {
        await inPlace(() => (options.own ? body((n, o, b) => play(engine, n, o, b))
                                         : play(engine, name, options, body)), options.alone);
        counts.passed++;
      } catch (e) {
        counts.failed++;
        throw e;
      }
    });
  };
  before(() => engine.start());
  after(async () => {
    await engine.stop();
    console.log(`${engine.title} ${engine.version || ''}: ${counts.passed} cases passed, ` +
                `${counts.failed} failed, ${counts.skipped} not playable there`);
  });
  for (const topic of [playCases, sizeCases, touchCases, keyCases, explorerCases, foldCases,
                       pageCases, startCases, offlineCases]) {
    topic(engine, it);
  }
}

manifestCase();

describe('the puzzle', {concurrency: ENGINES.length}, () => {
  for (const engine of ENGINES) {
    describe(`in ${engine.title}`, {concurrency: true}, () => suite(engine));
  }
});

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
import {after, before, describe, test} from 'node:test';
import {cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {availableParallelism, cpus} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {serve} from './serve.mjs';
import {Reference} from './support/reference.mjs';
import {Failure, Session, placement, surfaceAt} from './support/session.mjs';
import {ACTIVATE_KEYS, FOCUS_ORDER} from './support/focus.mjs';
import {expectInlineScriptRefused, violations} from './support/csp.mjs';
import {ERROR_PROBE, engines, sleep} from './support/engines.mjs';
import {axeViolations, fontGlyphs, lineMismatches, linePictures, pageLines, renderLine}
  from './support/page_lines.mjs';
import {decodePng} from './support/png.mjs';
import {goalTaps, loupeColour, loupeOf, mm, nearestTarget, reachOf, targets} from './support/touch.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const env = process.env;
const site = resolve(env.CUBENET_WEB_SITE || `${root}/build/web/site`);
const renderer = resolve(env.CUBENET_E2E_RENDER || `${root}/build/test/tests/e2e/cubenet_e2e_render`);
const artifacts = resolve(env.CUBENET_WEB_ARTIFACTS || `${root}/build/web/artifacts`);

for (const [what, path] of [['site folder', `${site}/index.html`], ['reference renderer', renderer]]) {
  if (!existsSync(path)) throw new Error(`no ${what} at ${path} (bash tools/test.sh builds it)`);
}

const ref = new Reference(renderer);
const ENGINES = await engines();
// Every server of the suite puts the error probe first in its pages, for the
// engines whose driver reports no page errors.
const serveSite = (folder) => serve(folder, {firstScript: ERROR_PROBE});
let server;

before(async () => {
  server = await serveSite(site);
});

after(async () => {
  await server?.close();
});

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

// The end line and its button in place of the canvas.
async function expectEnded(s, what) {
  if (!(await s.page.waitFor(() => !document.getElementById('ended').hidden))) {
    throw new Failure(`${what}: the end line did not appear`);
  }
  // The line and the buttons' labels are pictures, named by their alt.
  const shown = await s.page.evaluate(() => ({
    canvas: !document.getElementById('screen').hidden,
    line: document.querySelector('#ended p img').alt,
    button: document.querySelector('#again img').alt,
  }));
  if (shown.canvas) throw new Failure(`${what}: the canvas is still shown beside the end line`);
  if (!shown.line || !shown.button) throw new Failure(`${what}: the end line or its button is empty`);
}

// axe-core's audit of the page as it stands finds nothing.
async function expectAccessible(s, what) {
  const found = await axeViolations(s.page);
  if (found.length) throw new Failure(`${what}: axe-core found ${found.join('; ')}`);
}

const LINES = pageLines(root);
const GLYPHS = fontGlyphs(root);

// Every line of the page is its picture in the program's glyphs, with its
// text as alt; each one shown is drawn at a whole number of device pixels
// to a pixel of the font.
async function expectLines(s, what) {
  const pictures = await s.page.waitFor(linePictures);
  if (!pictures) throw new Failure(`${what}: the pictures of the page's lines did not load`);
  for (const line of LINES) {
    const picture = pictures.find((p) => p.src === `text/${line.name}.png`);
    if (!picture) throw new Failure(`${what}: no picture of the line ${line.name}`);
    const wrong = lineMismatches(picture, line, GLYPHS, ref.palette);
    const [w, h] = picture.shown.map((v) => v * picture.ratio);
    const k = w / picture.width;
    if (w > 0 && (Math.abs(k - Math.round(k)) > 1e-3 || Math.abs(h - k * picture.height) > 1e-3)) {
      wrong.push(`shown at ${w}x${h} device pixels, no whole multiple of the font's`);
    }
    if (wrong.length) throw new Failure(`${what}: the line ${line.name}: ${wrong.join('; ')}`);
  }
}

// The box of a line's picture on the page, in device pixels; null where it
// is hidden.
function lineBox(s, id) {
  return s.page.evaluate(([id, ratio]) => {
    const e = document.getElementById(id);
    if (e.hidden) return null;
    const r = e.querySelector('img').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height].map((v) => Math.round(v * ratio * 1000) / 1000);
  }, [id, s.ratio]);
}

// The hit areas are open: on each marker's left border the last device
// pixel misses, the first one past it hits; then the far corners.
async function bordersAtScale(s, scale) {
  const last = scale - 1;
  for (let edge = 1; edge <= 12; edge++) await s.clickMarker(edge, [edge % scale, (edge * 7) % scale]);
  await s.expect(`every edge cut at scale ${scale}`);
  for (let edge = 1; edge <= 12; edge++) {
    const [x, y] = ref.markers[edge];
    await s.click([x - 5, y], [last, last]);
    await s.click([x - 4, y - 4], [0, 0]);
  }
  await s.expect('every edge joined again by clicks on the borders of the hit areas');
  for (const edge of [1, 2, 3]) {
    const [x, y] = ref.markers[edge];
    await s.click([x + 4, y + 4], [last, last]);
    await s.click([x, y + 5], [0, 0]);
  }
  const shown = await s.expect('three edges cut by clicks on the far corners of their areas');
  await s.expectShown(shown, `the page at scale ${scale}`);
}

// Waits until the page's service worker is ready.
async function workerReady(s, what) {
  const ready = await s.page.evaluate(() => Promise.race([
    navigator.serviceWorker.ready.then(() => true),
    new Promise((done) => setTimeout(() => done(false), 20000)),
  ]));
  if (!ready) {
    const state = await s.page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r &&
        [r.scope, ...[r.installing, r.waiting, r.active].map((w) => w && w.state)]));
    throw new Failure(`${what}: no service worker became ready (registration: ${JSON.stringify(state)})`);
  }
}

// A server of its own over a copy of the site, for the cases that change
// the files or take the server down: `lay(folder)` puts the files in place.
async function ownServer(lay, body) {
  const folder = mkdtempSync(join(tmpdir(), 'cubenet-server-'));
  lay(folder);
  const own = await serveSite(folder);
  try {
    await body(own, folder);
  } finally {
    await own.close();
    rmSync(folder, {recursive: true, force: true});
  }
}

// The network gone: the server stopped, as when a school's network fails,
// and the engine's offline switch where it has one.
async function goOffline(s, own) {
  await own.close();
  await s.page.offline();
}

// A restart of the reference's script for a new run of the program.
function afresh(s) {
  s.order = [];
  s.steps = [];
}

// The devices of the table of the picture's share of the screen: CSS
// pixels and device pixel ratio.
const DEVICES = [
  ['phone upright', 390, 844, 3], ['small phone', 360, 740, 2], ['phone on its side', 844, 390, 3],
  ['tablet upright', 820, 1180, 2], ['tablet on its side', 1180, 820, 2],
  ['Chromebook', 1366, 768, 1], ['laptop', 1536, 864, 1.25],
];

// The devices of the touch goal.
const TOUCH_DEVICES = [['tablet on its side', 1180, 820, 2], ['phone on its side', 844, 390, 3],
                       ['Chromebook', 1366, 768, 1]];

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
  cases(engine, it);
}

// The manifest's icons, as the browser installing the page reads them: each
// at its stated size, the maskable one opaque (a PNG without tRNS).
test("the manifest's icons, a 512-pixel and a maskable one among them", () => {
  const manifest = JSON.parse(readFileSync(`${site}/manifest.webmanifest`, 'utf8'));
  const icons = manifest.icons.map((i) => {
    const png = readFileSync(`${site}/${i.src}`);
    return {...i, got: `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`,
            opaque: !png.includes(Buffer.from('tRNS'))};
  });
  for (const i of icons) {
    if (i.got !== i.sizes) throw new Error(`${i.src} is ${i.got}, not ${i.sizes}`);
    if ((i.purpose === 'maskable') !== i.opaque) throw new Error(`${i.src}: opaque ${i.opaque}`);
  }
  const has = (sizes, purpose) => icons.some((i) => i.sizes === sizes && (i.purpose || 'any') === purpose);
  if (!has('512x512', 'any') || !has('512x512', 'maskable')) {
    throw new Error(`the icons: ${icons.map((i) => `${i.sizes} ${i.purpose || 'any'}`).join(', ')}`);
  }
});

describe('the puzzle', {concurrency: ENGINES.length}, () => {
  for (const engine of ENGINES) {
    describe(`in ${engine.title}`, {concurrency: true}, () => suite(engine));
  }
});

function cases(engine, it) {
  it('first problem', {}, async (s) => {
    const n = await s.start();
    const title = await s.page.title();
    if (title !== '立方体の展開図') throw new Failure(`the page's title is ${title}`);
    if (!ref.answers[n]) throw new Failure(`problem ${n} is none of the eleven`);
  });

  for (const touch of [false, true]) {
    const by = touch ? 'touch' : 'mouse';
    it(`an edge cut and joined by ${by}`, {touch: touch && 'needed'}, async (s) => {
      await s.start();
      // A hidden edge, the edge whose centre segment is redrawn at OK, and
      // a front edge whose strokes cross others at both ends.
      for (const edge of [12, 8, 7]) {
        await s.clickMarker(edge);
        const cut = await s.expect(`edge ${edge} cut`);
        await s.clickMarker(edge);
        const joined = await s.expect(`edge ${edge} joined again`);
        if (cut.equals(joined)) throw new Failure(`edge ${edge}: cutting it changed nothing`);
      }
    });
  }

  it('a wrong answer', {}, async (s) => {
    await s.start();
    for (const edge of [8, 1, 5]) await s.clickMarker(edge);  // never a net
    const before = await s.expect('three edges cut');
    await s.submit();
    const message = await s.expectPause('the wrong-answer message');
    const afterwards = await s.expect('the screen after the message');
    if (!afterwards.equals(before)) throw new Failure('the screen after the message is not as before');
    if (message.equals(before)) throw new Failure('the message did not show');
    await s.clickMarker(2);
    await s.expect('one more cut after the message, the three kept');
  });

  it('a right answer', {touch: true}, async (s) => {
    const n = await s.start();
    await s.clickCuts(ref.answers[n][0]);
    await s.expect('the cuts of an accepted pattern');
    await s.submit();
    await s.expectPause('the rings');
    const m = await s.identify();
    await s.expect(`the next problem, No.${m}, as first drawn`);
  });

  it('a whole game to the end line, and a new game from its button', {}, async (s) => {
    for (let position = 1; position <= 11; position++) {
      const n = position === 1 ? await s.start() : await s.identify();
      if (position > 1) await s.expect(`problem No.${n} at position ${position}`);
      await s.clickCuts(ref.answers[n][position % 4]);
      await s.submit();
      await s.expectPause(`the rings for problem No.${n}`);
    }
    const seen = [...s.order].sort((a, b) => a - b).join();
    if (seen !== '1,2,3,4,5,6,7,8,9,10,11') throw new Failure(`the problems shown were ${s.order}`);
    await expectEnded(s, 'after the eleventh right answer');
    await s.clickElement('#again');
    afresh(s);
    const n = await s.start();
    await s.clickMarker(4);
    await s.expect(`an edge cut in the new game, on problem No.${n}`);
  });

  it('End', {touch: true}, async (s) => {
    await s.start();
    await s.clickMarker(3);
    await s.clickMarker(10);
    await s.expect('two edges cut');
    await s.click(ref.end);
    await expectEnded(s, 'a tap on End');
    // A new run from the button, with no cut of the last one kept.
    await s.clickElement('#again');
    afresh(s);
    await s.start();
    await s.clickMarker(10);
    await s.expect('an edge cut in the new game after End');
  });

  // With ?scale=whole, on viewports that are no whole multiple.
  for (const [scale, width, height] of [[1, 1024, 768], [2, 1400, 900], [3, 2000, 1300]]) {
    it(`whole scale ${scale}`, {viewport: {width, height}, wholeScale: true}, async (s) => {
      if (s.layout().s !== scale) throw new Failure(`${width}x${height} is not scale ${scale}`);
      await s.start();
      await bordersAtScale(s, scale);
    });
  }

  it('a letterboxed viewport', {viewport: {width: 1500, height: 700}}, async (s) => {
    await s.start();
    await s.clickMarker(6);
    // In the bar left of the picture, at the device pixel that is marker 1's
    // surface pixel counted from the viewport's corner: off the surface, no
    // click on anything.
    const [mx, my] = ref.markers[1];
    if (mx >= s.layout().ox) throw new Failure('marker 1 is not left of the picture');
    await s.clickAt([mx, my]);
    await s.expectShown(await s.expect('edge 6 cut, and a click in the black bar'),
                        'the surface between black bars');
  });

  // A tablet's 2, a laptop's 1.5, a phone's 3 on its side, with
  // ?scale=whole.
  for (const [ratio, width, height, scale] of [[2, 800, 500, 2], [1.5, 1280, 720, 2],
                                               [3, 844, 390, 2]]) {
    it(`device pixel ratio ${ratio}`, {viewport: {width, height}, ratio, wholeScale: true}, async (s) => {
      if (s.layout().s !== scale) throw new Failure(`not scale ${scale}`);
      await s.start();
      await bordersAtScale(s, scale);
    });
  }

  // The page where the browser does not tell the canvas's size in device
  // pixels (WebKit never does): the viewport measured from the ratio alone,
  // exact at whole ratios, in a viewport of odd CSS pixels too.
  for (const [ratio, width, height] of [[1, 1300, 820], [2, 800, 500]]) {
    it(`without devicePixelContentBoxSize at device pixel ratio ${ratio}`,
       {viewport: {width, height}, ratio, deviceBoxes: false, wholeScale: true}, async (s) => {
      const boxes = await s.page.evaluate(() => 'devicePixelContentBoxSize' in ResizeObserverEntry.prototype);
      if (boxes) throw new Failure('the page has devicePixelContentBoxSize');
      await s.start();
      await bordersAtScale(s, 2);
      await s.resize(width + 1, height + 3);
      await s.clickMarker(9);
      await s.expectShown(await s.expect(`edge 9 cut at ${width + 1}x${height + 3}`),
                          `the page resized to ${width + 1}x${height + 3}`);
    });
  }

  // The devices of the learners: the picture as large as the viewport lets
  // it, its share of the screen before (at the largest whole scale) and now;
  // clicks of the mouse at the borders of the hit areas land as the
  // placement says (a finger's taps choose the nearest target: below).
  for (const [device, width, height, ratio] of DEVICES) {
    it(`the picture on a ${device}`, {viewport: {width, height}, ratio, touch: true}, async (s) => {
      await s.start();
      const W = Math.floor(width * ratio), H = Math.floor(height * ratio);
      const now = s.layout(), before = placement(W, H, true);
      const share = (p) => `${Math.round((100 * p.pw) / W)} % x ${Math.round((100 * p.ph) / H)} %`;
      console.log(`${engine.title}, ${device} ${width}x${height} @${ratio}: the picture ` +
                  `${now.pw}x${now.ph}, ${share(now)} of the screen (at scale ${before.s}: ${share(before)})`);
      if (now.pw !== W && now.ph !== H) throw new Failure('the picture fills neither side');
      const mouse = {touch: false};
      for (let edge = 1; edge <= 12; edge++) {
        const [x, y] = ref.markers[edge];
        await s.click([x - 5, y], [-1, -1], mouse);
        await s.click([x - 4, y - 4], [0, 0], mouse);
      }
      await s.expect('every edge cut by clicks on the borders of the hit areas');
      for (const edge of [1, 2, 3]) {
        const [x, y] = ref.markers[edge];
        await s.click([x + 4, y + 4], [-1, -1], mouse);
        await s.click([x + 5, y], [0, 0], mouse);
      }
      const shown = await s.expect('three edges joined by clicks on the far corners of their areas');
      await s.expectShown(shown, `the page on a ${device}`);
    });
  }

  // A finger's tap at device point `d` (real numbers): at that point where
  // the engine sends fractional CSS pixels, else at the nearest whole one.
  // The device pixel that it lands on.
  const fingerAt = (s, [dx, dy]) => {
    const css = engine.wholeCssPixels ? [Math.round(dx / s.ratio), Math.round(dy / s.ratio)]
                                      : [dx / s.ratio, dy / s.ratio];
    return {css, device: [Math.floor(css[0] * s.ratio), Math.floor(css[1] * s.ratio)]};
  };
  const tapAt = async (s, d) => {
    const {css, device} = fingerAt(s, d);
    await s.page.tap(css[0], css[1]);
    return device;
  };

  // The measured goal of touch, on the learners' touch devices: taps at
  // eight directions round each marker's centre, at the smaller of 3 mm and
  // 0.45 times the distance to the nearest other target's hit area, each
  // cut or join exactly that edge; taps 10 mm or more from every target do
  // nothing.
  for (const [device, width, height, ratio] of TOUCH_DEVICES) {
    // The directions in two halves, each a case of its own.
    for (const half of [0, 1]) {
      const directions = [0, 1, 2, 3].map((k) => 4 * half + k);
      const degrees = `${45 * directions[0]} to ${45 * directions[3]} degrees`;
      it(`taps round every marker at ${degrees} on a ${device}`,
         {viewport: {width, height}, ratio, touch: 'needed'}, async (s) => {
        await s.start();
        const p = s.layout(), all = targets(ref);
        const W = Math.floor(width * ratio), H = Math.floor(height * ratio);
        if (half === 0) {
          const far = [];
          for (let j = 1; j < 20; j++) {
            for (let i = 1; i < 20; i++) {
              const at = [(i * W) / 20, (j * H) / 20];
              if (nearestTarget(p, all, fingerAt(s, at).device) >= mm(10, ratio)) far.push(at);
            }
          }
          if (far.length < 20) throw new Failure(`only ${far.length} places 10 mm from every target`);
          for (const at of far.filter((_, i) => i % Math.floor(far.length / 10) === 0)) await tapAt(s, at);
          await s.expect('nothing done by taps 10 mm or more from every target');
        }
        const goals = all.slice(0, 12).map((t) => ({t, ...goalTaps(p, ratio, all, t)}));
        const span = (f) => (f(...goals.map((g) => g.d)) / mm(1, ratio)).toFixed(2);
        console.log(`${engine.title}, ${device}: taps at ${span(Math.min)} to ${span(Math.max)} mm ` +
                    "from the markers' centres");
        // Each direction read back where the cube is, left of the net; the
        // whole screen at the end.
        for (const k of directions) {
          for (const g of goals) {
            await tapAt(s, g.taps[k]);
            s.steps.push(`click:${g.t.click}`);
          }
          await s.expectPart([0, 50, 194, 399], `every marker tapped at ${45 * k} degrees from its centre`);
        }
        await s.expect('the screen after the taps round every marker');
      });

      // Each tap round OK submits. In the explorer, whose results stand
      // until the next OK: all twelve edges cut, then one joined and cut
      // again by the mouse between the taps, so that each tap's result
      // (six pieces, five) differs from the last one's.
      it(`taps round OK at ${degrees} on a ${device}`, {own: true, touch: 'needed'}, (play) => play(
          `taps_round_OK_${half}_${device.replace(/ /g, '_')}`,
          {viewport: {width, height}, ratio, touch: 'needed', url: `${server.url}?mode=explore`,
           explorer: true}, async (s) => {
        await s.expect('the explorer as it starts');
        const all = targets(ref), ok = all.find((t) => t.name === 'ok');
        const {taps} = goalTaps(s.layout(), ratio, all, ok);
        for (let edge = 1; edge <= 12; edge++) await s.clickMarker(edge, null, {touch: false});
        for (const k of directions) {
          if (k !== directions[0]) await s.click(ref.markers[1], null, {touch: false});
          await tapAt(s, taps[k]);
          s.steps.push(`click:${ok.click}`);
          await s.expect(`the result of OK tapped at ${45 * k} degrees from its centre`);
        }
      }));
    }

    // While a finger is held beside a marker, the loupe shows the picture
    // round it magnified with that marker outlined, where the finger does
    // not cover it; moved off every target and lifted, the finger does
    // nothing and leaves the page as it was.
    it(`the loupe of a held finger on a ${device}`, {viewport: {width, height}, ratio, touch: 'needed'},
       async (s) => {
      await s.start();
      const p = s.layout(), all = targets(ref), reach = reachOf(ratio);
      const W = Math.floor(width * ratio), H = Math.floor(height * ratio);
      const three = all[2];
      const held = fingerAt(s, goalTaps(p, ratio, all, three).taps[2]);  // below its centre
      const off = fingerAt(s, [p.ox + p.pw * 0.6, p.oy + p.ph * 0.9]);
      if (nearestTarget(p, all, off.device) < mm(10, ratio)) throw new Failure('no place off every target');
      const indices = ref.play(s.order, [...s.steps, 'show']).frames.pop().indices;
      const expectLoupe = async (finger, chosen, what) => {
        const l = loupeOf(p, W, H, reach, finger.device);
        if (l.y + l.h > finger.device[1] - reach && l.x + l.w > finger.device[0] - reach &&
            l.x < finger.device[0] + reach) {
          throw new Failure(`${what}: the loupe expected at ${l.x},${l.y} would lie under the finger`);
        }
        const deadline = Date.now() + 10000;
        for (;;) {
          const png = await s.page.screenshot();
          const shot = decodePng(png);
          let wrong = 0, first = null;
          for (let y = 0; y < l.h; y++) {
            for (let x = 0; x < l.w; x++) {
              const want = loupeColour(l, indices, ref.palette, chosen, x, y);
              const i = ((l.y + y) * shot.width + l.x + x) * 3;
              const got = [...shot.rgb.subarray(i, i + 3)];
              if (got[0] !== want[0] || got[1] !== want[1] || got[2] !== want[2]) {
                wrong++;
                first ||= [l.x + x, l.y + y, got, want];
              }
            }
          }
          const name = s.artifact(what);
          if (!wrong) {
            writeFileSync(`${name}.png`, png);
            return l;
          }
          if (Date.now() > deadline) {
            writeFileSync(`${name}-screenshot.png`, png);
            throw new Failure(`${what}: ${wrong} pixels of the ${l.w}x${l.h} loupe at ${l.x},${l.y} ` +
                              `differ, first (x, y, shown, expected) ${JSON.stringify(first)}; see ` +
                              `${name}-screenshot.png`);
          }
          await new Promise((done) => setTimeout(done, 100));
        }
      };
      await s.page.touches([{type: 'start', id: 1, x: held.css[0], y: held.css[1]}]);
      const l = await expectLoupe(held, three, 'the loupe of a finger held beside marker 3');
      console.log(`${engine.title}, ${device}: the loupe ${l.w}x${l.h} at ${l.x},${l.y}, ` +
                  `magnified ${l.m}x, over a finger at ${held.device}`);
      await s.page.touches([{type: 'move', id: 1, x: off.css[0], y: off.css[1]}]);
      await expectLoupe(off, null, 'the loupe of the finger moved off every target');
      await s.page.touches([{type: 'end', id: 1, x: off.css[0], y: off.css[1]}]);
      const shown = await s.expect('nothing done by a lift after moving off every target');
      await s.expectShown(shown, 'the page after the lift: the loupe gone');
    });
  }

  it('?scale=whole on a phone on its side', {viewport: {width: 844, height: 390}, ratio: 3,
                                              wholeScale: true}, async (s) => {
    await s.start();
    const {s: scale, ox, oy} = s.layout();
    if (scale !== 2 || ox !== 626 || oy !== 185) throw new Failure(`scale ${scale} at ${ox},${oy}`);
    await s.clickMarker(4);
    await s.expectShown(await s.expect('edge 4 cut at scale 2'), 'the page at whole scale 2');
  });

  it('a resize in mid-problem', {viewport: {width: 2000, height: 1300}}, async (s) => {
    await s.start();
    for (const [edge, width, height] of [[5, 1500, 900], [9, 700, 450], [11, 1300, 1250]]) {
      await s.clickMarker(edge);
      await s.resize(width, height);
      const shown = await s.expect(`edge ${edge} cut, then the page resized to ${width}x${height}`);
      await s.expectShown(shown, `the page resized to ${width}x${height}`);
    }
    await s.clickMarker(1);
    await s.expect('edge 1 cut in the resized page');
  });

  // Touches as a tablet sends them, one finger down or up a step: `[type,
  // id, at]`, `at` a surface pixel or a CSS point ({x, y}). A finger's
  // release on a surface pixel is a click there.
  async function fingers(s, steps) {
    const changes = steps.map(([type, id, at]) => {
      const {css: [x, y], hit} = Array.isArray(at) ? s.aim(at) : {css: [at.x, at.y]};
      return {type, id, x, y, hit};
    });
    await s.page.touches(changes);
    return changes;
  }

  it('two fingers: one press at a time, and a tap while another finger stays down', {touch: 'needed'},
     async (s) => {
    await s.start();
    const bar = {x: 4, y: 4};  // the black bar above the picture
    // A second finger on edge 6 during a press on edge 5 is ignored; the
    // first one's release is the click.
    const [press] = await fingers(s, [['start', 1, ref.markers[5]], ['start', 2, ref.markers[6]],
                                      ['end', 2, ref.markers[6]], ['end', 1, ref.markers[5]]]);
    s.steps.push(`click:${press.hit}`);
    await s.expect('edge 5 cut, the second finger ignored');
    // A finger that lands during a press and stays down after it holds
    // nothing: taps with another finger go on counting.
    const taps = [['start', 3, ref.markers[7]], ['start', 4, bar], ['end', 3, ref.markers[7]]];
    for (const [id, edge] of [[5, 9], [6, 2]]) taps.push(['start', id, ref.markers[edge]], ['end', id, ref.markers[edge]]);
    taps.push(['end', 4, bar]);
    for (const c of await fingers(s, taps)) if (c.type === 'end' && c.hit) s.steps.push(`click:${c.hit}`);
    await s.expect('edges 7, 9 and 2 cut while a finger stayed on the bar');
  });

  it('a click at once in a new size, before the page has had its resize event',
     {viewport: {width: 2000, height: 1300}}, async (s) => {
    await s.start();
    // Where each release lands: the browser may still take it in the old
    // size, or in the new one before the page's resize event.
    await s.page.evaluate(() => {
      window.releases = [];
      window.addEventListener('pointerup', (e) => {
        window.releases.push([e.clientX, e.clientY, innerWidth, innerHeight]);
      }, true);
    });
    const sizes = [[1, 1400, 900], [5, 700, 450], [9, 1300, 1250], [3, 900, 1400]];
    for (const [edge, width, height] of [...sizes, ...sizes]) {
      s.viewport = {width, height};
      const {css: [x, y]} = s.aim(ref.markers[edge]);
      // The new size and the click in it reach the page together.
      await s.page.resizeAndClick(width, height, x, y);
      const [cx, cy, w, h] = await s.page.evaluate(() => window.releases.pop());
      const point = surfaceAt(placement(w, h), Math.floor(cx), Math.floor(cy));
      if (point) s.steps.push(`click:${point}`);
      await s.expect(`a click at ${point} as the page became ${width}x${height}, taken in at ${w}x${h}`);
    }
  });

  it('the keys after a click on the picture go to it, not to the button clicked before',
     {viewport: {width: 1400, height: 900}, screen: {width: 1400, height: 900}}, async (s) => {
    await s.start();
    const full = () => s.page.evaluate(() => !!document.fullscreenElement);
    await s.page.clickElement('#fullscreen');
    if (!(await s.page.waitFor(() => !!document.fullscreenElement, null, 5000))) {
      throw new Failure('the full-screen button did not put the page in full screen');
    }
    await s.clickMarker(4);
    await s.keys(['ArrowDown', 'Space']);  // shows the focus on edge 8, cuts it
    await s.expect('edge 4 cut by a click, then edge 8 by keys');
    if (!(await full())) throw new Failure('Space left full screen: it went to the full-screen button');
    await s.expectOutline('the outline on edge 8');
  });

  // Keyboard play and full screen.

  it('keyboard: a whole problem by keys alone', {}, async (s) => {
    const n = await s.start();
    await s.expectOutline('no outline before a key');
    await s.keys(['Tab']);
    await s.expectOutline('the outline on edge 8 after the first key');
    const cuts = [...ref.answers[n][0]].map((c, i) => (c === '1' ? i + 1 : 0)).filter(Boolean);
    for (const [i, edge] of cuts.entries()) await s.keyTo(edge, ACTIVATE_KEYS[i % 3]);
    await s.expect('the cuts of an accepted pattern, by keyboard');
    await s.expectOutline(`the outline on edge ${s.focus.at}`);
    const toOk = (FOCUS_ORDER.indexOf('ok') - FOCUS_ORDER.indexOf(s.focus.at) + 14) % 14;
    await s.keys(Array(toOk).fill('Tab'));
    await s.expectOutline('the outline on OK');
    await s.keys(['Enter']);
    await s.expectPause('the rings, after OK by keyboard');
    const m = await s.identify();
    await s.expect(`the next problem, No.${m}`);
    await s.expectOutline('the outline still on OK');
  });

  // At a whole scale (?scale=whole): the screens are read back fast enough
  // for the keys meant for the pause to come in it in every engine.
  it('keyboard: a wrong answer, keys in the pause dropped, a click takes the outline away',
     {viewport: {width: 1400, height: 900}, wholeScale: true, alone: true}, async (s) => {
    await s.start();
    await s.keys(['ArrowDown', 'Space']);  // shows the focus on edge 8, cuts it
    await s.keyTo(1, 'Space');
    await s.keyTo(5, 'NumpadEnter');
    await s.expect('three edges cut by keyboard');
    await s.keyTo('end');
    await s.keys(['Shift+Tab']);
    await s.expectOutline('Shift+Tab from End to OK');
    await s.keys(['Enter']);
    await s.keys(['Space'], {pausing: true});
    await s.expectPause('the wrong-answer message');
    await s.keys(['Tab', 'ArrowDown', 'Space'], {pausing: true});
    const after = await s.expect('after the message: the keys in the pause dropped');
    await s.expectOutline('the outline still on OK');
    await s.expectShown(after, 'the page at scale 2 with the outline on OK');
    await s.keys(['ArrowLeft', 'Space']);
    await s.expect('edge 10 cut by keys after the message');
    await s.clickMarker(2);
    await s.expectOutline('no outline after a click');
    await s.expectShown(await s.expect('edge 2 cut by a click'), 'the page after a click, no outline');
  });

  it('keyboard: End by keys', {}, async (s) => {
    await s.start();
    await s.keys(['ArrowUp', 'ArrowUp']);  // shows the focus on edge 8; above it, End
    await s.expectOutline('the outline on End');
    await s.keys(['Enter']);
    await expectEnded(s, 'Enter on End');
    await s.expectOutline('no outline on the end line').then(() => {
      throw new Failure('the overlay still shows on the end line');
    }, () => {});
  });

  it('keyboard: the canvas reachable by Tab from the page, with its name', {}, async (s) => {
    await s.start();
    const named = await s.page.evaluate(() => [...document.querySelectorAll('[role=application]')]
        .filter((e) => e.getAttribute('aria-label') === '立方体の展開図のパズル').map((e) => e.id));
    if (String(named) !== 'screen') throw new Failure(`the application named 立方体の展開図のパズル: ${named}`);
    const active = () => s.page.evaluate(() => document.activeElement && document.activeElement.id);
    if (await active() !== 'screen') throw new Failure(`at start the page's focus is on ${await active()}`);
    // With the page's focus elsewhere, Tab comes to the canvas.
    await s.page.evaluate(() => document.activeElement.blur());
    await s.keys(['Tab']);
    await s.expectOutline('Tab from the page: the outline on edge 8');
    if (await active() !== 'screen') throw new Failure('Tab from the page did not reach the canvas');
    // Past End, Tab leaves the canvas for the full-screen button ...
    await s.keys(['ArrowUp']);
    await s.expectOutline('on End');
    await s.page.press('Tab');
    s.focus.shown = false;
    await s.expectOutline('the outline gone with the page focus');
    if (await active() !== 'fullscreen') throw new Failure(`Tab past End went to ${await active()}`);
    // ... and Shift+Tab comes back to End.
    await s.page.press('Shift+Tab');
    s.focus.shown = true;
    await s.expectOutline('back on the canvas: the outline on End again');
    if (await active() !== 'screen') throw new Failure('Shift+Tab did not come back to the canvas');
    await s.keys(['ArrowLeft', 'Space']);
    await s.expect('edge 8 cut after coming back');
  });

  it('keyboard: the outline at device pixel ratio 1.5', {viewport: {width: 1000, height: 620}, ratio: 1.5},
     async (s) => {
    await s.start();
    await s.keys(['Tab', 'ArrowRight', 'ArrowDown']);  // edge 8, then 6, then 10
    await s.expectOutline('the outline on edge 10 at ratio 1.5');
    const shown = await s.expect('the picture under the outline, unchanged');
    await s.expectShown(shown, 'the page at ratio 1.5 with the outline on edge 10');
  });

  // Resizes the page and waits until the picture is placed for the new size
  // (the page's canvas takes the viewport's device pixels then): the page's
  // resize event comes at its next frame.
  async function resizePlaced(s, width, height) {
    await s.resize(width, height);
    const size = [Math.floor(width * s.ratio), Math.floor(height * s.ratio)];
    const placed = await s.page.waitFor(([w, h]) => {
      const c = document.getElementById('screen');
      return c.width === w && c.height === h;
    }, size, 5000);
    if (!placed) throw new Failure(`the picture was not placed for ${width}x${height}`);
  }

  // In full screen the page has the size of a 1400 x 900 screen.
  it('full screen by F11 and by the button',
     {viewport: {width: 700, height: 450}, screen: {width: 1400, height: 900}}, async (s) => {
    await s.start();
    // The page's state once it has become `full` and its button says so (the
    // button's name follows at the page's fullscreenchange), or after 5 s.
    const state = async (full) => {
      const deadline = Date.now() + 5000;
      for (;;) {
        const now = await s.page.evaluate(() => ({
          full: !!document.fullscreenElement,
          label: document.getElementById('fullscreen').getAttribute('aria-label'),
        }));
        const label = full ? '全画面表示を終わる' : '全画面表示';
        if ((now.full === full && now.label === label) || Date.now() > deadline) return now;
        await new Promise((done) => setTimeout(done, 20));
      }
    };
    for (const how of ['F11', 'button']) {
      if (how === 'F11') await s.page.press('F11');
      else await s.page.clickElement('#fullscreen');
      const on = await state(true);
      if (!on.full || on.label !== '全画面表示を終わる') {
        throw new Failure(`${how}: not in full screen (${JSON.stringify(on)})`);
      }
      // What the browser's window does in full screen on a 1400 x 900
      // screen (headless, it keeps its size or takes one of its own): the
      // page follows.
      await resizePlaced(s, 1400, 900);
      // As wide as the screen, 1400 x 5/8 = 875 high.
      const {s: scale, ox, oy, pw, ph} = s.layout();
      if (scale !== 0 || ox !== 0 || oy !== 12 || pw !== 1400 || ph !== 875) {
        throw new Failure(`full screen: the picture ${pw}x${ph} at ${ox},${oy}`);
      }
      await s.clickMarker(how === 'F11' ? 3 : 4);
      await s.keys(['Tab', 'ArrowDown']);
      const shown = await s.expect(`${how}: a click and keys in full screen`);
      await s.expectShown(shown, `${how}: full screen with the outline`);
      if (how === 'F11') await s.page.press('F11');
      else await s.page.clickElement('#fullscreen');
      const off = await state(false);
      if (off.full || off.label !== '全画面表示') {
        throw new Failure(`${how}: still in full screen (${JSON.stringify(off)})`);
      }
      await resizePlaced(s, 700, 450);
      await s.clickMarker(how === 'F11' ? 9 : 10);
      await s.expectShown(await s.expect(`${how}: back in the window`), `${how}: the window again`);
    }
  });

  // The explorer.

  // From now on, records in the page each drawing on the picture's canvas
  // ('d') and each rendering of the page ('p'), which shows what was drawn
  // before it, its animation frame callbacks included: a box resized in
  // every animation frame is reported by a resize observer, whose callbacks
  // a rendering runs after those and before it paints. drawings(s) reads
  // the record.
  const watchDrawings = (s) => s.page.evaluate(() => {
    const log = window.__drawings = [];
    const canvas = document.getElementById('screen');
    // The calls of one drawing (a band of window pixels each, between whole
    // scales) come in one run of the program, and count once.
    let drawing = false;
    for (const name of ['drawImage', 'putImageData']) {
      const f = CanvasRenderingContext2D.prototype[name];
      CanvasRenderingContext2D.prototype[name] = function (...args) {
        if (this.canvas === canvas && !drawing) {
          log.push('d');
          drawing = true;
          queueMicrotask(() => {
            drawing = false;
          });
        }
        return f.apply(this, args);
      };
    }
    const box = document.body.appendChild(document.createElement('div'));
    box.style.cssText = 'position: fixed; left: 0; top: 0; height: 1px; visibility: hidden';
    new ResizeObserver(() => log.push('p')).observe(box);
    let wide = false;
    const frame = () => {
      box.style.width = (wide = !wide) ? '2px' : '1px';
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  const drawings = (s) => s.page.evaluate(() => window.__drawings.join(''));
  const focused = (s) => s.page.evaluate(() => document.activeElement && document.activeElement.id);
  // Clicks the markers whose cut state differs between `now` and `pattern`.
  async function cutTo(s, pattern, now) {
    for (let n = 1; n <= 12; n++) if (pattern[n - 1] !== now[n - 1]) await s.clickMarker(n);
  }
  // Worked out in tests/unfold/: the same shape as No.5, turned about.
  const SAME_SHAPE_AS_5 = '111111100000';

  it('the explorer by ?mode=explore: an answer of No.7 unfolds, every frame shown, then End',
     {own: true, alone: true},
     (play) => play('explore_answer', {url: server.url + '?mode=explore', explorer: true,
                                       wholeScale: true}, async (s) => {
    await s.expect('the explorer as it starts');
    const named = await s.page.evaluate(() => [...document.querySelectorAll('[role=application]')]
        .filter((e) => e.getAttribute('aria-label') === '立方体を自由に切って開く').map((e) => e.id));
    if (String(named) !== 'screen') throw new Failure(`the application named 立方体を自由に切って開く: ${named}`);
    await s.clickCuts(ref.answers[7][0]);
    await s.expect('the cuts of an answer of No.7');
    await watchDrawings(s);
    await s.click(ref.ok);
    const seen = await s.expectFold('the fold of an answer of No.7');
    const log = await drawings(s);
    const drawn = (log.match(/d/g) || []).length;
    if (drawn < 2) throw new Failure(`${drawn} drawings of the canvas in the fold`);
    // Each frame is shown (a rendering paints it) before the next one is
    // drawn over it.
    if (log.includes('dd')) throw new Failure(`a frame was drawn over unseen: ${log}`);
    console.log(`${engine.name} explore_answer: frames seen ${seen}; ${drawn} drawings`);
    await s.click(ref.end);
    await expectEnded(s, 'End in the explorer');
    if (await focused(s) !== 'explore') {
      throw new Failure(`after the explorer the end line's focus is on ${await focused(s)}`);
    }
  }));

  it("the explorer from the end line's button: still closed, and a tap that ends the fold",
     {touch: true}, async (s) => {
    await s.start();
    await s.click(ref.end);
    await expectEnded(s, 'End in the puzzle');
    const label = await s.page.evaluate(() => document.querySelector('#explore img').alt);
    if (label !== '自由に切って開く') throw new Failure(`the second button says ${label}`);
    if (await focused(s) !== 'again') throw new Failure(`the end line's focus is on ${await focused(s)}`);
    await s.clickElement('#explore');
    afresh(s);
    s.explorer = true;
    await s.expect("the explorer from the end line's button");
    const cuts = '100010010000';
    await cutTo(s, cuts, '000000000000');
    await s.click(ref.ok);
    await s.expect('three cuts and OK: still closed');
    await cutTo(s, SAME_SHAPE_AS_5, cuts);
    await s.click(ref.ok);
    await sleep(500);
    await s.clickMarker(12);
    await s.expect('the fold of the same shape as No.5 ended by a tap, edge 12 not cut');
    await s.click(ref.end);
    await expectEnded(s, 'End in the explorer');
    // The puzzle again from its button.
    await s.clickElement('#again');
    afresh(s);
    s.explorer = false;
    await s.start();
  });

  // The page around the picture.
  it('axe-core finds nothing on the puzzle or on the end screen', {}, async (s) => {
    await s.start();
    await expectAccessible(s, 'the puzzle');
    await s.click(ref.end);
    await expectEnded(s, 'End');
    await expectAccessible(s, 'the end screen');
  });

  it("the page's lines in the program's glyphs with their text as alt; zoom not blocked", {},
     async (s) => {
    await s.start();
    const page = await s.page.evaluate(() => ({
      viewport: document.querySelector('meta[name=viewport]').content,
      touchAction: getComputedStyle(document.getElementById('screen')).touchAction,
      loading: document.getElementById('loading').hidden,
      turn: document.getElementById('turn').hidden,
    }));
    if (/maximum-scale|user-scalable/.test(page.viewport)) {
      throw new Failure(`the viewport blocks zoom: ${page.viewport}`);
    }
    // (An engine that knows touch-action; WebKitGTK's names none.)
    if (page.touchAction && page.touchAction !== 'pinch-zoom') {
      throw new Failure(`the canvas's touch-action is ${page.touchAction}, not pinch-zoom`);
    }
    if (!page.loading) throw new Failure('the loading line is still shown after the first frame');
    if (!page.turn) throw new Failure('the hint to turn the screen shows on a screen wider than high');
    await expectLines(s, 'the puzzle');
    await s.click(ref.end);
    await expectEnded(s, 'End');
    await expectLines(s, 'the end screen');
  });

  it('held upright, the hint to turn the phone in the band below the picture; sideways none',
     {viewport: {width: 390, height: 844}, ratio: 3, touch: true}, async (s) => {
    await s.start();
    const shownAt = await lineBox(s, 'turn');
    if (!shownAt) throw new Failure('no hint on a phone held upright');
    // Layout keeps positions in 64ths of a CSS pixel: within a 20th of a
    // device pixel, the nearest one.
    const box = shownAt.map((v) => (Math.abs(v - Math.round(v)) < 0.05 ? Math.round(v) : v));
    const p = s.layout();
    const [x, y, w, h] = box;
    const line = LINES.find((l) => l.name === 'turn');
    const want = renderLine(GLYPHS, line.text);
    const k = w / want.width;
    if (!Number.isInteger(x) || !Number.isInteger(y) || !Number.isInteger(k) || h !== k * want.height) {
      throw new Failure(`the hint at ${box}: not on whole device pixels`);
    }
    const width = s.viewport.width * s.ratio, height = s.viewport.height * s.ratio;
    if (Math.abs(2 * x + w - width) > 1 || y < p.oy + p.ph || y + h > height) {
      throw new Failure(`the hint at ${box} is not in the middle of the band below the picture ` +
                        `(${p.oy + p.ph} to ${height})`);
    }
    // On the screen, each pixel of its glyphs a k x k block of the line's
    // colour on black, and black round it: where the layout's 64ths of a
    // CSS pixel put it, within a device pixel of its box.
    const shot = decodePng(await s.page.screenshot());
    const colour = ref.palette[line.colour];
    const differences = (dx, dy) => {
      let wrong = 0, first = null;
      for (let j = -k; j < h + k; j++) {
        for (let i = -k; i < w + k; i++) {
          const inside = i >= 0 && i < w && j >= 0 && j < h;
          const on = inside && want.on[Math.floor(j / k) * want.width + Math.floor(i / k)];
          const at = 3 * ((y + dy + j) * shot.width + x + dx + i);
          const got = [...shot.rgb.subarray(at, at + 3)];
          if (String(got) !== String(on ? colour : [0, 0, 0])) {
            wrong++;
            first ??= `(${x + dx + i}, ${y + dy + j}) ${got}`;
          }
        }
      }
      return {wrong, first, at: [x + dx, y + dy]};
    };
    const tries = [[0, 0], [0, -1], [0, 1], [-1, 0], [1, 0]].map(([dx, dy]) => differences(dx, dy));
    if (!tries.some((t) => t.wrong === 0)) {
      throw new Failure(`the hint on the screen: ${tries[0].wrong} device pixels differ at its box, ` +
                        `first ${tries[0].first}; ${Math.min(...tries.map((t) => t.wrong))} at best`);
    }
    await s.resize(844, 390);
    if (!(await s.page.waitFor(() => document.getElementById('turn').hidden, null, 5000))) {
      throw new Failure('the hint stays on the phone held sideways');
    }
    await s.resize(390, 844);
    if (!(await s.page.waitFor(() => !document.getElementById('turn').hidden, null, 5000))) {
      throw new Failure('no hint on the phone held upright again');
    }
    await s.click(ref.end);
    await expectEnded(s, 'End');
    if (await lineBox(s, 'turn')) throw new Failure('the hint stays on the end screen');
  });

  it('a tap on the page zoomed by a pinch cuts the edge under it',
     {viewport: {width: 844, height: 390}, ratio: 3, touch: 'needed', zoom: true}, async (s) => {
    await s.start();
    await s.page.zoom(2);
    const seen = await s.page.waitFor(() => visualViewport.scale === 2 &&
                                      [visualViewport.width, visualViewport.height], null, 5000);
    if (!seen) throw new Failure('the page did not zoom');
    // An edge whose marker the zoomed view shows.
    const edge = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12].find((e) => {
      const [x, y] = s.aim(ref.markers[e]).css;
      return x < seen[0] && y < seen[1];
    });
    await s.clickMarker(edge);
    await s.expect(`edge ${edge} cut by a tap on the page zoomed twice`);
    await s.page.zoom(1);
    await s.clickMarker(edge);
    await s.expect(`edge ${edge} joined again once the zoom is undone`);
  });

  it("the end screen's focus ring shows after a key, not after a tap", {touch: true}, async (s) => {
    await s.start();
    await s.click(ref.end);
    await expectEnded(s, 'a tap on End');
    // [the focused element, its outline, whether the page has the
    // system's focus]: without it (WebKitGTK's window under the test's X
    // server) no element matches :focus, and no ring shows at all.
    const ring = () => s.page.evaluate(() => [document.activeElement.id,
                                              getComputedStyle(document.activeElement).outlineStyle,
                                              document.hasFocus()]);
    const tapped = await ring();
    if (String(tapped.slice(0, 2)) !== 'again,none') throw new Failure(`after the tap: focus and ring ${tapped}`);
    await s.page.press('Tab');
    const keyed = await ring();
    if (keyed[0] !== 'explore' || (keyed[2] && keyed[1] === 'none')) {
      throw new Failure(`after Tab: focus and ring ${keyed}`);
    }
  });

  it('a reload with the network off after a first visit, from a folder below the root', {own: true},
     async (play) => {
    // A server of its own, taken down after the first visit, with the site
    // in a folder below its root, as on a school's server.
    const lay = (root) => cpSync(site, join(root, 'maths', 'cubenet'), {recursive: true});
    await ownServer(lay, (own) => play('offline', {url: own.url + 'maths/cubenet/'}, async (s) => {
      await s.start();
      await workerReady(s, 'the first visit');
      await goOffline(s, own);
      // The page from the service worker's cache, under its policy.
      await s.page.reload();
      afresh(s);
      const n = await s.start();
      await s.clickCuts(ref.answers[n][2]);
      await s.submit();
      await s.expectPause('the rings, offline');
      await s.identify();
      const seen = await violations(s.page);
      if (seen.length) throw new Failure(`the policy refused, offline: ${seen.join('; ')}`);
      await expectInlineScriptRefused(s);
    }));
  });

  it('two copies of other builds at two paths of one server both play offline', {own: true},
     async (play) => {
    // One school server with the folder at two paths, the second one a
    // build of its own (another cache version).
    const lay = (root) => {
      for (const path of ['class1', 'class2']) cpSync(site, join(root, path), {recursive: true});
      const worker = join(root, 'class2', 'sw.js');
      writeFileSync(worker, readFileSync(worker, 'utf8').replace(/const CACHE = '([^']*)'/, "const CACHE = '$1-other'"));
    };
    await ownServer(lay, (own) => play('two_copies', {url: own.url + 'class1/'}, async (s) => {
      // The page opens at class1. (Loaded again at once, WebKit would leave
      // its service worker installing for good.)
      for (const path of ['class1', 'class2']) {
        if (path !== 'class1') await s.page.goto(own.url + path + '/');
        afresh(s);
        await s.start();
        await workerReady(s, path);
      }
      await goOffline(s, own);
      for (const path of ['class1', 'class2']) {
        await s.page.goto(own.url + path + '/').catch((e) => {
          throw new Failure(`${path} offline, after a visit to both: ${e.message.split('\n')[0]}`);
        });
        afresh(s);
        await s.start();
        await s.clickMarker(11);
        await s.expect(`${path} offline: edge 11 cut`);
      }
    }));
  });

  it('a new build of the folder reaches the page, and plays offline', {own: true}, async (play) => {
    // A copy of the site that is then replaced in place, as a teacher
    // replaces the files on the school's server.
    const lay = (folder) => cpSync(site, folder, {recursive: true});
    const isNew = (s) => s.page.evaluate(() => !!document.querySelector('meta[name=build][content=new]'));
    await ownServer(lay, (own, folder) => play('update', {url: own.url}, async (s) => {
      await s.start();
      await workerReady(s, 'the first visit');
      const page = join(folder, 'index.html');
      writeFileSync(page, readFileSync(page, 'utf8').replace('<head>', '<head>\n<meta name="build" content="new">'));
      const worker = join(folder, 'sw.js');
      writeFileSync(worker, readFileSync(worker, 'utf8').replace(/const CACHE = '([^']*)'/, "const CACHE = '$1-new'"));
      // The browser looks for a new service worker a moment after a page of
      // its scope loads; once that worker has filled its cache and taken
      // over (the old cache gone), the next page is the new build. Under
      // load the install takes a while: the wait is for its end, not for
      // its start.
      for (let reloads = 1; !(await isNew(s)); reloads++) {
        if (reloads > 3) throw new Failure('the new build did not reach the page in 3 reloads');
        await s.page.reload();
        await s.page.evaluate(async () => {
          for (const end = Date.now() + 20000; Date.now() < end;) {
            const keys = await caches.keys();
            const r = await navigator.serviceWorker.getRegistration();
            if (keys.length && keys.every((k) => k.endsWith('-new')) && r && !r.installing &&
                !r.waiting && r.active && r.active.state === 'activated') {
              return;
            }
            await new Promise((done) => setTimeout(done, 100));
          }
        });
      }
      await goOffline(s, own);
      await s.page.reload();
      if (!(await isNew(s))) throw new Failure('offline, the page is the old build again');
      afresh(s);
      await s.start();
      await s.clickMarker(7);
      await s.expect('edge 7 cut, offline, in the new build');
    }));
  });
}

// Benchmark of a held finger over the browser build (build/web/site) at many
// device pixel ratios and sizes, in Chromium and Firefox (the engines whose
// drivers send real touches), beside another build's site with --before.
// By hand, not in CI (the browser suite checks the loupe pixel by pixel at
// ratios 1 to 4; this sweeps further and counts what goes wrong):
//   (cd tests/web && npm ci)
//   node bench/web/touch.mjs [--before FOLDER] [--engines chromium,firefox]
//                            [--ratios 1,2,3,4,5,8,10] [--devices phone,tablet,4k]
//                            [--json FILE]
// Each case is a fresh page of one device at one ratio, in the puzzle on its
// first problem: a phone (915 x 412 CSS pixels on its side), a tablet (1180 x
// 820) and a 4K screen (3840 x 2160 device pixels, so 960 x 540 CSS pixels
// at ratio 4). A finger is held beside marker 3 until the loupe shows, and
// lifted (a tap, which cuts edge 3); the device is turned upright and the
// same is done beside marker 5, then turned back to its side, marker 7.
// Reported for each case: the errors that the page reported (an abort of the
// program among them), whether each loupe showed where it belongs (its
// rings, dark, bright, bright, dark from the outside in, at the rectangle
// that the page's rules give: tests/web/support/touch.mjs) and how long it
// took from the finger's press, whether each lift changed its marker, and
// the program's memory (HEAPU8.buffer.byteLength) at the start, with each
// loupe, and at the end. With --before, the two builds' cases are taken in
// turn, and the loupes' pixels compared between them.
import {createHash} from 'node:crypto';
import {writeFileSync} from 'node:fs';
import {resolve} from 'node:path';
import {serve} from '../../tests/web/serve.mjs';
import {engines, sleep} from '../../tests/web/support/engines.mjs';
import {decodePng} from '../../tests/web/support/png.mjs';
import {Reference} from '../../tests/web/support/reference.mjs';
import {placement, windowAt} from '../../tests/web/support/session.mjs';
import {goalTaps, loupeOf, reachOf, targets, windowBox} from '../../tests/web/support/touch.mjs';
import {option, root} from './command_line.mjs';

const site = resolve(process.env.CUBENET_WEB_SITE || `${root}/build/web/site`);
const renderer = resolve(process.env.CUBENET_E2E_RENDER || `${root}/build/test/tests/e2e/cubenet_e2e_render`);
const RATIOS = option('--ratios', '1,2,3,4,5,8,10').split(',').map(Number);
const DEVICES = {
  phone: () => [915, 412],
  tablet: () => [1180, 820],
  '4k': (ratio) => [Math.floor(3840 / ratio), Math.floor(2160 / ratio)],
};
const deviceNames = option('--devices', 'phone,tablet,4k').split(',');
const LOUPE_MS = 8000;
const ref = new Reference(renderer);
const all = targets(ref);

// In the page: the pixels of a box of the page's canvas, as a hash (FNV-1a
// over the RGB bytes).
function readBox([x, y, w, h]) {
  const c = document.getElementById('screen');
  if (!c || c.hidden || !c.width) return null;
  const d = c.getContext('2d').getImageData(x, y, w, h).data;
  let hash = 0x811c9dc5;
  for (let i = 0; i < d.length; i += 4) {
    for (let k = 0; k < 3; k++) hash = Math.imul(hash ^ d[i + k], 16777619) >>> 0;
  }
  return hash.toString(16);
}

// What the page shows in a box of device pixels (a screenshot, whatever
// layer the page draws the loupe on): a hash of its pixels, and how many
// pixels of a loupe's rings (ring width `ring`) along the middle of each
// side of the box are not as they must be.
async function shownBox(page, ratio, [x, y, w, h, ring]) {
  const cx = Math.floor(x / ratio), cy = Math.floor(y / ratio);
  const clip = {x: cx, y: cy, width: Math.ceil((x + w) / ratio) - cx, height: Math.ceil((y + h) / ratio) - cy};
  const png = page.engine.name === 'chromium' ? await page.page.screenshot({type: 'png', scale: 'device', clip})
                                              : Buffer.from(await page.page.screenshot({type: 'png', clip}));
  const shot = decodePng(png);
  const s = shot.width / clip.width, ox = x - cx * s, oy = y - cy * s;
  const at = (px, py) => shot.rgb[3 * ((oy + py) * shot.width + ox + px)];
  const hash = createHash('sha1');
  for (let py = 0; py < h; py++) {
    const i = 3 * ((oy + py) * shot.width + ox);
    hash.update(shot.rgb.subarray(i, i + 3 * w));
  }
  let wrong = 0;
  for (let i = 0; i < 4 * ring; i++) {
    const r = Math.floor(i / ring), v = r === 0 || r === 3 ? 0 : 255;
    for (const seen of [at(i, h >> 1), at(w - 1 - i, h >> 1), at(w >> 1, i), at(w >> 1, h - 1 - i)]) {
      if (seen !== v) wrong++;
    }
  }
  return {hash: hash.digest('hex').slice(0, 16), wrong};
}

const memory = (page) => page.evaluate(() => (typeof HEAPU8 === 'undefined' ? null : HEAPU8.buffer.byteLength));

// The CSS point at which a finger lands on device point `d`, and the
// device pixel it lands on: fractional CSS pixels where the driver sends
// them, else the nearest whole one.
function fingerAt(engine, ratio, [dx, dy]) {
  const css = engine.wholeCssPixels ? [Math.round(dx / ratio), Math.round(dy / ratio)] : [dx / ratio, dy / ratio];
  return {css, device: [Math.floor(css[0] * ratio), Math.floor(css[1] * ratio)]};
}

async function oneCase(engine, url, device, ratio) {
  const [w, h] = DEVICES[device](ratio);
  const out = {engine: engine.name, device, ratio, size: [w, h], errors: [], memory: [], loupes: [], cuts: [],
               stopped: null};
  const page = await engine.open({viewport: {width: w, height: h}, ratio, touch: 'needed'});
  try {
    await page.goto(url);
    const turns = [[w, h], [h, w], [w, h]];
    for (const [k, [cw, ch]] of turns.entries()) {
      const W = Math.floor(cw * ratio), H = Math.floor(ch * ratio);
      if (k > 0) await page.resize(cw, ch);
      const p = placement(W, H);
      // The screen placed for this size: the canvas as large as the
      // viewport, OK's face drawn where the picture puts it.
      const ok = windowAt(p, [188, 212]);
      const placed = await page.waitFor(([W, H, x, y]) => {
        const c = document.getElementById('screen');
        if (!c || c.hidden || c.width !== W || c.height !== H) return false;
        const d = c.getContext('2d').getImageData(x, y, 1, 1).data;
        return d[0] === 238 && d[1] === 242 && d[2] === 250;
      }, [W, H, ...ok], 15000);
      if (!placed) {
        out.stopped = `no screen at ${cw}x${ch}`;
        break;
      }
      if (k === 0) out.memory.push(await memory(page));
      const edge = [3, 5, 7][k];
      const target = all[edge - 1];
      const at = fingerAt(engine, ratio, goalTaps(p, ratio, all, target).taps[2 * k]);
      const l = loupeOf(p, W, H, reachOf(ratio), at.device);
      const [bx1, by1, bx2, by2] = windowBox(p, target.inside).map(Math.round);
      const markerBox = [bx1, by1, Math.max(1, bx2 - bx1), Math.max(1, by2 - by1)];
      const marker = await page.evaluate(readBox, markerBox);
      const began = Date.now();
      await page.touches([{type: 'start', id: 1, x: at.css[0], y: at.css[1]}]);
      let shown = null, last = null;
      while (Date.now() - began < LOUPE_MS) {
        const got = await shownBox(page, ratio, [l.x, l.y, l.w, l.h, l.ring]);
        if (got && got.wrong === 0 && last && got.hash === last.hash) {
          shown = got;
          break;
        }
        last = got;
        if ((await page.errors()).length) break;
        await sleep(50);
      }
      out.loupes.push(shown ? {ms: Date.now() - began, hash: shown.hash, box: [l.x, l.y, l.w, l.h]}
                            : {ms: null, box: [l.x, l.y, l.w, l.h]});
      if (shown) out.memory.push(await memory(page));
      await page.touches([{type: 'end', id: 1, x: at.css[0], y: at.css[1]}]);
      const cut = await page.waitFor(([box, before]) => {
        const c = document.getElementById('screen');
        const d = c.getContext('2d').getImageData(box[0], box[1], box[2], box[3]).data;
        let hash = 0x811c9dc5;
        for (let i = 0; i < d.length; i += 4) {
          for (let k = 0; k < 3; k++) hash = Math.imul(hash ^ d[i + k], 16777619) >>> 0;
        }
        return hash.toString(16) !== before;
      }, [markerBox, marker], 3000);
      out.cuts.push(!!cut);
      if (!shown) {
        out.stopped = `no loupe at ${cw}x${ch}`;
        break;
      }
    }
    out.memory.push(await memory(page).catch(() => null));
  } catch (e) {
    out.stopped = String(e.message || e).split('\n')[0];
  } finally {
    out.errors = [...(await page.errors())];
    await page.close().catch(() => {});
  }
  out.ok = !out.errors.length && !out.stopped && out.cuts.every(Boolean) && out.loupes.length === 3;
  const first = out.memory[0];
  out.memoryKept = out.memory.every((m) => m === first);
  return out;
}

const line = (name, o) => {
  const mib = (n) => (n === null || n === undefined ? '-' : (n / 1048576).toFixed(1));
  return `${o.engine} ${name} ${o.device} ${o.size[0]}x${o.size[1]} at ${o.ratio} ` +
         `(${Math.floor(o.size[0] * o.ratio)}x${Math.floor(o.size[1] * o.ratio)}): ` +
         `${o.ok ? 'no error' : 'FAILED'}; loupes ${o.loupes.map((l) => (l.ms === null ? 'none' : `${l.ms} ms`)).join(', ')}` +
         `; lifts cut ${o.cuts.map((c) => (c ? 'yes' : 'no')).join(', ')}; memory MiB ${o.memory.map(mib).join(', ')}` +
         `${o.stopped ? `; stopped: ${o.stopped}` : ''}${o.errors.length ? `; errors: ${o.errors.join(' | ')}` : ''}`;
};

const list = await engines(option('--engines', 'chromium,firefox'));
const ours = await serve(site);
const beforeSite = option('--before');
const before = beforeSite ? await serve(resolve(beforeSite)) : null;
const builds = before ? [['before', before], ['after', ours]] : [['cubenet', ours]];
const results = {cases: []};
try {
  for (const e of list) await e.start();
  for (const e of list) {
    for (const device of deviceNames) {
      for (const ratio of RATIOS) {
        const row = {};
        for (const [name, server] of builds) {
          row[name] = await oneCase(e, server.url, device, ratio);
          console.log(line(name, row[name]));
        }
        if (before) {
          const [b, a] = [row.before, row.after];
          const same = b.loupes.map((l, i) => (l.hash && a.loupes[i]?.hash ? l.hash === a.loupes[i].hash : null));
          row.sameLoupes = same;
          console.log(`  the loupes' pixels, before and after: ` +
                      `${same.map((s) => (s === null ? 'not both shown' : s ? 'the same' : 'DIFFERENT')).join(', ')}`);
        }
        results.cases.push(row);
      }
    }
  }
} finally {
  for (const e of list) await e.stop().catch(() => {});
  await ours.close();
  await before?.close();
}
for (const [name] of builds) {
  const rows = results.cases.map((r) => r[name]);
  const failed = rows.filter((o) => !o.ok);
  const grown = rows.filter((o) => !o.memoryKept);
  console.log(`${name}: ${rows.length - failed.length} of ${rows.length} cases without an error` +
              `${failed.length ? ` (failed: ${failed.map((o) => `${o.engine} ${o.device} at ${o.ratio}`).join(', ')})` : ''}; ` +
              `memory grew in ${grown.length}` +
              `${grown.length ? ` (${grown.map((o) => `${o.engine} ${o.device} at ${o.ratio}`).join(', ')})` : ''}`);
}
const json = option('--json');
if (json) writeFileSync(json, JSON.stringify(results, null, 2));

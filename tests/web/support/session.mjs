// One page of the site in one of the browser engines (engines.mjs), and the
// reference's view of the same input: the problems seen so far and the script of clicks. As the desktop
// end-to-end tests do, every check reads the canvas back, maps it to palette
// indices and compares it pixel for pixel with the reference's surface; the
// checks of the scaled picture compare a screenshot, device pixel by device
// pixel, margins included. Between whole scales the reference renderer
// checks the device pixels against the picture's fine-grid average.
import {createHash} from 'node:crypto';
import {mkdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {decodePng, encodePng} from './png.mjs';
import {FRAME, HEIGHT, NET_REGION, WIDTH} from './reference.mjs';
import {Focus, OUTLINE_RGB} from './focus.mjs';
import {sleep} from './engines.mjs';

const WAIT = 20000;  // ms to wait at most for a screen
// A problem must be solved this fast for the rings to be the reference's
// five: the reference takes no time between clicks.
const RING_SECONDS = 18;
// Longer than the explorer's fold (2.1 s) and the fold mode's (2 s, or up to
// 3 s where two squares meet and stand), in the reference's script.
const FOLD_MS = 3500;

export class Failure extends Error {}


// R, G, B of 4-byte device pixels.
function rgbOf({width, height, pixels}) {
  const out = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; i++) pixels.copy(out, 3 * i, 4 * i, 4 * i + 3);
  return out;
}

// Where the surface lies in a viewport of w x h device pixels. At any size
// (the page's default): the largest picture that fits with the surface's
// shape, as wide as the viewport and 5/8 of that high or as high and 8/5 of
// that wide, rounded to the nearest pixel, centred; where that is a whole
// multiple, or with `whole` (?scale=whole) always, the largest whole
// multiple, centred. `s` is the multiple, 0 between them; the picture is
// pw x ph device pixels from (ox, oy).
export function placement(w, h, whole = false) {
  if (!whole) {
    let pw, ph;
    if (w * HEIGHT <= h * WIDTH) [pw, ph] = [w, Math.floor((2 * w * HEIGHT + WIDTH) / (2 * WIDTH))];
    else [pw, ph] = [Math.floor((2 * h * WIDTH + HEIGHT) / (2 * HEIGHT)), h];
    [pw, ph] = [Math.max(pw, 1), Math.max(ph, 1)];
    if (pw % WIDTH !== 0 || ph !== (pw / WIDTH) * HEIGHT) {
      return {s: 0, ox: Math.trunc((w - pw) / 2), oy: Math.trunc((h - ph) / 2), pw, ph};
    }
  }
  const s = Math.max(1, Math.min(Math.floor(w / WIDTH), Math.floor(h / HEIGHT)));
  return {s, ox: Math.trunc((w - WIDTH * s) / 2), oy: Math.trunc((h - HEIGHT * s) / 2),
          pw: WIDTH * s, ph: HEIGHT * s};
}

// The surface pixel under the centre of device pixel (x, y), null off the
// picture.
export function surfaceAt(p, x, y) {
  const i = x - p.ox, j = y - p.oy;
  if (i < 0 || i >= p.pw || j < 0 || j >= p.ph) return null;
  return [Math.floor(((2 * i + 1) * WIDTH) / (2 * p.pw)), Math.floor(((2 * j + 1) * HEIGHT) / (2 * p.ph))];
}

// The device pixels (from, one past the last) whose centres lie in surface
// column (k 0) or row (k 1) `t`: at a whole scale, its block.
function span(p, t, k) {
  const [n, N, o] = k === 0 ? [p.pw, WIDTH, p.ox] : [p.ph, HEIGHT, p.oy];
  const first = (u) => Math.max(0, Math.ceil((2 * u * n - N) / (2 * N)));
  return [o + first(t), o + first(t + 1)];
}

// A device pixel that shows surface pixel `point`: the one under its centre,
// or with `sub` = [a, b] the a-th across and b-th down of those whose centres
// lie in it (at a whole scale, of its block), the last ones for -1.
export function windowAt(p, point, sub = null) {
  return [0, 1].map((k) => {
    const [n, N, o] = k === 0 ? [p.pw, WIDTH, p.ox] : [p.ph, HEIGHT, p.oy];
    if (!sub) return o + Math.floor(((2 * point[k] + 1) * n) / (2 * N));
    const [from, end] = span(p, point[k], k);
    return sub[k] < 0 ? end - 1 : Math.min(from + sub[k], end - 1);
  });
}

export class Session {
  // options: {viewport: {width, height}, ratio, touch, deviceBoxes, screen},
  // as engine.open takes them, and `explorer`: the page plays the explorer
  // (?mode=explore in the url), or `folding`: the fold mode (?mode=fold)
  constructor(t, engine, url, options = {}) {
    this.t = t;
    this.ref = t.ref;
    this.engine = engine;
    this.url = url;
    this.options = options;
    this.viewport = options.viewport || {width: 1024, height: 768};
    this.ratio = options.ratio || 1;
    this.explorer = !!options.explorer;
    this.folding = !!options.folding;
    this.order = [];
    this.steps = [];
    this.kept = 0;
    this.focus = new Focus(t.ref);
    // ?scale=whole: whole multiples only.
    this.wholeScale = !!options.wholeScale;
    if (this.wholeScale) this.url += (this.url.includes('?') ? '&' : '?') + 'scale=whole';
  }

  async open() {
    this.page = await this.engine.open({...this.options, viewport: this.viewport, ratio: this.ratio});
    // Where the engine has no touch, its taps are clicks.
    this.touch = this.page.touch;
    await this.page.goto(this.url);
    return this;
  }

  async close() {
    await this.page?.close();
  }

  async checkErrors() {
    const errors = this.page ? await this.page.errors() : [];
    if (errors.length) throw new Failure('the page reported: ' + errors.join('; '));
  }

  async resize(width, height) {
    this.viewport = {width, height};
    await this.page.resize(width, height);
  }

  layout() {
    return placement(Math.floor(this.viewport.width * this.ratio),
                     Math.floor(this.viewport.height * this.ratio), this.wholeScale);
  }

  // The canvas's device pixels, R, G, B, A each, as {width, height, bpl,
  // bytes, pixels}; null while the canvas is not shown or not yet the
  // viewport's size in device pixels (a resize not yet taken in).
  async canvasPixels() {
    const got = await this.page.evaluate(() => {
      const c = document.getElementById('screen');
      if (!c || c.hidden || !c.width) return null;
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let b = '';
      for (let i = 0; i < d.length; i += 8192) b += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
      return {width: c.width, height: c.height, b64: btoa(b)};
    });
    if (got === null) return null;
    if (got.width !== Math.floor(this.viewport.width * this.ratio) ||
        got.height !== Math.floor(this.viewport.height * this.ratio)) {
      return null;
    }
    return {width: got.width, height: got.height, bpl: 4 * got.width, bytes: 4,
            pixels: Buffer.from(got.b64, 'base64')};
  }

  // The screen as the program shows it at its next wait, read back in the
  // device pixels that show nothing but surface rectangle `r` ([x1, y1, x2,
  // y2]) alone (between whole scales; at a whole scale, all of it): cheaper
  // on a large canvas where a case reads it again and again.
  async expectPart(r, what, timeout = WAIT) {
    const p = this.layout();
    const {frames} = this.played([...this.steps, 'show']);
    const expected = frames[frames.length - 1].indices;
    if (p.s) return this.expectSurface(expected, what, timeout);
    const x = Math.floor(p.ox + (r[0] * p.pw) / WIDTH), y = Math.floor(p.oy + (r[1] * p.ph) / HEIGHT);
    const w = Math.ceil(p.ox + ((r[2] + 1) * p.pw) / WIDTH) - x;
    const h = Math.ceil(p.oy + ((r[3] + 1) * p.ph) / HEIGHT) - y;
    const deadline = Date.now() + timeout;
    for (;;) {
      const got = await this.page.evaluate(([x, y, w, h]) => {
        const c = document.getElementById('screen');
        if (!c || c.hidden || !c.width) return null;
        const d = c.getContext('2d').getImageData(x, y, w, h).data;
        let b = '';
        for (let i = 0; i < d.length; i += 8192) b += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
        return btoa(b);
      }, [x, y, w, h]);
      const differs = got === null ? 'the canvas is not shown'
          : await this.ref.compare(expected, this.outline(), OUTLINE_RGB, Buffer.from(got, 'base64'),
                             {width: w, height: h, bpl: 4 * w, bytes: 4},
                             {...p, ox: p.ox - x, oy: p.oy - y}, {region: r});
      if (differs === null) return;
      if (Date.now() > deadline) throw new Failure(`${what}: in surface pixels ${r}: ${differs}`);
      await sleep(20);
    }
  }

  // Between whole scales: what differs between the canvas and the picture of
  // `expected` (null when nothing does, undefined while the canvas is not
  // shown), by the reference renderer.
  async compareCanvas(expected, options = {}) {
    const c = await this.canvasPixels();
    if (!c) return undefined;
    return this.ref.compare(expected, this.outline(), OUTLINE_RGB, c.pixels, c, this.layout(),
                            options);
  }

  // The canvas as palette indices (255 for a colour of none), read at the
  // top-left device pixel of each scaled block; null while the canvas is
  // not shown. Throws when the canvas is not the viewport's size in device
  // pixels, when a block is not all one colour or a margin pixel is not
  // black.
  async indices() {
    const got = await this.page.evaluate((palette) => {
      const c = document.getElementById('screen');
      if (!c || c.hidden || !c.width) return null;
      const W = c.width, H = c.height;
      const d = c.getContext('2d').getImageData(0, 0, W, H).data;
      const s = Math.max(1, Math.min(Math.floor(W / 640), Math.floor(H / 400)));
      const ox = Math.trunc((W - 640 * s) / 2), oy = Math.trunc((H - 400 * s) / 2);
      const map = new Map(palette.map((p, i) => [(p[0] << 16) | (p[1] << 8) | p[2], i]));
      const rgb = (x, y) => {
        const i = 4 * (y * W + x);
        return (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
      };
      const out = new Uint8Array(640 * 400);
      let bad = null;
      for (let y = 0; y < H && !bad; y++) {
        const sy = Math.floor((y - oy) / s);
        for (let x = 0; x < W; x++) {
          const sx = Math.floor((x - ox) / s);
          const on = x >= ox && y >= oy && sx < 640 && sy < 400;
          const want = on ? rgb(ox + sx * s, oy + sy * s) : 0;
          if (rgb(x, y) !== want) {
            bad = [x, y, rgb(x, y).toString(16), want.toString(16)];
            break;
          }
          if (on && (x - ox) % s === 0 && (y - oy) % s === 0) {
            const v = map.get(want);
            out[sy * 640 + sx] = v === undefined ? 255 : v;
          }
        }
      }
      let b = '';
      for (let i = 0; i < out.length; i += 8192) {
        b += String.fromCharCode.apply(null, out.subarray(i, i + 8192));
      }
      return {W, H, bad, b64: btoa(b)};
    }, this.ref.palette);
    if (got === null) return null;
    const W = Math.floor(this.viewport.width * this.ratio);
    const H = Math.floor(this.viewport.height * this.ratio);
    if (got.W !== W || got.H !== H) {
      // A resize not yet taken in.
      return null;
    }
    if (got.bad) {
      throw new Failure(`the canvas (${W}x${H}) is not the surface scaled by a whole factor ` +
                        `on black: device pixel (x, y, shown, expected) ${JSON.stringify(got.bad)}`);
    }
    const out = Buffer.from(got.b64, 'base64');
    if (out.length !== FRAME) throw new Failure(`the canvas holds ${out.length} pixels`);
    return out;
  }

  // Input, to the page and to the reference's script alike.

  // The CSS point that hits surface pixel `point`, at the device pixel `sub`
  // within its scaled block (default the middle) where the engine can aim
  // at it; and the surface pixel that it hits.
  // Between whole scales the block is the device pixels whose centres lie in
  // the surface pixel, and `sub` picks among them (see windowAt).
  aim(point, sub = null) {
    const p = this.layout();
    const [x0, x1] = span(p, point[0], 0), [y0, y1] = span(p, point[1], 1);
    const d = windowAt(p, point, sub || (p.s ? [p.s >> 1, p.s >> 1] : null));
    return this.aimAt(d, [x0, y0, Math.max(x1, x0 + 1), Math.max(y1, y0 + 1)]);
  }

  // The CSS point that hits device pixel `d`, or one of `block`, and the
  // surface pixel that it hits ([-1, -1] off the picture).
  aimAt(d, block = [d[0], d[1], d[0] + 1, d[1] + 1]) {
    const {css, device} = this.engine.devicePoint(this.ratio, d, block);
    return {css, hit: surfaceAt(this.layout(), device[0], device[1]) || [-1, -1]};
  }

  // Clicks surface pixel `point` (see aim). Mouse, or a tap on a touch page.
  async click(point, sub = null, {touch = this.touch} = {}) {
    await this.clickAim(this.aim(point, sub), touch);
  }

  // Clicks device pixel `d`, on the picture or off it.
  async clickAt(d, {touch = this.touch} = {}) {
    await this.clickAim(this.aimAt(d), touch);
  }

  async clickAim({css: [x, y], hit}, touch) {
    if (touch) await this.page.tap(x, y);
    else await this.page.click(x, y);
    this.steps.push(`click:${hit[0]},${hit[1]}`);
    this.focus.shown = false;
  }

  // A click on an element of the page (a tap on a touch page).
  async clickElement(selector) {
    if (this.touch) await this.page.tapElement(selector);
    else await this.page.clickElement(selector);
  }

  // Presses keys one by one, real key events through the browser, and
  // follows them in the focus model, unless the program is in a pause and
  // drops them (`pausing`).
  async keys(names, {pausing = false} = {}) {
    for (const name of names) {
      await this.page.press(name);
      if (pausing) continue;
      const click = this.focus.key(name);
      if (click) this.steps.push(`click:${click[0]},${click[1]}`);
    }
  }

  // Moves the focus to `target` by the fewest arrows, then activates it with
  // `activate` if given.
  keyTo(target, activate = null) {
    return this.keys([...this.focus.arrowPath(target), ...(activate ? [activate] : [])]);
  }

  // The program draws the focus's outline over the picture on the canvas.
  // The outline as the reference renderer's overlay (16 + k for colour k of
  // OUTLINE_RGB), or null when it is hidden.
  outline() {
    return this.focus.rings() ? this.focus.over(Buffer.alloc(FRAME)) : null;
  }

  // Surface `expected` as indices() reads the canvas with the outline over
  // it: its dark rings black (index 0), its bright ones a colour of none.
  onCanvas(expected) {
    const rings = this.focus.rings();
    if (!rings) return expected;
    const out = Buffer.from(expected);
    for (const [i, v] of rings) out[i] = v === 16 ? 0 : 255;
    return out;
  }

  // Waits until the canvas shows the outline of the focus model exactly,
  // device pixel by device pixel, over the screen as the program shows it
  // at its next wait, or that screen alone when the outline is hidden.
  // Once the program has ended there is no screen: it resolves only if the
  // canvas still shows.
  async expectOutline(what, timeout = WAIT) {
    const {frames} = this.played([...this.steps, 'show']);
    if (frames.length) return this.expectSurface(frames[frames.length - 1].indices, what, timeout);
    const deadline = Date.now() + timeout;
    while ((await this.indices()) === null) {
      if (Date.now() > deadline) throw new Failure(`${what}: the canvas is not shown`);
      await sleep(20);
    }
  }

  clickMarker(edge, sub = null, options = {}) {
    return this.click(this.ref.markers[edge], sub, options);
  }

  async clickCuts(pattern) {
    for (let n = 1; n <= 12; n++) if (pattern[n - 1] === '1') await this.clickMarker(n);
  }

  async submit() {
    if (Date.now() - this.problemBegan > RING_SECONDS * 1000) {
      throw new Failure(`the problem took over ${RING_SECONDS} s: the rings would not be ` +
                        `the reference's five`);
    }
    await this.click(this.ref.ok);
  }

  // What the screen must show.

  async expectSurface(expected, what, timeout = WAIT) {
    const deadline = Date.now() + timeout;
    if (!this.layout().s) {
      // Between whole scales: the canvas against the picture of `expected`.
      for (;;) {
        const differs = await this.compareCanvas(expected);
        if (differs === null) {
          await this.checkErrors();
          if (this.t.keepAll) await this.keepCanvas(what);
          return expected;
        }
        if (Date.now() > deadline) await this.mismatchScaled(expected, what, differs);
        await sleep(20);
      }
    }
    for (;;) {
      const shown = await this.indices();
      if (shown && shown.equals(this.onCanvas(expected))) {
        await this.checkErrors();
        this.keep(shown, what);
        return expected;
      }
      if (Date.now() > deadline) await this.mismatch(shown, this.onCanvas(expected), what);
      await sleep(20);
    }
  }

  // What the reference plays for `steps`: the puzzle in the order seen so
  // far, the explorer or the fold mode.
  played(steps) {
    if (this.folding) return this.ref.fold(steps);
    return this.explorer ? this.ref.explore(steps) : this.ref.play(this.order, steps);
  }

  // The screen as the program shows it at its next wait for the pointer.
  expect(what) {
    const {frames} = this.played([...this.steps, 'show']);
    return this.expectSurface(frames[frames.length - 1].indices, what);
  }

  // After a click on OK that unfolds the cube (the last step): every canvas
  // read until the flat net must be one of the reference's frames of the
  // fold, or the screen before it while the click is on its way, and one at
  // least a frame from the middle half of the fold, whichever the moment
  // of the reading catches. Then the flat net; the reference's script lets
  // the fold's time pass before the next step. Returns the numbers of the
  // frames seen.
  async expectFold(what, timeout = WAIT) {
    const key = (indices) => createHash('sha1').update(indices).digest('hex');
    const ok = this.steps[this.steps.length - 1];
    const fold = this.played([...this.steps.slice(0, -1), 'frames', ok]).frames
        .filter((f) => f.kind === 'frame').map((f) => this.onCanvas(f.indices));
    const before =
        this.onCanvas(this.played([...this.steps.slice(0, -1), 'show']).frames.pop().indices);
    const frames = new Map();
    fold.forEach((f, i) => frames.has(key(f)) || frames.set(key(f), i));
    if (!frames.has(key(before))) frames.set(key(before), -1);
    const flatSurface = this.played([...this.steps, 'show']).frames.pop().indices;
    const flat = this.onCanvas(flatSurface);
    const seen = [];
    const deadline = Date.now() + timeout;
    for (;;) {
      const shown = await this.indices();
      if (shown && shown.equals(flat)) break;
      if (shown && !frames.has(key(shown))) {
        const nearest = fold.reduce((a, f) => {
          let n = 0;
          for (let i = 0; i < FRAME; i++) n += f[i] !== shown[i];
          return n < a.n ? {f, n} : a;
        }, {f: fold[0], n: Infinity}).f;
        await this.mismatch(shown, nearest, `${what}: a screen that is no frame of the fold, ` +
                      'against the nearest one');
      }
      if (shown && seen[seen.length - 1] !== frames.get(key(shown))) {
        seen.push(frames.get(key(shown)));
        this.keep(shown, `${what}, frame ${seen[seen.length - 1]}`);
      }
      if (Date.now() > deadline) {
        throw new Failure(`${what}: the flat net did not come within ${timeout} ms; ` +
                          `frames seen ${seen}`);
      }
    }
    const [low, high] = [fold.length >> 2, (3 * fold.length) >> 2];
    if (!seen.some((i) => i >= low && i < high)) {
      throw new Failure(`${what}: no reading caught the middle of the fold (frames ${low} to ` +
                        `${high - 1} of ${fold.length}); frames seen ${seen}`);
    }
    this.steps.push(`ms:${FOLD_MS}`);
    await this.expectSurface(flatSurface, `${what}: the flat net`);
    return seen;
  }

  // The screen during the pause that the last OK began.
  expectPause(what) {
    const pauses = this.played(this.steps).frames.filter((f) => f.kind === 'pause');
    if (!pauses.length) throw new Failure('the reference makes no pause for: ' + what);
    return this.expectSurface(pauses[pauses.length - 1].indices, what);
  }

  // Waits for the net of a problem not shown before; returns its number
  // and adds it to the order.
  async identify() {
    const nets = [...this.ref.nets()].filter(([n]) => !this.order.includes(n));
    const deadline = Date.now() + WAIT;
    for (;;) {
      let found = null;
      if (!this.layout().s) {
        // Between whole scales: the first problem whose net the canvas
        // shows.
        const c = await this.canvasPixels();
        const screens = this.ref.firstScreens();
        for (const entry of c ? nets : []) {
          if (await this.ref.compare(screens.get(entry[0]), this.outline(), OUTLINE_RGB, c.pixels, c,
                                     this.layout(), {region: NET_REGION}) === null) {
            found = entry;
            break;
          }
        }
      } else {
        const shown = await this.indices();
        const net = shown && this.ref.netRegion(shown);
        found = shown && nets.find(([, want]) => want.equals(net));
      }
      if (found) {
        this.order.push(found[0]);
        this.problemBegan = Date.now();
        return found[0];
      }
      if (Date.now() > deadline) {
        await this.checkErrors();
        const page = await this.page.evaluate(() => {
          const c = document.getElementById('screen');
          return `canvas ${c.hidden ? 'hidden' : 'shown'} ${c.width}x${c.height} in ${innerWidth}x${innerHeight}`;
        });
        throw new Failure(`no net of a new problem appeared (seen: ${this.order}; ${page} CSS pixels, ` +
                          `${this.viewport.width}x${this.viewport.height} at ${this.ratio} wanted)`);
      }
      await sleep(20);
    }
  }

  // The first problem, checked as drawn.
  async start() {
    const n = await this.identify();
    await this.expect(`problem No.${n} as first drawn`);
    return n;
  }

  // The page as the learner sees it, device pixel by device pixel: every
  // pixel of each scaled block in its surface pixel's colour, the margins
  // black.
  // The outline of the focus, where it is shown, lies over the picture; the
  // page's full-screen button, in a corner, is left out and must show.
  // What the screen shows may come a frame or two after the canvas (WebKit
  // composes in another process): a screenshot is taken again until it
  // matches, for as long as a screen is waited for.
  async expectShown(expected, what, timeout = WAIT) {
    const base = expected;
    expected = this.focus.over(expected);
    const deadline = Date.now() + timeout;
    for (;;) {
      const got = await this.compareShown(expected, what, base);
      if (!got) return;
      if (Date.now() > deadline) {
        const name = this.artifact(what);
        writeFileSync(name + '-screenshot.png', encodePng(got.W, got.H, got.shot.rgb));
        throw new Failure(`${what}: ${got.problem}; see ${name}-screenshot.png`);
      }
      await sleep(50);
    }
  }

  // One screenshot against `expected` (the outline over `base`): null when
  // it matches.
  async compareShown(expected, what, base) {
    // The page's full-screen button and its hint to turn an upright screen,
    // over the black around the picture, in device pixels: left out here
    // (the hint is checked by a case of its own).
    const [button, hint] = await this.page.evaluate((r) => ['fullscreen', 'turn'].map((id) => {
      const b = document.getElementById(id);
      if (!b || b.hidden) return null;
      const box = b.getBoundingClientRect();
      return [Math.floor(box.left * r), Math.floor(box.top * r), Math.ceil(box.right * r),
              Math.ceil(box.bottom * r)];
    }), this.ratio);
    const shot = decodePng(await this.page.screenshot());
    const W = Math.floor(this.viewport.width * this.ratio);
    const H = Math.floor(this.viewport.height * this.ratio);
    if (shot.width !== W || shot.height !== H) {
      throw new Failure(`${what}: the screenshot is ${shot.width}x${shot.height}, not ${W}x${H}`);
    }
    const {s, ox, oy} = this.layout();
    if (!s) {
      // Between whole scales: the reference renderer's check, the outline
      // over the picture, the button left out (and seen to show).
      const overlay = expected.map((v) => (v >= this.ref.palette.length ? v : 0));
      const skip = [button, hint].filter(Boolean).map((b) => [b[0], b[1], b[2] - 1, b[3] - 1]);
      const view = {width: W, height: H, bpl: 3 * W, bytes: 3};
      const differs = await this.ref.compare(base, overlay, OUTLINE_RGB, shot.rgb, view, this.layout(), {skip});
      let lit = 0;
      for (let y = button ? button[1] : 0; button && y < button[3]; y++) {
        for (let x = button[0]; x < button[2]; x++) {
          const i = (y * W + x) * 3;
          lit += shot.rgb[i] + shot.rgb[i + 1] + shot.rgb[i + 2] > 0;
        }
      }
      const {pw, ph} = this.layout();
      const problem = button && !lit ? 'the full-screen button does not show'
                    : differs && `the ${W}x${H} page (the picture ${pw}x${ph} at ${ox},${oy}): ${differs}`;
      return problem && {problem, shot, W, H};
    }
    const pal = [...this.ref.palette, ...OUTLINE_RGB];
    let wrong = 0, first = null, lit = 0;
    for (let y = 0; y < H; y++) {
      const sy = Math.floor((y - oy) / s);
      for (let x = 0; x < W; x++) {
        const sx = Math.floor((x - ox) / s);
        if (button && x >= button[0] && x < button[2] && y >= button[1] && y < button[3]) {
          const i = (y * W + x) * 3;
          lit += shot.rgb[i] + shot.rgb[i + 1] + shot.rgb[i + 2] > 0;
          continue;
        }
        if (hint && x >= hint[0] && x < hint[2] && y >= hint[1] && y < hint[3]) continue;
        const on = sx >= 0 && sx < WIDTH && sy >= 0 && sy < HEIGHT && x >= ox && y >= oy;
        const want = on ? pal[expected[sy * WIDTH + sx]] : pal[0];
        const i = (y * W + x) * 3;
        if (shot.rgb[i] !== want[0] || shot.rgb[i + 1] !== want[1] || shot.rgb[i + 2] !== want[2]) {
          if (!first) first = [x, y, [...shot.rgb.subarray(i, i + 3)], want];
          wrong++;
        }
      }
    }
    let problem = null;
    if (button && !lit) problem = 'the full-screen button does not show';
    else if (wrong) {
      problem = `${wrong} device pixels of the ${W}x${H} page (scale ${s}, origin ${ox},${oy}) differ, ` +
                `first (x, y, shown, expected) ${JSON.stringify(first)}`;
    }
    return problem && {problem, shot, W, H};
  }

  // Artifacts.

  artifact(what) {
    mkdirSync(this.t.artifacts, {recursive: true});
    this.kept++;
    const safe = what.replace(/[^A-Za-z0-9]+/g, '-').replace(/^-|-$/g, '').slice(0, 60);
    return join(this.t.artifacts, `${this.t.name}-${String(this.kept).padStart(2, '0')}-${safe}`);
  }

  rgb(indices) {
    const out = Buffer.alloc(FRAME * 3);
    for (let i = 0; i < FRAME; i++) {
      const c = this.ref.palette[indices[i]] || [255, 0, 255];
      out[3 * i] = c[0];
      out[3 * i + 1] = c[1];
      out[3 * i + 2] = c[2];
    }
    return out;
  }

  // Between whole scales: the canvas as shown, in its own colours.
  async keepCanvas(what) {
    const c = await this.canvasPixels();
    if (c) writeFileSync(this.artifact(what) + '.png', encodePng(c.width, c.height, rgbOf(c)));
  }

  // Between whole scales: the canvas as shown and the picture as it must be,
  // and what differs.
  async mismatchScaled(expected, what, differs) {
    const name = this.artifact(what);
    const c = await this.canvasPixels();
    if (c) {
      writeFileSync(name + '-shown.png', encodePng(c.width, c.height, rgbOf(c)));
      const ppm = name + '-expected.ppm';
      await this.ref.compare(expected, this.outline(), OUTLINE_RGB, c.pixels, c, this.layout(), {image: ppm});
      const data = readFileSync(ppm);
      rmSync(ppm);
      let at = 0;
      for (let lines = 0; lines < 3; at++) lines += data[at] === 0x0a;
      writeFileSync(name + '-expected.png', encodePng(c.width, c.height, data.subarray(at)));
    }
    await this.checkErrors();
    const {pw, ph, ox, oy} = this.layout();
    throw new Failure(`${what}: the canvas (the picture ${pw}x${ph} at ${ox},${oy}) does not show ` +
                      `the reference's picture: ${differs || 'the canvas is not shown'}; see ${name}-*.png`);
  }

  keep(shown, what) {
    if (this.t.keepAll) writeFileSync(this.artifact(what) + '.png', encodePng(WIDTH, HEIGHT, this.rgb(shown)));
  }

  async mismatch(shown, expected, what) {
    const name = this.artifact(what);
    writeFileSync(name + '-expected.png', encodePng(WIDTH, HEIGHT, this.rgb(expected)));
    let detail = 'the canvas is not shown';
    if (shown) {
      writeFileSync(name + '-shown.png', encodePng(WIDTH, HEIGHT, this.rgb(shown)));
      const diff = [];
      let box = [WIDTH, HEIGHT, -1, -1];
      for (let i = 0; i < FRAME; i++) {
        if (shown[i] === expected[i]) continue;
        const x = i % WIDTH, y = Math.floor(i / WIDTH);
        if (diff.length < 5) diff.push([x, y, shown[i], expected[i]]);
        box = [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)];
      }
      detail = `surface pixels differ within (${box[0]},${box[1]})-(${box[2]},${box[3]}); ` +
               `first (x, y, shown, expected): ${JSON.stringify(diff)}`;
    }
    await this.checkErrors();
    throw new Failure(`${what}: the canvas does not show the reference's surface: ${detail}; ` +
                      `see ${name}-*.png`);
  }
}

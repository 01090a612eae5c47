// The three browser engines behind the few operations that the cases use,
// so that a case is written once and runs in Chromium, Firefox and WebKit.
//
//   const [engine] = await engines('webkit')   (engines() alone: those that
//                    CUBENET_WEB_ENGINES names, e.g. "firefox,webkit"; all
//                    three by default)
//   await engine.start(); ... await engine.stop();   the browser processes
//   engine.unable(options)   null, or why a case with these options cannot
//                            run in this engine (the suite marks it skipped)
//   page = await engine.open({viewport, ratio, touch, deviceBoxes, screen})
//   ... await page.close();
//
// A page (class Page below) offers: goto, reload, evaluate(fn, arg) (fn is
// sent as source: no closures), waitFor, title, click / tap at a CSS point,
// clickElement / tapElement, touches (a sequence of fingers down, moved and
// up, which stay down from one call to the next),
// press (a key by name, "Shift+Tab" too), resize, resizeAndClick (both
// reaching the page at once), zoom (as a pinch zooms: `zoom: true`, Chromium
// alone), screenshot (PNG at device pixels),
// inFullScreen / fullScreenSize, offline, errors and close. Clicks go to
// whole CSS pixels where the engine's driver rounds (Firefox) or floors
// (WebKit) positions: `engine.devicePoint` says which CSS point to send for
// a device pixel wanted, and which device pixel it hits.
//
// Options of open() that an engine may lack (unable() says why):
// `scripts: false` (the page with its scripts off: Chromium alone),
// `touch: 'needed'` (real touch events: WebKit's driver turns touch actions
// into mouse events; with `touch: true` a page taps there by mouse, and its
// `touch` is false), `ratio` (a device pixel ratio: WebKit takes only whole
// ones, from GDK_SCALE). Others every engine meets in its own way:
// `deviceBoxes: false` (a page without devicePixelContentBoxSize: a script
// before the page's own in Chromium and Firefox, WebKit never has it) and
// `screen` (the screen's size in CSS pixels, which full screen takes:
// Firefox's headless screen, WebKit's X screen with a window manager;
// headless Chromium keeps the viewport's size in full screen, and a case
// resizes it as the window would).
//
// To add an operation: a method on Page built on the others (as
// clickElement is on evaluate and click), or one that each engine's page
// class implements (chromium.mjs, firefox.mjs, webkit.mjs); to add an
// option: handle it in each engine's open(), and where an engine cannot, a
// clause in its unable(). Pages of a mode of the program (`?mode=...`) are
// just another URL for goto or for the suite's `url` option.
import {execFileSync} from 'node:child_process';

// Page errors and console errors, collected in the page by a script that the
// test server puts first in every page (before the page's policy), for
// engines whose driver reports neither (WebDriver classic); and the page's
// Content-Security-Policy violations, in every engine. It also keeps the
// memory of each WebAssembly instance that the page makes
// (window.cubenetMemories), for the cases that check the program's memory.
export const ERROR_PROBE = `(function () {
  var seen = window.cubenetViolations = [];
  document.addEventListener('securitypolicyviolation', function (e) {
    seen.push(e.effectiveDirective + ' refused ' + (e.blockedURI || 'inline') +
              ' (' + (e.sourceFile || 'the page') + ':' + e.lineNumber + ')');
  });
  var errors = window.__cubenetErrors = [];
  var error = console.error;
  console.error = function () {
    errors.push(Array.prototype.map.call(arguments, String).join(' '));
    return error.apply(console, arguments);
  };
  addEventListener('error', function (e) { errors.push(String(e.message || e)); });
  addEventListener('unhandledrejection', function (e) { errors.push('unhandled: ' + String(e.reason)); });
  var memories = window.cubenetMemories = [];
  var keep = function (made) {
    var exports = (made.instance || made).exports;
    Object.keys(exports).forEach(function (k) {
      if (exports[k] instanceof WebAssembly.Memory) memories.push(exports[k]);
    });
    return made;
  };
  ['instantiate', 'instantiateStreaming'].forEach(function (name) {
    var f = WebAssembly[name];
    if (f) WebAssembly[name] = function () { return f.apply(WebAssembly, arguments).then(keep); };
  });
})();`;

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// WebDriver's key values (classic and BiDi) for the keys the cases press by
// name; a single character stands for itself.
const KEYS = {
  Tab: '\uE004', Enter: '\uE006', NumpadEnter: '\uE007', Shift: '\uE008', Control: '\uE009',
  Alt: '\uE00A', Space: ' ', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', F11: '\uE03B',
};

// A key by name ("Shift+Tab" too) as WebDriver key actions: the modifiers
// held round the key.
export function keyActions(name) {
  const parts = name.split('+');
  const value = (k) => {
    if (KEYS[k]) return KEYS[k];
    if ([...k].length === 1) return k;
    throw new Error(`no WebDriver key value for ${k}`);
  };
  const modifiers = parts.slice(0, -1).map(value), key = value(parts[parts.length - 1]);
  return [...modifiers.map((value) => ({type: 'keyDown', value})),
          {type: 'keyDown', value: key}, {type: 'keyUp', value: key},
          ...modifiers.reverse().map((value) => ({type: 'keyUp', value}))];
}

export function onPath(...names) {
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // not on PATH
    }
  }
  return null;
}

// One page of an engine at a viewport (CSS pixels) and device pixel ratio.
export class Page {
  constructor(engine, options) {
    this.engine = engine;
    this.viewport = {...(options.viewport || {width: 1024, height: 768})};
    this.ratio = options.ratio || 1;
    // Where the engine has no touch, a case that taps clicks instead.
    this.touch = !!options.touch && engine.hasTouch;
    this.errorList = [];
  }

  // Polls `fn(arg)` in the page until it returns a truthy value, which it
  // returns; null after `timeout` ms.
  async waitFor(fn, arg = null, timeout = 20000) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const v = await this.evaluate(fn, arg);
      if (v) return v;
      if (Date.now() > deadline) return null;
      await sleep(20);
    }
  }

  title() {
    return this.evaluate(() => document.title);
  }

  // The middle of an element, at a whole CSS pixel inside it.
  async centre(selector) {
    const at = await this.evaluate((sel) => {
      const e = document.querySelector(sel);
      if (!e) return null;
      const r = e.getBoundingClientRect();
      return [Math.floor(r.left + r.width / 2), Math.floor(r.top + r.height / 2)];
    }, selector);
    if (!at) throw new Error(`no ${selector} on the page`);
    return at;
  }

  async clickElement(selector) {
    const [x, y] = await this.centre(selector);
    await this.click(x, y);
  }

  async tapElement(selector) {
    const [x, y] = await this.centre(selector);
    await this.tap(x, y);
  }

  // In full screen the page takes the screen's size, which the window
  // manager gives it: waits for it to be `width` x `height`.
  async fullScreenSize(width, height) {
    const got = await this.waitFor(([w, h]) => innerWidth === w && innerHeight === h, [width, height], 5000);
    if (!got) {
      const [w, h] = await this.evaluate(() => [innerWidth, innerHeight]);
      throw new Error(`in full screen the page is ${w}x${h}, not the screen's ${width}x${height}`);
    }
  }

  inFullScreen() {
    return this.evaluate(() => !!document.fullscreenElement);
  }

  // Errors the page has reported so far.
  async errors() {
    return this.errorList;
  }
}

// A page of a driver library whose page object (`this.page`) navigates,
// evaluates, clicks and taps by the same names: playwright's and
// puppeteer's.
export class LibraryPage extends Page {
  goto(url) {
    return this.page.goto(url);
  }

  reload() {
    return this.page.reload();
  }

  evaluate(fn, arg = null) {
    return this.page.evaluate(fn, arg);
  }

  click(x, y) {
    return this.page.mouse.click(x, y);
  }

  tap(x, y) {
    return this.page.touchscreen.tap(x, y);
  }
}

// Run before the page's own scripts: the page as in a browser that has no
// devicePixelContentBoxSize.
export function hideDeviceBoxes() {
  delete ResizeObserverEntry.prototype.devicePixelContentBoxSize;
}

// The scripts to run before the page's own for these options, or null.
export function initScript(options) {
  return options.deviceBoxes === false ? hideDeviceBoxes : null;
}

// What all engines share: the choice of a click's CSS point, and a pool of
// browser processes (or drivers) for engines in which a page must have one
// to itself, taken by a page and given back when it closes.
export class Engine {
  constructor(name, title) {
    this.name = name;
    this.title = title;
    this.hasTouch = true;
    this.idle = [];
    this.started = [];
  }

  // An idle one made by `make` for `key`, or a new one; each has a stop().
  async take(key, make) {
    const i = this.idle.findIndex((p) => p.key === key);
    if (i >= 0) return this.idle.splice(i, 1)[0];
    const p = await make();
    p.key = key;
    this.started.push(p);
    return p;
  }

  give(p) {
    if (p) this.idle.push(p);
  }

  // One that is no good any more: stopped, and not given out again.
  async discard(p) {
    if (!p) return;
    this.started = this.started.filter((q) => q !== p);
    this.idle = this.idle.filter((q) => q !== p);
    await p.stop().catch(() => {});
  }

  async stopAll() {
    await Promise.allSettled(this.started.map((p) => p.stop()));
    this.started = [];
    this.idle = [];
  }

  // The CSS point at which to click so that device pixel (dx, dy) of the
  // viewport is hit, inside the block [x0, x1) x [y0, y1) of device pixels
  // meant (a surface pixel); and the device pixel that is hit. Engines whose
  // drivers click at fractional CSS pixels take the middle of the device
  // pixel. The others click at whole CSS pixels: the one whose device pixel
  // (the page floors CSS pixels times the ratio) lies in the block nearest
  // the one wanted, or where the block holds none (a ratio above the scale),
  // the nearest anywhere.
  devicePoint(ratio, [dx, dy], [x0, y0, x1, y1]) {
    if (!this.wholeCssPixels) return {css: [(dx + 0.5) / ratio, (dy + 0.5) / ratio], device: [dx, dy]};
    const axis = (d, lo, hi) => {
      let best = null;
      for (let c = Math.floor(lo / ratio) - 1; c <= Math.ceil(hi / ratio) + 1; c++) {
        const at = Math.floor(c * ratio + 1e-9);
        const score = (at >= lo && at < hi ? 0 : 1e6) + Math.abs(at - d);
        if (!best || score < best.score) best = {c, at, score};
      }
      return best;
    };
    const x = axis(dx, x0, x1), y = axis(dy, y0, y1);
    return {css: [x.c, y.c], device: [x.at, y.at]};
  }
}

let registry = null;

// The engines by name, created once.
export async function allEngines() {
  if (!registry) {
    const [{Chromium}, {Firefox}, {WebKit}] = await Promise.all([
      import('./chromium.mjs'), import('./firefox.mjs'), import('./webkit.mjs'),
    ]);
    registry = {chromium: new Chromium(), firefox: new Firefox(), webkit: new WebKit()};
  }
  return registry;
}

// The engines that CUBENET_WEB_ENGINES names (all three by default), in
// that order.
export async function engines(list = process.env.CUBENET_WEB_ENGINES || 'chromium,firefox,webkit') {
  const all = await allEngines();
  return list.split(',').map((n) => n.trim()).filter(Boolean).map((n) => {
    if (!all[n]) throw new Error(`no engine ${n}: chromium, firefox or webkit`);
    return all[n];
  });
}

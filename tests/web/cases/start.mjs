// The page's start, and where the program cannot start or ends with an
// error: the loading line from the page alone, before any other file has
// come; the line of an error where the program's files do not come, or a
// policy refuses its WebAssembly, and on the end screen of a run that ended
// with an error; the line shown with scripts off; the page under the
// header a server may add as the README gives it.
import {createHash} from 'node:crypto';
import {cpSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {expectInlineScriptRefused, violations} from '../support/csp.mjs';
import {ERROR_PROBE, sleep} from '../support/engines.mjs';
import {lineOnScreen, renderLine} from '../support/page_lines.mjs';
import {decodePng} from '../support/png.mjs';
import {Failure} from '../support/session.mjs';
import {afresh, expectEnded, ownServer, ref, site} from '../support/suite.mjs';
import {GLYPHS, LINES, expectLines} from './page.mjs';

// Put in the page after the error probe, before anything of the page's own:
// whether, in some rendering's animation frame before page.js has run, the
// loading line stood decoded and laid out by the page's style on black.
const FIRST_PAINT_PROBE = `(function () {
  var seen = window.cubenetFirstPaint = {frames: 0, line: false};
  var frame = function () {
    // (page.js places the loading line as it starts.)
    var p = document.getElementById('loading');
    if (p && p.style.transform) return;
    seen.frames++;
    var img = p && p.querySelector('img');
    if (img && img.complete && img.naturalWidth > 0 && !p.hidden && document.body &&
        getComputedStyle(p).position === 'fixed' &&
        getComputedStyle(document.body).backgroundColor === 'rgb(0, 0, 0)') {
      var r = img.getBoundingClientRect();
      if (r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight) {
        seen.line = true;
      }
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
})();`;

// How long the files after the page are held back.
const HOLD_MS = 3000;

// The line of an error, in place of the loading line, the picture or the end
// line, on the screen in the program's glyphs; with the buttons to start
// again or (`buttons` false) without them.
async function expectFailedLine(s, what, buttons) {
  const shown = () => !document.getElementById('ended').hidden &&
                      !document.getElementById('failed-line').hidden;
  if (!(await s.page.waitFor(shown))) {
    const state = await s.page.evaluate(() => ['loading', 'screen', 'ended', 'failed-line']
        .map((id) => `${id} ${document.getElementById(id).hidden ? 'hidden' : 'shown'}`).join(', '));
    throw new Failure(`${what}: no line of an error (${state})`);
  }
  const state = await s.page.evaluate(() => ({
    loading: !document.getElementById('loading').hidden,
    canvas: !document.getElementById('screen').hidden,
    ended: !document.getElementById('ended-line').hidden,
    buttons: !document.querySelector('#ended .buttons').hidden,
    focus: document.activeElement && document.activeElement.id,
  }));
  if (state.loading || state.canvas || state.ended) {
    throw new Failure(`${what}: beside the line of an error, the loading line ${state.loading}, the ` +
                      `picture ${state.canvas}, the end line ${state.ended}`);
  }
  if (state.buttons !== buttons) {
    throw new Failure(`${what}: the buttons to start again are ${state.buttons ? 'shown' : 'not shown'}`);
  }
  if (buttons && state.focus !== 'again') throw new Failure(`${what}: the focus is on ${state.focus}`);
  await expectLines(s, what);
  const box = await s.page.evaluate((ratio) => {
    const r = document.getElementById('failed-line').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height].map((v) => Math.round(v * ratio));
  }, s.ratio);
  const line = LINES.find((l) => l.name === 'failed');
  const best = lineOnScreen(decodePng(await s.page.screenshot()), box, renderLine(GLYPHS, line.text),
                            ref.palette[line.colour]);
  if (best.wrong) {
    throw new Failure(`${what}: the line of an error on the screen: ${best.wrong} device pixels differ ` +
                      `at best, first ${best.first}`);
  }
}

// What the page reported of a start that failed (its WebAssembly refused,
// a file not found) is what the case brings about: taken off the session's
// errors, once the line of an error stands.
async function forgetErrors(s) {
  (await s.page.errors()).splice(0);
}

// The program's start made to fail: each with the site's copy changed
// (`lay`) or served otherwise (`serving`).
const copy = (folder) => cpSync(site, folder, {recursive: true});
const BREAKAGES = [
  ["a policy without 'wasm-unsafe-eval' (as a header)", copy,
   {pageHeaders: {'Content-Security-Policy': "script-src 'self' 'unsafe-inline'"}}],
  ['cubenet.wasm not found', (f) => {
    copy(f);
    rmSync(join(f, 'cubenet.wasm'));
  }, {}],
  ['cubenet.wasm cut short', (f) => {
    copy(f);
    const wasm = readFileSync(join(f, 'cubenet.wasm'));
    writeFileSync(join(f, 'cubenet.wasm'), wasm.subarray(0, wasm.length >> 1));
  }, {}],
  ['cubenet.js not found', (f) => {
    copy(f);
    rmSync(join(f, 'cubenet.js'));
  }, {}],
  // The fold mode's page, whose program (that of every mode) page.js asks
  // for itself.
  ['cubenet-modes.js not found, in the fold mode', (f) => {
    copy(f);
    rmSync(join(f, 'cubenet-modes.js'));
  }, {}, '?mode=fold'],
  ['cubenet-modes.wasm not found, in the explorer', (f) => {
    copy(f);
    rmSync(join(f, 'cubenet-modes.wasm'));
  }, {}, '?mode=explore'],
];

// Put in the page after the error probe: the first call of the page's
// cubenet_put_pixels (the program's only import of seven numbers) by the
// `instance`th program that a load of the tab instantiates throws, in the
// first `traps` loads that get there; the loads are counted. It throws a
// WebAssembly trap, or with `refused` the canvas's refusal of a block of
// no pixels. (As an engine's faulty code does in the first drawing.)
const plantTraps = (traps, {instance = 1, refused = false} = {}) => `(function () {
  var s = sessionStorage;
  if (s.getItem('cubenetTrapsLeft') === null) s.setItem('cubenetTrapsLeft', '${traps}');
  s.setItem('cubenetLoads', String(Number(s.getItem('cubenetLoads') || 0) + 1));
  var instances = 0;
  var wrap = function (imports) {
    if (++instances !== ${instance}) return imports;
    Object.keys(imports || {}).forEach(function (m) {
      Object.keys(imports[m]).forEach(function (name) {
        var f = imports[m][name];
        if (typeof f !== 'function' || f.length !== 7) return;
        imports[m][name] = function () {
          var left = Number(s.getItem('cubenetTrapsLeft'));
          if (left > 0) {
            s.setItem('cubenetTrapsLeft', String(left - 1));
            throw ${refused ? "new DOMException('Length is not a non-zero multiple of 4', 'InvalidStateError')"
                            : "new WebAssembly.RuntimeError('a trap planted by the test')"};
          }
          return f.apply(this, arguments);
        };
      });
    });
    return imports;
  };
  var streaming = WebAssembly.instantiateStreaming, plain = WebAssembly.instantiate;
  if (streaming) {
    WebAssembly.instantiateStreaming = function (source, imports) {
      return streaming.call(WebAssembly, source, wrap(imports));
    };
  }
  WebAssembly.instantiate = function (source, imports) {
    return plain.call(WebAssembly, source, wrap(imports));
  };
})();`;

// Waits past the page's second load (a page that the load takes away
// mid-question answers nothing).
async function secondLoad(s) {
  const deadline = Date.now() + 20000;
  for (;;) {
    const loads = await s.page.evaluate(() => document.readyState === 'complete' &&
                                               sessionStorage.getItem('cubenetLoads')).catch(() => null);
    if (loads === '2') return;
    if (Date.now() > deadline) throw new Failure(`the page loaded ${loads} times, not twice`);
    await sleep(50);
  }
}

// The policy that the README gives for a server's header, with the digest
// of the suite's error probe, the one inline script of the suite's pages.
const README_HEADER = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'unsafe-inline'; " +
                      "img-src 'self' data:; object-src 'none'; base-uri 'none'; form-action 'none'; " +
                      "frame-ancestors 'none'";
const probeDigest = `'sha256-${createHash('sha256').update(ERROR_PROBE).digest('base64')}'`;

export function startCases(engine, it) {
  it('the loading line shows from the page alone, before any other file has come', {own: true},
     async (play) => {
    // Every file after the page held back, as on a slow network, where each
    // file the first paint waited for would cost another round trip.
    await ownServer(copy, (own) => play('first_paint', {url: own.url}, async (s) => {
      const seen = await s.page.evaluate(() => window.cubenetFirstPaint);
      if (!seen || !seen.line) {
        throw new Failure(`no rendering showed the loading line before the other files came ` +
                          `(${seen ? seen.frames : 0} renderings before page.js ran)`);
      }
      await s.start();
    }), {holdFiles: HOLD_MS, firstScript: FIRST_PAINT_PROBE});
  });

  for (const [what, lay, serving, query = ''] of BREAKAGES) {
    it(`where the program cannot start (${what}), the line of an error for good`, {own: true},
       async (play) => {
      await ownServer(lay, (own) => play('cannot_start', {url: own.url + query}, async (s) => {
        await expectFailedLine(s, what, false);
        await forgetErrors(s);
      }), serving);
    });
  }

  // A trap in the first drawing: the page loads again once and plays; a
  // second one there is the line of an error.
  for (const [traps, plays] of [[1, true], [2, false]]) {
    it(`a trap in the program's first drawing ${traps === 1 ? 'once: the page loads again and plays'
                                                               : 'twice: the line of an error'}`,
       {own: true}, async (play) => {
      await ownServer(copy, (own) => play('trap_at_start', {url: own.url}, async (s) => {
        await secondLoad(s);
        if (plays) {
          await s.start();
        } else {
          await expectFailedLine(s, `${traps} traps`, false);
          await forgetErrors(s);
        }
        const state = await s.page.evaluate(() => [sessionStorage.getItem('cubenetLoads'),
                                                   sessionStorage.getItem('cubenet-retried-after-trap')]);
        const want = [String(2), plays ? null : '1'];
        if (String(state) !== String(want)) {
          throw new Failure(`loads and the retry's mark ${JSON.stringify(state)}, not ${JSON.stringify(want)}`);
        }
      }), {firstScript: plantTraps(traps)});
    });
  }

  it("the canvas's refusal of the first drawing of a mode started from the end line: the page loads " +
     'again in that mode and plays', {own: true}, async (play) => {
    await ownServer(copy, (own) => play('trap_from_end_line', {url: own.url}, async (s) => {
      await s.start();
      await s.click(ref.end);
      await expectEnded(s, 'End in the puzzle');
      await s.clickElement('#fold');
      await secondLoad(s);
      afresh(s);
      s.folding = true;
      await s.expect('the fold mode, the page loaded again');
      const state = await s.page.evaluate(() => [location.search, document.title,
                                                 sessionStorage.getItem('cubenet-retried-after-trap'),
                                                 sessionStorage.getItem('cubenet-mode-after-trap')]);
      const want = ['', '立方体の展開図 \u2014 組み立てて調べる', null, null];
      if (String(state) !== String(want)) {
        throw new Failure(`the address, the title and the retry's marks ${JSON.stringify(state)}, ` +
                          `not ${JSON.stringify(want)}`);
      }
    }), {firstScript: plantTraps(1, {instance: 2, refused: true})});
  });

  it('a run that ends with an error says so on the end screen, and starts again from its button', {},
     async (s) => {
    await s.start();
    // No fault of the program's can be brought about from outside: its end
    // by End, with the status that it hands the page (the event
    // cubenet-ended) made 1 on its way, once.
    await s.page.evaluate(() => {
      const dispatch = window.dispatchEvent;
      window.dispatchEvent = function (e) {
        if (e.type === 'cubenet-ended' && e.detail === 0 && !window.cubenetStatusMade) {
          window.cubenetStatusMade = true;
          return dispatch.call(this, new CustomEvent('cubenet-ended', {detail: 1}));
        }
        return dispatch.call(this, e);
      };
    });
    await s.click(ref.end);
    await expectFailedLine(s, 'a run ended with status 1', true);
    await s.clickElement('#again');
    afresh(s);
    await s.start();
    await s.click(ref.end);
    await expectEnded(s, 'End after a run that ended with an error');
    const lines = await s.page.evaluate(() => ['ended-line', 'failed-line']
        .map((id) => !document.getElementById(id).hidden));
    if (String(lines) !== 'true,false') {
      throw new Failure(`after End, the end line shown ${lines[0]}, the line of an error ${lines[1]}`);
    }
  });

  it('with scripts off, the line that says they are needed, in the program\'s glyphs, alone',
     {scripts: false}, async (s) => {
    const line = LINES.find((l) => l.name === 'noscript');
    const picture = await s.page.evaluate((ratio) => {
      const i = document.querySelector('#noscript img');
      if (!i || !i.complete || !i.naturalWidth) return null;
      const r = i.getBoundingClientRect();
      return {alt: i.alt, box: [r.left, r.top, r.width, r.height].map((v) => Math.round(v * ratio)),
              loading: getComputedStyle(document.getElementById('loading')).display};
    }, s.ratio);
    if (!picture) throw new Failure('no picture of the line for scripts off');
    if (picture.alt !== line.text) throw new Failure(`its alt is "${picture.alt}"`);
    if (picture.loading !== 'none') throw new Failure('the loading line shows beside it');
    const want = renderLine(GLYPHS, line.text);
    const shot = decodePng(await s.page.screenshot());
    const best = lineOnScreen(shot, picture.box, want, ref.palette[line.colour]);
    if (best.wrong) {
      throw new Failure(`the line on the screen: ${best.wrong} device pixels differ at best, ` +
                        `first ${best.first}`);
    }
    // Nothing else lit on the screen.
    const [x, y, w, h] = best.at.concat(picture.box.slice(2));
    let lit = 0;
    for (let j = 0; j < shot.height; j++) {
      for (let i = 0; i < shot.width; i++) {
        if (i >= x && i < x + w && j >= y && j < y + h) continue;
        const at = 3 * (j * shot.width + i);
        if (shot.rgb[at] || shot.rgb[at + 1] || shot.rgb[at + 2]) lit++;
      }
    }
    if (lit) throw new Failure(`${lit} device pixels lit beside the line`);
  });

  it("served with the README's header policy, the page plays and the policy refuses nothing of it",
     {own: true}, async (play) => {
    const header = README_HEADER.replace("'wasm-unsafe-eval'", `'wasm-unsafe-eval' ${probeDigest}`);
    await ownServer(copy, (own) => play('header_policy', {url: own.url}, async (s) => {
      const n = await s.start();
      await s.clickCuts(ref.answers[n][1]);
      await s.submit();
      await s.expectPause('the rings, under the header policy');
      await s.identify();
      const seen = await violations(s.page);
      if (seen.length) throw new Failure(`the policy refused: ${seen.join('; ')}`);
      await expectInlineScriptRefused(s, 2);
    }), {pageHeaders: {'Content-Security-Policy': header}});
  });
}

// The explorer (?mode=explore, or from the end line's button): a whole fold
// read back frame by frame, and the results before a fold.
import {sleep} from '../support/engines.mjs';
import {Failure} from '../support/session.mjs';
import {afresh, expectEnded, ref, server} from '../support/suite.mjs';

export function explorerCases(engine, it) {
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
    const title = await s.page.title();
    if (title !== '立方体の展開図 \u2014 自由に切って開く') throw new Failure(`the page's title is ${title}`);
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

  it('the explorer: End in the middle of a fold ends the program at once', {own: true},
     (play) => play('explore_end_mid_fold', {url: server.url + '?mode=explore', explorer: true},
                    async (s) => {
    await s.expect('the explorer as it starts');
    // No.7 with its long arm to the left: the cube turns before it opens.
    await s.clickCuts(ref.answers[7][2]);
    await s.click(ref.ok);
    await sleep(500);
    await s.click(ref.end);
    await expectEnded(s, 'End in the middle of the fold');
  }));

  it("the explorer from the end line's button: still closed, and a tap that ends the fold",
     {touch: true}, async (s) => {
    await s.start();
    // The puzzle's page has fetched the puzzle's program alone, and fetches
    // the one of every mode for the explorer. (WebKit fetches cubenet.wasm
    // twice, as it does not match the page's preload.)
    const programs = () => s.page.evaluate(() => performance.getEntriesByType('resource')
        .map((r) => new URL(r.name).pathname.replace(/.*\//, ''))
        .filter((n, i, all) => /^cubenet.*\.(js|wasm)$/.test(n) && all.indexOf(n) === i)
        .sort().join(' '));
    const first = await programs();
    if (first !== 'cubenet.js cubenet.wasm') throw new Failure(`the puzzle's page fetched ${first}`);
    await s.click(ref.end);
    await expectEnded(s, 'End in the puzzle');
    const label = await s.page.evaluate(() => document.querySelector('#explore img').alt);
    if (label !== '自由に切って開く') throw new Failure(`the second button says ${label}`);
    if (await focused(s) !== 'again') throw new Failure(`the end line's focus is on ${await focused(s)}`);
    await s.clickElement('#explore');
    afresh(s);
    s.explorer = true;
    await s.expect("the explorer from the end line's button");
    const then = await programs();
    if (then !== 'cubenet-modes.js cubenet-modes.wasm cubenet.js cubenet.wasm') {
      throw new Failure(`for the explorer, the page fetched ${then}`);
    }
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
}

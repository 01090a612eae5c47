// The picture's size and scale: whole scales, a letterboxed viewport,
// device pixel ratios, the learners' devices, resizes (a click in a new
// size among them) and full screen.
import {Failure, placement, surfaceAt} from '../support/session.mjs';
import {ref} from '../support/suite.mjs';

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

// The devices of the table of the picture's share of the screen: CSS
// pixels and device pixel ratio.
const DEVICES = [
  ['phone upright', 390, 844, 3], ['small phone', 360, 740, 2], ['phone on its side', 844, 390, 3],
  ['tablet upright', 820, 1180, 2], ['tablet on its side', 1180, 820, 2],
  ['Chromebook', 1366, 768, 1], ['laptop', 1536, 864, 1.25],
];

export function sizeCases(engine, it) {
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
}

// The page around the picture: the manifest's icons, axe-core's audit, the
// page's lines in the program's glyphs, and the hint to turn a phone held
// upright.
import {readFileSync} from 'node:fs';
import {test} from 'node:test';
import {axeViolations, fontGlyphs, lineMismatches, lineOnScreen, linePictures, pageLines, pictureOf,
  renderLine} from '../support/page_lines.mjs';
import {decodePng} from '../support/png.mjs';
import {Failure} from '../support/session.mjs';
import {expectEnded, ref, root, site} from '../support/suite.mjs';

// axe-core's audit of the page as it stands finds nothing.
async function expectAccessible(s, what) {
  const found = await axeViolations(s.page);
  if (found.length) throw new Failure(`${what}: axe-core found ${found.join('; ')}`);
}

export const LINES = pageLines(root);
export const GLYPHS = fontGlyphs(root);

// Every line of the page is its picture in the program's glyphs, with its
// text as alt; each one shown is drawn at a whole number of device pixels
// to a pixel of the font. (The line for scripts off is not on a page whose
// scripts run.)
export async function expectLines(s, what) {
  const pictures = await s.page.waitFor(linePictures);
  if (!pictures) throw new Failure(`${what}: the pictures of the page's lines did not load`);
  for (const line of LINES.filter((l) => l.name !== 'noscript')) {
    const picture = pictureOf(pictures, line);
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
export function lineBox(s, id) {
  return s.page.evaluate(([id, ratio]) => {
    const e = document.getElementById(id);
    if (e.hidden) return null;
    const r = e.querySelector('img').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height].map((v) => Math.round(v * ratio * 1000) / 1000);
  }, [id, s.ratio]);
}

export function manifestCase() {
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
}

export function pageCases(engine, it) {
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
    // colour on black, and black round it.
    const shot = decodePng(await s.page.screenshot());
    const best = lineOnScreen(shot, box, want, ref.palette[line.colour]);
    if (best.wrong) {
      throw new Failure(`the hint on the screen: ${best.atBox.wrong} device pixels differ at its box, ` +
                        `first ${best.atBox.first}; ${best.wrong} at best`);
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
}

// The page around the picture: its lines in the program's glyphs, rendered
// here on their own from the font's table for the pictures to be compared
// with, and axe-core's audit run in the page.
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';

// The page's lines, as src/hosts/web/page_lines.h lists them: name, text,
// palette index.
export function pageLines(root) {
  const source = readFileSync(`${root}/src/hosts/web/page_lines.h`, 'utf8');
  const lines = [...source.matchAll(/\{"(\w+)", "([^"]+)", (\d+)\}/g)]
      .map(([, name, text, colour]) => ({name, text, colour: Number(colour)}));
  if (!lines.length) throw new Error('no lines in page_lines.h');
  return lines;
}

// The built-in font's glyphs by code point: {width, rows}, the rows' bit 15
// the leftmost pixel.
export function fontGlyphs(root) {
  const source = readFileSync(`${root}/src/screen/font_glyphs.cpp`, 'utf8');
  const glyphs = new Map();
  for (const [, code, width, rows] of source.matchAll(/\{0x([0-9A-F]+), (\d+), \{([^}]*)\}\}/g)) {
    glyphs.set(parseInt(code, 16), {width: Number(width), rows: rows.split(',').map((r) => parseInt(r, 16))});
  }
  return glyphs;
}

// A line of text in the font, one pixel to a pixel of the glyphs: which of
// its width x 16 pixels are set.
export function renderLine(glyphs, text) {
  const chars = [...text].map((c) => {
    const g = glyphs.get(c.codePointAt(0));
    if (!g) throw new Error(`the font has no glyph for ${c}`);
    return g;
  });
  const width = chars.reduce((w, g) => w + g.width, 0), height = 16;
  const on = new Uint8Array(width * height);
  let left = 0;
  for (const g of chars) {
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < g.width; x++) if (g.rows[y] & (0x8000 >> x)) on[y * width + left + x] = 1;
    }
    left += g.width;
  }
  return {width, height, on};
}

// The pictures of the page's lines as the browser decoded them, each at its
// natural size: {src, alt, width, height (the attributes), natural, shown
// (CSS size), ratio, rgba (an array)}; null until every one has loaded.
// They are the files of text/ and the pictures that the page carries in
// itself (data: addresses).
export function linePictures() {
  const imgs = [...document.querySelectorAll('img')]
      .filter((i) => /\btext\/\w+\.png$/.test(i.src) || i.src.startsWith('data:image/png;'));
  if (!imgs.every((i) => i.complete && i.naturalWidth > 0)) return null;
  return imgs.map((i) => {
    const c = document.createElement('canvas');
    c.width = i.naturalWidth;
    c.height = i.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(i, 0, 0);
    const r = i.getBoundingClientRect();
    return {
      src: i.getAttribute('src'), alt: i.alt, width: Number(i.getAttribute('width')),
      height: Number(i.getAttribute('height')), natural: [i.naturalWidth, i.naturalHeight],
      shown: [r.width, r.height], box: [r.left, r.top], ratio: window.devicePixelRatio || 1,
      rgba: Array.from(g.getImageData(0, 0, c.width, c.height).data),
    };
  });
}

// The picture of `line` among `pictures` (from linePictures): its file in
// text/, or a picture in the page itself with the line's text as alt.
export function pictureOf(pictures, line) {
  return pictures.find((p) => p.src === `text/${line.name}.png`) ||
         pictures.find((p) => p.src.startsWith('data:') && p.alt === line.text);
}

// The differences between a picture (from linePictures) and the line it
// should show: its text as alt, its size, and each pixel the line's colour
// where a glyph has one and transparent elsewhere.
export function lineMismatches(picture, line, glyphs, palette) {
  const want = renderLine(glyphs, line.text);
  const out = [];
  if (picture.alt !== line.text) out.push(`alt "${picture.alt}", not "${line.text}"`);
  if (String(picture.natural) !== String([want.width, want.height]) ||
      picture.width !== want.width || picture.height !== want.height) {
    out.push(`${picture.natural.join('x')} (attributes ${picture.width}x${picture.height}), ` +
             `not ${want.width}x${want.height}`);
    return out;
  }
  const colour = palette[line.colour];
  let wrong = 0, first = null;
  for (let i = 0; i < want.on.length; i++) {
    const px = picture.rgba.slice(4 * i, 4 * i + 4);
    const ok = want.on[i] ? px[3] === 255 && px[0] === colour[0] && px[1] === colour[1] && px[2] === colour[2]
                          : px[3] === 0;
    if (!ok) {
      wrong++;
      first ??= `(${i % want.width}, ${Math.floor(i / want.width)}) is ${px.join(',')}`;
    }
  }
  if (wrong) out.push(`${wrong} pixels differ from the font's, first ${first}`);
  return out;
}

// A line's glyphs on the screen (`shot`, from decodePng) in the box [x, y,
// w, h] of device pixels, `want` from renderLine: each pixel of its glyphs
// a k x k block of `colour` on black, and black round it, where the
// layout's 64ths of a CSS pixel put it, within a device pixel of its box.
// The place with the fewest pixels that differ ({wrong, first, at}), and
// the box's own (atBox).
export function lineOnScreen(shot, [x, y, w, h], want, colour) {
  const k = w / want.width;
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
  const best = tries.reduce((a, t) => (t.wrong < a.wrong ? t : a));
  return {...best, atBox: tries[0]};
}

const require = createRequire(import.meta.url);
let axeSource = null;

// axe-core's violations on the page as it stands: "rule: targets" each.
// The audit is sent as the source of a function, as every driver sends
// what it evaluates (the page's policy allows no eval of its own).
export async function axeViolations(page) {
  axeSource ??= readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  const run = new Function('arg', `${axeSource}
    return axe.run(document, {resultTypes: ['violations']}).then((r) => r.violations.map((v) =>
        v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', ')));`);
  return page.evaluate(run, null);
}

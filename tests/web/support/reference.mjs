// The reference renderer (tests/e2e/render.cpp, built natively): the puzzle
// played on the scripted screen, the surfaces the page must show.
import {execFile, execFileSync} from 'node:child_process';

export const WIDTH = 640, HEIGHT = 400, FRAME = WIDTH * HEIGHT;
// Screen region of the net figures: right of the cube and its OK button,
// below the instruction lines.
export const NET_REGION = [195, 50, WIDTH - 1, HEIGHT - 1];

export function region(indices, [x1, y1, x2, y2]) {
  const rows = [];
  for (let y = y1; y <= y2; y++) rows.push(indices.subarray(y * WIDTH + x1, y * WIDTH + x2 + 1));
  return Buffer.concat(rows);
}

export class Reference {
  constructor(path) {
    this.path = path;
    this.palette = this.run('palette').toString().trim().split('\n')
        .map((line) => line.split(' ').map(Number));
    this.markers = {};
    for (const line of this.run('layout').toString().trim().split('\n')) {
      const [what, ...n] = line.split(' ');
      if (what === 'edge') this.markers[Number(n[0])] = [Number(n[1]), Number(n[2])];
      else this[what] = n.map(Number);  // ok, end
    }
    this.answers = {};
    for (const line of this.run('answers').toString().trim().split('\n')) {
      const [n, ...patterns] = line.split(' ');
      this.answers[Number(n)] = patterns;
    }
    this.netCache = null;
  }

  run(...args) {
    return execFileSync(this.path, args, {maxBuffer: 64 << 20});
  }

  // {frames: [{kind, indices}], stop: 'waiting' | 'ended'}
  play(order, steps) {
    return this.frames(this.run('play', order.join(','), ...steps));
  }

  // The same for the explorer, whose steps may also be "ms:N" and "frames"
  // (see render.cpp).
  explore(steps) {
    return this.frames(this.run('explore', ...steps));
  }

  // The same for the fold mode, with the explorer's steps.
  fold(steps) {
    return this.frames(this.run('fold', ...steps));
  }

  frames(out) {
    const frames = [];
    let at = 0;
    for (;;) {
      const eol = out.indexOf(0x0a, at);
      const kind = out.toString('latin1', at, eol);
      at = eol + 1;
      if (kind === 'waiting' || kind === 'ended') return {frames, stop: kind};
      frames.push({kind, indices: out.subarray(at, at + FRAME)});
      at += FRAME;
    }
  }

  // Problem number -> the screen as the problem is first drawn.
  firstScreens() {
    if (!this.screenCache) {
      this.screenCache = new Map();
      for (let n = 1; n <= 11; n++) this.screenCache.set(n, this.play([n], ['show']).frames[0].indices);
    }
    return this.screenCache;
  }

  // Problem number -> its net region as the problem is first drawn.
  nets() {
    if (!this.netCache) {
      this.netCache = new Map();
      for (const [n, screen] of this.firstScreens()) this.netCache.set(n, region(screen, NET_REGION));
    }
    return this.netCache;
  }

  // Checks device pixels against the picture of `expected` (a surface)
  // between whole scales, placed at `p` (see placement in session.mjs), with
  // `overlay` (pseudo-indices 16 + k of `overlayRgb`, 0 elsewhere) over it:
  // `pixels` are `height` rows of `bpl` bytes, `bytes` a pixel, red, green
  // and blue first. Options: region (the surface rectangle whose pixels
  // alone are checked), skip (rectangles of device pixels left out), image
  // (a PPM file to write the picture as it must be to). Resolves to null
  // when they match, else what differs (cubenet_e2e_render compare). The
  // renderer runs beside the suite, whose other pages go on meanwhile: run
  // and waited for, the checks held the whole suite up for 157 s of its 7
  // minutes on two cores.
  async compare(expected, overlay, overlayRgb, pixels, {width, height, bpl, bytes}, p, options = {}) {
    const args = ['compare', `window=${width}x${height}`, `bpl=${bpl}`, `bytes=${bytes}`,
                  'rgb=0,1,2', `picture=${p.ox},${p.oy},${p.pw},${p.ph}`,
                  `overlay=${overlayRgb.map((c) => c.join(',')).join('/')}`];
    if (options.region) args.push(`region=${options.region.join(',')}`);
    for (const r of options.skip || []) args.push(`skip=${r.join(',')}`);
    if (options.image) args.push(`image=${options.image}`);
    const input = Buffer.concat([expected, overlay || Buffer.alloc(FRAME), pixels]);
    const out = (await new Promise((done, fail) => {
      const child = execFile(this.path, args, {encoding: 'buffer', maxBuffer: 1 << 20},
                             (e, stdout) => (e ? fail(e) : done(stdout)));
      child.stdin.end(input);
    })).toString().trim().split(' ');
    if (out[0] === 'match') return null;
    const [n, x, y, ...rgb] = out.slice(1).map(Number);
    return `${n} device pixels differ, first at (${x},${y}): ` +
           `${JSON.stringify(rgb.slice(0, 3))}, not ${JSON.stringify(rgb.slice(3))}`;
  }

  netRegion(indices) {
    return region(indices, NET_REGION);
  }
}

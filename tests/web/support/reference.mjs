// The reference renderer (tests/e2e/render.cpp, built natively): the puzzle
// played on the scripted screen, the surfaces the page must show.
import {execFileSync} from 'node:child_process';

export const WIDTH = 640, HEIGHT = 400, FRAME = WIDTH * HEIGHT;
// Screen region of the net figures: right of the cube and its OK button,
// below the instruction lines.
const NET_REGION = [195, 50, WIDTH - 1, HEIGHT - 1];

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

  // Problem number -> its net region as the problem is first drawn.
  nets() {
    if (!this.netCache) {
      this.netCache = new Map();
      for (let n = 1; n <= 11; n++) {
        this.netCache.set(n, region(this.play([n], ['show']).frames[0].indices, NET_REGION));
      }
    }
    return this.netCache;
  }

  netRegion(indices) {
    return region(indices, NET_REGION);
  }
}

// The touch cases' geometry, worked out here from the rules that the page
// must follow (README, "With a finger"), in device pixels of a picture placed at
// `p` (session.mjs's placement): where the targets' hit areas lie, the taps
// of the measured goal round them, and the loupe that a held finger shows.
import {WIDTH, HEIGHT} from './reference.mjs';
import {OUTLINE_RGB} from './focus.mjs';

// A CSS pixel is 1/96 inch: millimetres in device pixels at `ratio`.
export const mm = (n, ratio) => (n * 96 * ratio) / 25.4;
// The reach: 26 CSS pixels, 7 mm.
export const reachOf = (ratio) => Math.round(26 * ratio);

// The targets: the markers of edges 1 to 12, OK and End, with the surface
// pixels of their hit areas' insides (a click hits strictly inside the box).
export function targets(ref) {
  const out = [];
  for (let edge = 1; edge <= 12; edge++) {
    const [x, y] = ref.markers[edge];
    out.push({name: edge, inside: [x - 4, y - 4, x + 4, y + 4], click: [x, y]});
  }
  out.push({name: 'ok', inside: [161, 211, 189, 229], click: ref.ok});
  out.push({name: 'end', inside: [496, 28, 549, 46], click: ref.end});
  return out;
}

// A surface rectangle's window area, real numbers: [x1, y1, x2, y2) from the
// left edge of its first pixel to the right edge of its last.
export function windowBox(p, [x1, y1, x2, y2]) {
  const sx = p.pw / WIDTH, sy = p.ph / HEIGHT;
  return [p.ox + x1 * sx, p.oy + y1 * sy, p.ox + (x2 + 1) * sx, p.oy + (y2 + 1) * sy];
}

export function distance([x, y], [x1, y1, x2, y2]) {
  return Math.hypot(Math.max(x1 - x, 0, x - x2), Math.max(y1 - y, 0, y - y2));
}

// The taps of the measured goal for target `t`: its centre, the distance
// from it to the nearest point of another target's area, and eight taps at
// the smaller of 3 mm and 0.45 times that, from 0 degrees (right) round by
// 45 degrees (down first, as the window's y grows), in device pixels.
export function goalTaps(p, ratio, all, t) {
  const box = windowBox(p, t.inside);
  const centre = [(box[0] + box[2]) / 2, (box[1] + box[3]) / 2];
  const others = all.filter((o) => o !== t);
  const nearest = Math.min(...others.map((o) => distance(centre, windowBox(p, o.inside))));
  const d = Math.min(mm(3, ratio), 0.45 * nearest);
  const taps = [];
  for (let k = 0; k < 8; k++) {
    const a = (k * Math.PI) / 4;
    taps.push([centre[0] + d * Math.cos(a), centre[1] + d * Math.sin(a)]);
  }
  return {centre, nearest, d, taps};
}

// The distance from device point `at` to the nearest target's area.
export function nearestTarget(p, all, at) {
  return Math.min(...all.map((o) => distance(at, windowBox(p, o.inside))));
}

// The loupe of a finger at device pixel (fx, fy) in a W x H window: its
// rectangle, the magnification m, its ring width and the surface pixels it
// shows from (sx, sy), hx and hy to each side of the one under the finger.
export function loupeOf(p, W, H, reach, [fx, fy]) {
  const m = Math.max(2, Math.ceil((2 * p.pw) / WIDTH), Math.ceil((2 * p.ph) / HEIGHT));
  const ring = Math.max(1, Math.floor(reach / 26));
  const border = 4 * ring;
  // 1.75 and 1.25 reaches, in surface pixels, rounded up.
  const hx = Math.ceil((7 * reach * WIDTH) / (4 * p.pw)), hy = Math.ceil((5 * reach * HEIGHT) / (4 * p.ph));
  const w = (2 * hx + 1) * m + 2 * border, h = (2 * hy + 1) * m + 2 * border;
  const under = [Math.floor(((fx + 0.5 - p.ox) * WIDTH) / p.pw),
                 Math.floor(((fy + 0.5 - p.oy) * HEIGHT) / p.ph)];
  // Above the finger, a reach between; beside it where that leaves the
  // window at the top.
  let x = fx - Math.floor(w / 2), y = fy - reach - h;
  if (y < 0) {
    x = 2 * fx >= W ? fx - reach - w : fx + reach + 1;
    y = fy - Math.floor(h / 2);
  }
  x = Math.min(Math.max(x, 0), W - w);
  y = Math.min(Math.max(y, 0), H - h);
  return {x, y, w, h, m, ring, border, sx: under[0] - hx, sy: under[1] - hy};
}

// The loupe's expected colours, [r, g, b] at (x, y) of the loupe: its
// border's rings dark, bright, bright, dark from the outside in; inside it
// each surface pixel of `indices` as an m x m block in its palette colour
// (black off the surface), the outline of the chosen target's area round it
// as the keyboard focus draws it.
export function loupeColour(l, indices, palette, chosen, x, y) {
  const ringAt = Math.min(x, l.w - 1 - x, y, l.h - 1 - y);
  if (ringAt < 4 * l.ring) {
    const r = Math.floor(ringAt / l.ring);
    return r === 0 || r === 3 ? [0, 0, 0] : [255, 255, 255];
  }
  const sx = l.sx + Math.floor((x - l.border) / l.m), sy = l.sy + Math.floor((y - l.border) / l.m);
  if (chosen) {
    // The outline's four rings just outside the hit area's box.
    const [x1, y1, x2, y2] = [chosen.inside[0] - 5, chosen.inside[1] - 5, chosen.inside[2] + 5,
                              chosen.inside[3] + 5];
    if (sx >= x1 && sx <= x2 && sy >= y1 && sy <= y2) {
      const o = Math.min(sx - x1, x2 - sx, sy - y1, y2 - sy);
      if (o < 4) return OUTLINE_RGB[o === 0 || o === 3 ? 0 : 1];
    }
  }
  const on = sx >= 0 && sx < WIDTH && sy >= 0 && sy < HEIGHT;
  return palette[on ? indices[sy * WIDTH + sx] : 0];
}

// Keyboard play as the learner follows it, worked out by hand from the
// layout: the focus order (the markers top to bottom and left to right, then
// OK, then End), the target that each arrow reaches from each target (the
// nearest strictly that way by along + 3 x across), the point a key clicks
// (the middle of the hit area) and the outline: four rings one surface pixel
// wide round the hit area's box, dark, bright, bright, dark from the outside
// in. The same tables as the desktop's end-to-end tests.
import {WIDTH} from './reference.mjs';

export const FOCUS_ORDER = [8, 5, 6, 7, 3, 4, 12, 1, 2, 9, 10, 11, 'ok', 'end'];
// target: [Left, Right, Up, Down]
const ARROWS = {
  8: [5, 6, 'end', 6], 5: [1, 6, 8, 9], 6: [8, 4, 8, 10], 7: [3, 4, 5, 3],
  3: [5, 7, 7, 11], 4: [3, 'end', 6, 'ok'], 12: [2, 10, 8, 2], 1: [1, 9, 5, 9],
  2: [1, 12, 12, 10], 9: [1, 10, 1, 11], 10: [2, 'ok', 12, 'ok'], 11: [9, 'ok', 7, 11],
  ok: [10, 4, 10, 11], end: [8, 'end', 'end', 4],
};
const ARROW_KEYS = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown'];
export const ACTIVATE_KEYS = ['Space', 'Enter', 'NumpadEnter'];
// Pseudo-indices of the outline's colours after the palette's sixteen.
export const OUTLINE_RGB = [[0, 0, 0], [0, 255, 255]];
const RINGS = [16, 17, 17, 16];  // outermost first

const same = (a, b) => String(a) === String(b);

export class Focus {
  constructor(ref) {
    this.ref = ref;
    this.shown = false;
    this.at = FOCUS_ORDER[0];
  }

  // The closed box of a target's hit area, its bounds included.
  box(target) {
    if (target === 'ok') return [160, 210, 190, 230];
    if (target === 'end') return [495, 27, 550, 47];
    const [x, y] = this.ref.markers[target];
    return [x - 5, y - 5, x + 5, y + 5];
  }

  point(target) {
    const [x1, y1, x2, y2] = this.box(target);
    return [Math.floor((x1 + x2) / 2), Math.floor((y1 + y2) / 2)];
  }

  // Follows one key; returns the point clicked, if any.
  key(name) {
    const known = ['Tab', 'Shift+Tab', ...ARROW_KEYS, ...ACTIVATE_KEYS];
    if (!known.includes(name)) return null;
    if (!this.shown) {
      this.shown = true;
      return null;
    }
    const i = FOCUS_ORDER.findIndex((t) => same(t, this.at));
    const n = FOCUS_ORDER.length;
    if (name === 'Tab') this.at = FOCUS_ORDER[(i + 1) % n];
    else if (name === 'Shift+Tab') this.at = FOCUS_ORDER[(i + n - 1) % n];
    else if (ARROW_KEYS.includes(name)) this.at = ARROWS[this.at][ARROW_KEYS.indexOf(name)];
    else return this.point(this.at);
    return null;
  }

  // The fewest arrow keys from the focused target to `target`.
  arrowPath(target) {
    const paths = new Map([[String(this.at), []]]);
    const todo = [this.at];
    while (todo.length) {
      const at = todo.shift();
      ARROWS[at].forEach((to, k) => {
        if (!paths.has(String(to))) {
          paths.set(String(to), [...paths.get(String(at)), ARROW_KEYS[k]]);
          todo.push(to);
        }
      });
    }
    return paths.get(String(target));
  }

  // The outline alone as pseudo-indices over a blank surface (0 where it is
  // not), or null when it is hidden.
  rings() {
    if (!this.shown) return null;
    let [x1, y1, x2, y2] = this.box(this.at);
    [x1, y1, x2, y2] = [x1 - 4, y1 - 4, x2 + 4, y2 + 4];
    const out = new Map();
    for (let y = y1; y <= y2; y++) {
      for (let x = x1; x <= x2; x++) {
        const ring = Math.min(x - x1, x2 - x, y - y1, y2 - y);
        if (ring < RINGS.length) out.set(y * WIDTH + x, RINGS[ring]);
      }
    }
    return out;
  }

  // The surface with the outline on it.
  over(expected) {
    const rings = this.rings();
    if (!rings) return expected;
    const out = Buffer.from(expected);
    for (const [i, v] of rings) out[i] = v;
    return out;
  }
}

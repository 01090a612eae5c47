// Touch: the measured goal of taps round every marker and OK, the loupe of
// a held finger, two fingers, and a tap on the page zoomed by a pinch.
import {writeFileSync} from 'node:fs';
import {decodePng} from '../support/png.mjs';
import {Failure} from '../support/session.mjs';
import {ref, server} from '../support/suite.mjs';
import {goalTaps, loupeColour, loupeOf, mm, nearestTarget, reachOf, targets} from '../support/touch.mjs';

// The devices of the touch goal.
const TOUCH_DEVICES = [['tablet on its side', 1180, 820, 2], ['phone on its side', 844, 390, 3],
                       ['Chromebook', 1366, 768, 1]];

export function touchCases(engine, it) {
  // A finger's tap at device point `d` (real numbers): at that point where
  // the engine sends fractional CSS pixels, else at the nearest whole one.
  // The device pixel that it lands on.
  const fingerAt = (s, [dx, dy]) => {
    const css = engine.wholeCssPixels ? [Math.round(dx / s.ratio), Math.round(dy / s.ratio)]
                                      : [dx / s.ratio, dy / s.ratio];
    return {css, device: [Math.floor(css[0] * s.ratio), Math.floor(css[1] * s.ratio)]};
  };
  const tapAt = async (s, d) => {
    const {css, device} = fingerAt(s, d);
    await s.page.tap(css[0], css[1]);
    return device;
  };

  // Waits until a screenshot shows the loupe of a finger at `finger` (as
  // fingerAt gives it) over the screen as the program shows it at its next
  // wait, `chosen` outlined in it; returns where it lies.
  const screenShowsLoupe = async (s, finger, chosen, what) => {
    const p = s.layout(), reach = reachOf(s.ratio);
    const W = Math.floor(s.viewport.width * s.ratio), H = Math.floor(s.viewport.height * s.ratio);
    const indices = s.played([...s.steps, 'show']).frames.pop().indices;
    const l = loupeOf(p, W, H, reach, finger.device);
    if (l.y + l.h > finger.device[1] - reach && l.x + l.w > finger.device[0] - reach &&
        l.x < finger.device[0] + reach) {
      throw new Failure(`${what}: the loupe expected at ${l.x},${l.y} would lie under the finger`);
    }
    const deadline = Date.now() + 10000;
    for (;;) {
      const png = await s.page.screenshot();
      const shot = decodePng(png);
      let wrong = 0, first = null;
      for (let y = 0; y < l.h; y++) {
        for (let x = 0; x < l.w; x++) {
          const want = loupeColour(l, indices, ref.palette, chosen, x, y);
          const i = ((l.y + y) * shot.width + l.x + x) * 3;
          const got = [...shot.rgb.subarray(i, i + 3)];
          if (got[0] !== want[0] || got[1] !== want[1] || got[2] !== want[2]) {
            wrong++;
            first ||= [l.x + x, l.y + y, got, want];
          }
        }
      }
      const name = s.artifact(what);
      if (!wrong) {
        writeFileSync(`${name}.png`, png);
        return l;
      }
      if (Date.now() > deadline) {
        writeFileSync(`${name}-screenshot.png`, png);
        throw new Failure(`${what}: ${wrong} pixels of the ${l.w}x${l.h} loupe at ${l.x},${l.y} ` +
                          `differ, first (x, y, shown, expected) ${JSON.stringify(first)}; see ` +
                          `${name}-screenshot.png`);
      }
      await new Promise((done) => setTimeout(done, 100));
    }
  };

  // The program's memory, in bytes: it is given its size once, and a
  // drawing that needed more would end the program.
  const memory = (s) => s.page.evaluate(() => {
    const kept = window.cubenetMemories;
    return kept.length === 1 ? kept[0].buffer.byteLength : `${kept.length} memories`;
  });

  // The measured goal of touch, on the learners' touch devices: taps at
  // eight directions round each marker's centre, at the smaller of 3 mm and
  // 0.45 times the distance to the nearest other target's hit area, each
  // cut or join exactly that edge; taps 10 mm or more from every target do
  // nothing.
  for (const [device, width, height, ratio] of TOUCH_DEVICES) {
    // The directions in two halves, each a case of its own.
    for (const half of [0, 1]) {
      const directions = [0, 1, 2, 3].map((k) => 4 * half + k);
      const degrees = `${45 * directions[0]} to ${45 * directions[3]} degrees`;
      it(`taps round every marker at ${degrees} on a ${device}`,
         {viewport: {width, height}, ratio, touch: 'needed'}, async (s) => {
        await s.start();
        const p = s.layout(), all = targets(ref);
        const W = Math.floor(width * ratio), H = Math.floor(height * ratio);
        if (half === 0) {
          const far = [];
          for (let j = 1; j < 20; j++) {
            for (let i = 1; i < 20; i++) {
              const at = [(i * W) / 20, (j * H) / 20];
              if (nearestTarget(p, all, fingerAt(s, at).device) >= mm(10, ratio)) far.push(at);
            }
          }
          if (far.length < 20) throw new Failure(`only ${far.length} places 10 mm from every target`);
          for (const at of far.filter((_, i) => i % Math.floor(far.length / 10) === 0)) await tapAt(s, at);
          await s.expect('nothing done by taps 10 mm or more from every target');
        }
        const goals = all.slice(0, 12).map((t) => ({t, ...goalTaps(p, ratio, all, t)}));
        const span = (f) => (f(...goals.map((g) => g.d)) / mm(1, ratio)).toFixed(2);
        console.log(`${engine.title}, ${device}: taps at ${span(Math.min)} to ${span(Math.max)} mm ` +
                    "from the markers' centres");
        // Each direction read back where the cube is, left of the net; the
        // whole screen at the end.
        for (const k of directions) {
          for (const g of goals) {
            await tapAt(s, g.taps[k]);
            s.steps.push(`click:${g.t.click}`);
          }
          await s.expectPart([0, 50, 194, 399], `every marker tapped at ${45 * k} degrees from its centre`);
        }
        await s.expect('the screen after the taps round every marker');
      });

      // Each tap round OK submits. In the explorer, whose results stand
      // until the next OK: all twelve edges cut, then one joined and cut
      // again by the mouse between the taps, so that each tap's result
      // (six pieces, five) differs from the last one's.
      it(`taps round OK at ${degrees} on a ${device}`, {own: true, touch: 'needed'}, (play) => play(
          `taps_round_OK_${half}_${device.replace(/ /g, '_')}`,
          {viewport: {width, height}, ratio, touch: 'needed', url: `${server.url}?mode=explore`,
           explorer: true}, async (s) => {
        await s.expect('the explorer as it starts');
        const all = targets(ref), ok = all.find((t) => t.name === 'ok');
        const {taps} = goalTaps(s.layout(), ratio, all, ok);
        for (let edge = 1; edge <= 12; edge++) await s.clickMarker(edge, null, {touch: false});
        for (const k of directions) {
          if (k !== directions[0]) await s.click(ref.markers[1], null, {touch: false});
          await tapAt(s, taps[k]);
          s.steps.push(`click:${ok.click}`);
          await s.expect(`the result of OK tapped at ${45 * k} degrees from its centre`);
        }
      }));
    }

    // While a finger is held beside a marker, the loupe shows the picture
    // round it magnified with that marker outlined, where the finger does
    // not cover it; moved off every target and lifted, the finger does
    // nothing and leaves the page as it was.
    it(`the loupe of a held finger on a ${device}`, {viewport: {width, height}, ratio, touch: 'needed'},
       async (s) => {
      await s.start();
      const p = s.layout(), all = targets(ref), reach = reachOf(ratio);
      const W = Math.floor(width * ratio), H = Math.floor(height * ratio);
      const three = all[2];
      const held = fingerAt(s, goalTaps(p, ratio, all, three).taps[2]);  // below its centre
      const off = fingerAt(s, [p.ox + p.pw * 0.6, p.oy + p.ph * 0.9]);
      if (nearestTarget(p, all, off.device) < mm(10, ratio)) throw new Failure('no place off every target');
      const expectLoupe = (finger, chosen, what) => screenShowsLoupe(s, finger, chosen, what);
      await s.page.touches([{type: 'start', id: 1, x: held.css[0], y: held.css[1]}]);
      const l = await expectLoupe(held, three, 'the loupe of a finger held beside marker 3');
      console.log(`${engine.title}, ${device}: the loupe ${l.w}x${l.h} at ${l.x},${l.y}, ` +
                  `magnified ${l.m}x, over a finger at ${held.device}`);
      await s.page.touches([{type: 'move', id: 1, x: off.css[0], y: off.css[1]}]);
      await expectLoupe(off, null, 'the loupe of the finger moved off every target');
      await s.page.touches([{type: 'end', id: 1, x: off.css[0], y: off.css[1]}]);
      const shown = await s.expect('nothing done by a lift after moving off every target');
      await s.expectShown(shown, 'the page after the lift: the loupe gone');
    });
  }

  // Touches as a tablet sends them, one finger down or up a step: `[type,
  // id, at]`, `at` a surface pixel or a CSS point ({x, y}). A finger's
  // release on a surface pixel is a click there.
  async function fingers(s, steps) {
    const changes = steps.map(([type, id, at]) => {
      const {css: [x, y], hit} = Array.isArray(at) ? s.aim(at) : {css: [at.x, at.y]};
      return {type, id, x, y, hit};
    });
    await s.page.touches(changes);
    return changes;
  }

  // A finger held at four device pixels to a CSS pixel (a phone of that
  // ratio, or a screen of ratio 2 zoomed to 200 %), where the loupe is
  // large: it shows as at every ratio, its lift beside marker 3 cuts that
  // edge, and the program's memory keeps the size it started with.
  for (const [device, width, height] of [['phone at ratio 4', 412, 915],
                                         ['4K screen at ratio 4', 960, 540]]) {
    it(`a finger held on a ${device}`, {viewport: {width, height}, ratio: 4, touch: 'needed'},
       async (s) => {
      await s.start();
      const before = await memory(s);
      const three = targets(ref)[2];
      const held = fingerAt(s, goalTaps(s.layout(), 4, targets(ref), three).taps[2]);
      await s.page.touches([{type: 'start', id: 1, x: held.css[0], y: held.css[1]}]);
      const l = await screenShowsLoupe(s, held, three, `the loupe of a finger held on a ${device}`);
      console.log(`${engine.title}, ${device}: the loupe ${l.w}x${l.h} at ${l.x},${l.y}`);
      await s.page.touches([{type: 'end', id: 1, x: held.css[0], y: held.css[1]}]);
      s.steps.push(`click:${three.click}`);
      await s.expect(`edge 3 cut by the lift on a ${device}`);
      const after = await memory(s);
      if (after !== before) throw new Failure(`the program's memory grew from ${before} to ${after}`);
    });
  }

  // A tablet and a phone turned from their side to upright and back between
  // taps, a finger held after each turn; the explorer too. Each tap cuts
  // its edge, and the memory keeps its size.
  for (const [device, width, height, ratio, mode] of [['tablet', 1180, 820, 2, 'puzzle'],
                                                      ['phone', 844, 390, 3, 'puzzle'],
                                                      ['phone', 844, 390, 3, 'explorer']]) {
    const explorer = mode === 'explorer';
    it(`a ${device} turned between taps in the ${mode}`, {own: true, touch: 'needed'}, (play) => play(
        `turned_${device}_${mode}`,
        {viewport: {width, height}, ratio, touch: 'needed', explorer,
         url: explorer ? `${server.url}?mode=explore` : server.url}, async (s) => {
      if (explorer) {
        await s.expect('the explorer as it starts');
      } else {
        await s.start();
      }
      const before = await memory(s);
      const turns = [[width, height], [height, width], [width, height]];
      for (const [k, [w, h]] of turns.entries()) {
        if (k > 0) {
          await s.resize(w, h);
          const size = [Math.floor(w * ratio), Math.floor(h * ratio)];
          const placed = await s.page.waitFor(([cw, ch]) => {
            const c = document.getElementById('screen');
            return c.width === cw && c.height === ch;
          }, size, 5000);
          if (!placed) throw new Failure(`the picture was not placed for ${w}x${h}`);
        }
        const edge = [3, 5, 7][k];
        const target = targets(ref)[edge - 1];
        const at = fingerAt(s, goalTaps(s.layout(), ratio, targets(ref), target).taps[k * 2]);
        await s.page.touches([{type: 'start', id: 1, x: at.css[0], y: at.css[1]}]);
        await screenShowsLoupe(s, at, target, `the loupe after turn ${k} (${w}x${h})`);
        await s.page.touches([{type: 'end', id: 1, x: at.css[0], y: at.css[1]}]);
        s.steps.push(`click:${target.click}`);
        await s.expect(`edge ${edge} cut by a tap after turn ${k} (${w}x${h})`);
      }
      const after = await memory(s);
      if (after !== before) throw new Failure(`the program's memory grew from ${before} to ${after}`);
    }));
  }

  it('two fingers: one press at a time, and a tap while another finger stays down', {touch: 'needed'},
     async (s) => {
    await s.start();
    const bar = {x: 4, y: 4};  // the black bar above the picture
    // A second finger on edge 6 during a press on edge 5 is ignored; the
    // first one's release is the click.
    const [press] = await fingers(s, [['start', 1, ref.markers[5]], ['start', 2, ref.markers[6]],
                                      ['end', 2, ref.markers[6]], ['end', 1, ref.markers[5]]]);
    s.steps.push(`click:${press.hit}`);
    await s.expect('edge 5 cut, the second finger ignored');
    // A finger that lands during a press and stays down after it holds
    // nothing: taps with another finger go on counting.
    const taps = [['start', 3, ref.markers[7]], ['start', 4, bar], ['end', 3, ref.markers[7]]];
    for (const [id, edge] of [[5, 9], [6, 2]]) taps.push(['start', id, ref.markers[edge]], ['end', id, ref.markers[edge]]);
    taps.push(['end', 4, bar]);
    for (const c of await fingers(s, taps)) if (c.type === 'end' && c.hit) s.steps.push(`click:${c.hit}`);
    await s.expect('edges 7, 9 and 2 cut while a finger stayed on the bar');
  });

  it('a tap on the page zoomed by a pinch cuts the edge under it',
     {viewport: {width: 844, height: 390}, ratio: 3, touch: 'needed', zoom: true}, async (s) => {
    await s.start();
    await s.page.zoom(2);
    const seen = await s.page.waitFor(() => visualViewport.scale === 2 &&
                                      [visualViewport.width, visualViewport.height], null, 5000);
    if (!seen) throw new Failure('the page did not zoom');
    // An edge whose marker the zoomed view shows.
    const edge = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12].find((e) => {
      const [x, y] = s.aim(ref.markers[e]).css;
      return x < seen[0] && y < seen[1];
    });
    await s.clickMarker(edge);
    await s.expect(`edge ${edge} cut by a tap on the page zoomed twice`);
    await s.page.zoom(1);
    await s.clickMarker(edge);
    await s.expect(`edge ${edge} joined again once the zoom is undone`);
  });
}

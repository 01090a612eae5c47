// Keyboard play: keys after a click on the picture, a problem, a wrong
// answer and End by keys alone, the canvas in the page's Tab order, the
// outline at a fractional ratio, and the end screen's focus ring.
import {ACTIVATE_KEYS, FOCUS_ORDER} from '../support/focus.mjs';
import {Failure} from '../support/session.mjs';
import {expectEnded, ref} from '../support/suite.mjs';

export function keyCases(engine, it) {
  it('the keys after a click on the picture go to it, not to the button clicked before',
     {viewport: {width: 1400, height: 900}, screen: {width: 1400, height: 900}}, async (s) => {
    await s.start();
    const full = () => s.page.evaluate(() => !!document.fullscreenElement);
    await s.page.clickElement('#fullscreen');
    if (!(await s.page.waitFor(() => !!document.fullscreenElement, null, 5000))) {
      throw new Failure('the full-screen button did not put the page in full screen');
    }
    await s.clickMarker(4);
    await s.keys(['ArrowDown', 'Space']);  // shows the focus on edge 8, cuts it
    await s.expect('edge 4 cut by a click, then edge 8 by keys');
    if (!(await full())) throw new Failure('Space left full screen: it went to the full-screen button');
    await s.expectOutline('the outline on edge 8');
  });

  // Keyboard play and full screen.

  it('keyboard: a whole problem by keys alone', {}, async (s) => {
    const n = await s.start();
    await s.expectOutline('no outline before a key');
    await s.keys(['Tab']);
    await s.expectOutline('the outline on edge 8 after the first key');
    const cuts = [...ref.answers[n][0]].map((c, i) => (c === '1' ? i + 1 : 0)).filter(Boolean);
    for (const [i, edge] of cuts.entries()) await s.keyTo(edge, ACTIVATE_KEYS[i % 3]);
    await s.expect('the cuts of an accepted pattern, by keyboard');
    await s.expectOutline(`the outline on edge ${s.focus.at}`);
    const toOk = (FOCUS_ORDER.indexOf('ok') - FOCUS_ORDER.indexOf(s.focus.at) + 14) % 14;
    await s.keys(Array(toOk).fill('Tab'));
    await s.expectOutline('the outline on OK');
    await s.keys(['Enter']);
    await s.expectPause('the rings, after OK by keyboard');
    const m = await s.identify();
    await s.expect(`the next problem, No.${m}`);
    await s.expectOutline('the outline still on OK');
  });

  // At a whole scale (?scale=whole): the screens are read back fast enough
  // for the keys meant for the pause to come in it in every engine.
  it('keyboard: a wrong answer, keys in the pause dropped, a click takes the outline away',
     {viewport: {width: 1400, height: 900}, wholeScale: true, alone: true}, async (s) => {
    await s.start();
    await s.keys(['ArrowDown', 'Space']);  // shows the focus on edge 8, cuts it
    await s.keyTo(1, 'Space');
    await s.keyTo(5, 'NumpadEnter');
    await s.expect('three edges cut by keyboard');
    await s.keyTo('end');
    await s.keys(['Shift+Tab']);
    await s.expectOutline('Shift+Tab from End to OK');
    await s.keys(['Enter']);
    await s.keys(['Space'], {pausing: true});
    await s.expectPause('the wrong-answer message');
    await s.keys(['Tab', 'ArrowDown', 'Space'], {pausing: true});
    const after = await s.expect('after the message: the keys in the pause dropped');
    await s.expectOutline('the outline still on OK');
    await s.expectShown(after, 'the page at scale 2 with the outline on OK');
    await s.keys(['ArrowLeft', 'Space']);
    await s.expect('edge 10 cut by keys after the message');
    await s.clickMarker(2);
    await s.expectOutline('no outline after a click');
    await s.expectShown(await s.expect('edge 2 cut by a click'), 'the page after a click, no outline');
  });

  it('keyboard: End by keys', {}, async (s) => {
    await s.start();
    await s.keys(['ArrowUp', 'ArrowUp']);  // shows the focus on edge 8; above it, End
    await s.expectOutline('the outline on End');
    await s.keys(['Enter']);
    await expectEnded(s, 'Enter on End');
    await s.expectOutline('no outline on the end line').then(() => {
      throw new Failure('the overlay still shows on the end line');
    }, () => {});
  });

  it('keyboard: the canvas reachable by Tab from the page, with its name', {}, async (s) => {
    await s.start();
    const named = await s.page.evaluate(() => [...document.querySelectorAll('[role=application]')]
        .filter((e) => e.getAttribute('aria-label') === '立方体の展開図のパズル').map((e) => e.id));
    if (String(named) !== 'screen') throw new Failure(`the application named 立方体の展開図のパズル: ${named}`);
    const active = () => s.page.evaluate(() => document.activeElement && document.activeElement.id);
    if (await active() !== 'screen') throw new Failure(`at start the page's focus is on ${await active()}`);
    // With the page's focus elsewhere, Tab comes to the canvas.
    await s.page.evaluate(() => document.activeElement.blur());
    await s.keys(['Tab']);
    await s.expectOutline('Tab from the page: the outline on edge 8');
    if (await active() !== 'screen') throw new Failure('Tab from the page did not reach the canvas');
    // Past End, Tab leaves the canvas for the full-screen button ...
    await s.keys(['ArrowUp']);
    await s.expectOutline('on End');
    await s.page.press('Tab');
    s.focus.shown = false;
    await s.expectOutline('the outline gone with the page focus');
    if (await active() !== 'fullscreen') throw new Failure(`Tab past End went to ${await active()}`);
    // ... and Shift+Tab comes back to End.
    await s.page.press('Shift+Tab');
    s.focus.shown = true;
    await s.expectOutline('back on the canvas: the outline on End again');
    if (await active() !== 'screen') throw new Failure('Shift+Tab did not come back to the canvas');
    await s.keys(['ArrowLeft', 'Space']);
    await s.expect('edge 8 cut after coming back');
  });

  it('keyboard: the outline at device pixel ratio 1.5', {viewport: {width: 1000, height: 620}, ratio: 1.5},
     async (s) => {
    await s.start();
    await s.keys(['Tab', 'ArrowRight', 'ArrowDown']);  // edge 8, then 6, then 10
    await s.expectOutline('the outline on edge 10 at ratio 1.5');
    const shown = await s.expect('the picture under the outline, unchanged');
    await s.expectShown(shown, 'the page at ratio 1.5 with the outline on edge 10');
  });

  it("the end screen's focus ring shows after a key, not after a tap", {touch: true}, async (s) => {
    await s.start();
    await s.click(ref.end);
    await expectEnded(s, 'a tap on End');
    // [the focused element, its outline, whether the page has the
    // system's focus]: without it (WebKitGTK's window under the test's X
    // server) no element matches :focus, and no ring shows at all.
    const ring = () => s.page.evaluate(() => [document.activeElement.id,
                                              getComputedStyle(document.activeElement).outlineStyle,
                                              document.hasFocus()]);
    const tapped = await ring();
    if (String(tapped.slice(0, 2)) !== 'again,none') throw new Failure(`after the tap: focus and ring ${tapped}`);
    await s.page.press('Tab');
    const keyed = await ring();
    if (keyed[0] !== 'explore' || (keyed[2] && keyed[1] === 'none')) {
      throw new Failure(`after Tab: focus and ring ${keyed}`);
    }
  });
}

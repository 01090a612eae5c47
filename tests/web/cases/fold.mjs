// The fold mode (?mode=fold, or from the end line's third button): a net
// laid, folded and named, two squares that meet; all eleven nets found in
// one run; the focus over its fifty targets.
import {Failure} from '../support/session.mjs';
import {afresh, expectEnded, ref, server} from '../support/suite.mjs';

// The grid: cells of 50 pixels from (220, 60).
const cell = ([c, r]) => [245 + 50 * c, 85 + 50 * r];
// The found row, where a click does nothing.
const NOTHING = [600, 390];

// The figures' cells as the puzzle draws them (rows from column 0, # the
// shaded square): kNetFigures. The shaded one first, moved by (dc, dr).
const FIGURES = {
  1: ['o...', '#ooo', 'o...'], 2: ['.o..', '#ooo', 'o...'], 3: ['..o.', '#ooo', 'o...'],
  4: ['...o', '#ooo', 'o...'], 5: ['.o..', '#ooo', '.o..'], 6: ['..o.', '#ooo', '.o..'],
  7: ['oo..', '.#oo', '.o..'], 8: ['oo..', '.#oo', '...o'], 9: ['oo..', '.#oo', '..o.'],
  10: ['oo..', '.#o.', '..oo'], 11: ['..#oo', 'ooo..'],
};
function figureCells(n, dc, dr) {
  const cells = [];
  let shaded = null;
  FIGURES[n].forEach((row, r) => [...row].forEach((ch, c) => {
    if (ch === '#') shaded = [c + dc, r + dr];
    else if (ch === 'o') cells.push([c + dc, r + dr]);
  }));
  return [shaded, ...cells];
}

async function lay(s, cells) {
  for (const c of cells) await s.click(cell(c));
}

export function foldCases(engine, it) {
  it('the fold mode by ?mode=fold: No.7 folds into the cube with its cuts, a block of four ' +
     'stops where two squares meet, five squares fold nothing', {own: true},
     (play) => play('fold_net_and_meeting', {url: server.url + '?mode=fold', folding: true,
                                            wholeScale: true}, async (s) => {
    await s.expect('the fold mode as it starts');
    const named = await s.page.evaluate(() => document.getElementById('screen').getAttribute('aria-label'));
    if (named !== '正方形を組み立てて立方体を調べる') throw new Failure(`the canvas is named ${named}`);
    const title = await s.page.title();
    if (title !== '立方体の展開図 \u2014 組み立てて調べる') throw new Failure(`the page's title is ${title}`);
    await lay(s, figureCells(7, 1, 1));
    await s.expect("No.7's squares laid, the first shaded");
    await s.click(ref.ok);
    const seen = await s.expectFold('the fold of No.7');
    console.log(`${engine.name} fold_net_and_meeting: frames seen ${seen}`);
    await s.expect('the cube with the cuts of No.7, its line and the found row');
    // (4, 2) away and (3, 3) laid: four squares round a corner.
    await lay(s, [[4, 2], [3, 3]]);
    await s.click(ref.ok);
    await s.expectFold('the fold of a block of four, to where two squares meet');
    await s.expect('the two squares that meet in red, and the line');
    await lay(s, [[3, 3]]);
    await s.click(ref.ok);
    await s.expect('five squares: nothing folds, and the line says so');
    await s.click(ref.end);
    await expectEnded(s, 'End in the fold mode');
    const focused = await s.page.evaluate(() => document.activeElement && document.activeElement.id);
    if (focused !== 'fold') throw new Failure(`after the fold mode the end line's focus is on ${focused}`);
  }));

  it("the fold mode from the end line's third button: all eleven nets found in one run, the " +
     'rings after the last', {}, async (s) => {
    await s.start();
    await s.click(ref.end);
    await expectEnded(s, 'End in the puzzle');
    const label = await s.page.evaluate(() => document.querySelector('#fold img').alt);
    if (label !== '組み立てて調べる') throw new Failure(`the third button says ${label}`);
    await s.clickElement('#fold');
    afresh(s);
    s.folding = true;
    await s.expect("the fold mode from the end line's button");
    let laid = [];
    for (let n = 1; n <= 11; n++) {
      await lay(s, laid);  // the last figure taken away
      laid = figureCells(n, 2, 1);
      await lay(s, laid);
      await s.click(ref.ok);
      await s.click(NOTHING);  // ends the fold with its result, and does nothing else
      if (n === 11) await s.expectPause('the eleventh found: the rings');
      await s.expect(`No.${n} found, its cuts on the cube`);
    }
    await s.click(ref.end);
    await expectEnded(s, 'End after all eleven');
  });

  it('the fold mode: Tab walks the fifty targets, the cells, OK and End, and leaves the ' +
     'canvas after End', {own: true},
     (play) => play('fold_tab', {url: server.url + '?mode=fold', folding: true, wholeScale: true},
                    async (s) => {
    await s.expect('the fold mode as it starts');
    const onCanvas = () => s.page.evaluate(() => document.activeElement &&
                                                document.activeElement.id === 'screen');
    await s.page.press('Tab');  // shows the focus, on the first cell
    for (let i = 1; i < 50; i++) {
      await s.page.press('Tab');
      if (!(await onCanvas())) throw new Failure(`Tab left the canvas at the ${i + 1}th target`);
    }
    await s.page.press('Tab');  // past End: out of the canvas
    if (await onCanvas()) throw new Failure('Tab past End stayed on the canvas');
    await s.click(ref.end);
    await expectEnded(s, 'End in the fold mode');
  }));
}

// Playing the puzzle by mouse and touch: an edge cut and joined, wrong and
// right answers, a whole game to the end line, End and a new game.
import {Failure} from '../support/session.mjs';
import {afresh, expectEnded, ref} from '../support/suite.mjs';

export function playCases(engine, it) {
  it('first problem', {}, async (s) => {
    const n = await s.start();
    const title = await s.page.title();
    if (title !== '立方体の展開図') throw new Failure(`the page's title is ${title}`);
    if (!ref.answers[n]) throw new Failure(`problem ${n} is none of the eleven`);
  });

  for (const touch of [false, true]) {
    const by = touch ? 'touch' : 'mouse';
    it(`an edge cut and joined by ${by}`, {touch: touch && 'needed'}, async (s) => {
      await s.start();
      // A hidden edge, the edge whose centre segment is redrawn at OK, and
      // a front edge whose strokes cross others at both ends.
      for (const edge of [12, 8, 7]) {
        await s.clickMarker(edge);
        const cut = await s.expect(`edge ${edge} cut`);
        await s.clickMarker(edge);
        const joined = await s.expect(`edge ${edge} joined again`);
        if (cut.equals(joined)) throw new Failure(`edge ${edge}: cutting it changed nothing`);
      }
    });
  }

  it('a wrong answer', {}, async (s) => {
    await s.start();
    for (const edge of [8, 1, 5]) await s.clickMarker(edge);  // never a net
    const before = await s.expect('three edges cut');
    await s.submit();
    const message = await s.expectPause('the wrong-answer message');
    const afterwards = await s.expect('the screen after the message');
    if (!afterwards.equals(before)) throw new Failure('the screen after the message is not as before');
    if (message.equals(before)) throw new Failure('the message did not show');
    await s.clickMarker(2);
    await s.expect('one more cut after the message, the three kept');
  });

  it('a right answer', {touch: true}, async (s) => {
    const n = await s.start();
    await s.clickCuts(ref.answers[n][0]);
    await s.expect('the cuts of an accepted pattern');
    await s.submit();
    await s.expectPause('the rings');
    const m = await s.identify();
    await s.expect(`the next problem, No.${m}, as first drawn`);
  });

  it('a whole game to the end line, and a new game from its button', {}, async (s) => {
    for (let position = 1; position <= 11; position++) {
      const n = position === 1 ? await s.start() : await s.identify();
      if (position > 1) await s.expect(`problem No.${n} at position ${position}`);
      await s.clickCuts(ref.answers[n][position % 4]);
      await s.submit();
      await s.expectPause(`the rings for problem No.${n}`);
    }
    const seen = [...s.order].sort((a, b) => a - b).join();
    if (seen !== '1,2,3,4,5,6,7,8,9,10,11') throw new Failure(`the problems shown were ${s.order}`);
    await expectEnded(s, 'after the eleventh right answer');
    await s.clickElement('#again');
    afresh(s);
    const n = await s.start();
    await s.clickMarker(4);
    await s.expect(`an edge cut in the new game, on problem No.${n}`);
  });

  it('End', {touch: true}, async (s) => {
    await s.start();
    await s.clickMarker(3);
    await s.clickMarker(10);
    await s.expect('two edges cut');
    await s.click(ref.end);
    await expectEnded(s, 'a tap on End');
    // A new run from the button, with no cut of the last one kept.
    await s.clickElement('#again');
    afresh(s);
    await s.start();
    await s.clickMarker(10);
    await s.expect('an edge cut in the new game after End');
  });
}

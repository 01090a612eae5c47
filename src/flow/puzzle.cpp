/*
 * Runs the puzzle from set-up to the program's end: the screen and the problem order are made
 * once, then each problem is shown, clicked and judged until RW is not 0. II walks through the
 * shuffled numbers in MNDAI, and B holds the cuts of the problem on the screen.
 */
#include "flow/puzzle.h"

#include <cmath>
#include <utility>

#include "cube/cube.h"
#include "problems/answers.h"
#include "problems/nets.h"

namespace cubenet {

namespace {

// A position 1 to 11 from the next random number r in [0, 1).
int DrawPosition(Program& p) {
  // With r = 0.5, floor(5.5) + 1 is 6; r below 1 keeps the result at 11 or less.
  return static_cast<int>(std::floor(11.0 * static_cast<double>(p.scr.Random()))) + 1;
}

}  // namespace

void ShuffleProblems(Program& p) {
  for (int I = 1; I <= kProblemCount; ++I) p.MNDAI(I) = I;
  // Exchanges only move numbers about, so MNDAI still holds each of 1 to 11 once.
  for (int I = 1; I <= 100; ++I) {
    const int K = DrawPosition(p);
    int L = DrawPosition(p);
    while (L == K) L = DrawPosition(p);  // only L is drawn again
    std::swap(p.MNDAI(K), p.MNDAI(L));
  }
}

Task<> RunPuzzle(Program& p) {
  Screen& s = p.scr;
  s.ClearScreen();
  s.ServiceEvents();
  SetColours(p);
  s.SeedRandom(s.ClockSeconds() / 5);
  s.ServiceEvents();
  LoadAnswerTable(p);
  s.ServiceEvents();
  s.PrintAt(1, 0, kFirstInstruction);
  s.ServiceEvents();
  s.PrintAt(1, 1, kSecondInstruction);
  s.ServiceEvents();
  DrawEndButton(s);
  s.ServiceEvents();
  ShuffleProblems(p);
  s.ServiceEvents();

  for (p.II = 1; p.II <= kProblemCount; ++p.II) {
    p.STIM = s.ClockSeconds();
    for (int I = 1; I <= 12; ++I) p.B(I) = 0;
    s.ServiceEvents();
    p.X = 200;
    p.Y = 50;
    DrawNet(p, p.MNDAI(p.II));
    s.ServiceEvents();
    p.X = 80;
    p.Y = 80;
    DrawCube(p);
    s.ServiceEvents();
    DrawEdgeMarkers(p);
    s.ServiceEvents();
    for (;;) {
      co_await HandleClicks(p);
      s.ServiceEvents();
      // The centre segment of edge 8 once more, in the colour of its state.
      s.DrawLine(p.X, p.Y, p.X + 100, p.Y, p.B(8) == 1 ? p.CL : p.C0);
      CheckAnswer(p);
      s.ServiceEvents();
      if (p.RW != 0) break;
      co_await ShowWrongMessage(p);
      s.ServiceEvents();
    }
    ShowSpeedRings(p);
    s.ServiceEvents();
    co_await s.Pause();
    // What the set-up drew above row 50 is not drawn again, so the clearing starts there.
    s.FillBox(0, 50, 639, 399, 0);
    s.ServiceEvents();
  }
  s.EndProgram();
}

}  // namespace cubenet

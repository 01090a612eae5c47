#pragma once

// Helpers that play the puzzle on the scripted screen.

#include <string>
#include <string_view>

#include "cube/cube.h"
#include "flow/explore.h"
#include "flow/folding.h"
#include "flow/puzzle.h"
#include "problems/nets.h"
#include "program/program.h"
#include "screen/scripted_screen.h"

namespace cubenet::testing {

struct Point {
  int x, y;
};

// The middle of a button's box, where a test clicks it.
inline constexpr Point MiddleOf(const PixelRect& box) {
  return {(box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2};
}

inline constexpr Point kOkButton = MiddleOf(kOkBox);
inline constexpr Point kEndButton = MiddleOf(kEndBox);

inline Point MarkerOf(int edge) { return {EdgeOf(edge).marker_x, EdgeOf(edge).marker_y}; }

inline void Click(ScriptedScreen& s, Point p) { s.Click(p.x, p.y); }

// Clicks the markers of the edges whose character in `pattern` is "1".
inline void ClickCuts(ScriptedScreen& s, std::string_view pattern) {
  for (int n = 1; n <= 12; ++n) {
    if (pattern[static_cast<std::size_t>(n - 1)] == '1') Click(s, MarkerOf(n));
  }
}

// The pattern of the given cut edges, e.g. Pattern({1, 2, 3}).
inline std::string Pattern(std::initializer_list<int> cut) {
  std::string out(12, '0');
  for (const int n : cut) out[static_cast<std::size_t>(n - 1)] = '1';
  return out;
}

// Draws the fixed top lines given and the End button, the net of `problem`
// unless it is 0, and the cube with its markers: the screen of a fresh start.
inline void DrawStartScreen(Program& p, std::string_view first, std::string_view second,
                            int problem) {
  Screen& s = p.scr;
  SetColours(p);
  s.ClearScreen();
  s.PrintAt(1, 0, first);
  s.PrintAt(1, 1, second);
  DrawEndButton(s);
  if (problem != 0) {
    p.X = 200;
    p.Y = 50;
    DrawNet(p, problem);
  }
  p.X = 80;
  p.Y = 80;
  DrawCube(p);
  DrawEdgeMarkers(p);
}

// What the screen must show when the learner starts on `problem`: the fixed
// top lines and End button, the net, the cube and its markers.
inline Surface FreshProblemScreen(int problem) {
  ScriptedScreen s;
  Program p(s);
  DrawStartScreen(p, kFirstInstruction, kSecondInstruction, problem);
  return s.surface();
}

// Counts the pixels where two surfaces differ.
inline int Differences(const Surface& a, const Surface& b) {
  int n = 0;
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) n += a.At(x, y) != b.At(x, y);
  }
  return n;
}

// Solves every problem shown with the first accepted pattern of its row.
inline void SolveEachProblem(ScriptedScreen& s, Program& p) {
  s.on_wait = [&p](ScriptedScreen& screen) {
    if (screen.StepsLeft() != 0) return;
    ClickCuts(screen, p.RI(p.MNDAI(p.II), 1));
    Click(screen, kOkButton);
  };
}

enum class Stop { kWaiting, kEnded, kReturned };

// Runs a flow until it waits with no script step left, or ends.
template <typename Flow>
Stop RunFlow(Flow flow) {
  try {
    flow();
  } catch (const ScriptExhausted&) {
    return Stop::kWaiting;
  } catch (const ProgramEnded&) {
    return Stop::kEnded;
  }
  return Stop::kReturned;
}

inline Stop Play(Program& p) {
  return RunFlow([&p] { RunAtOnce(RunPuzzle(p)); });
}
inline Stop Explore(Program& p) {
  return RunFlow([&p] { RunAtOnce(RunExplorer(p)); });
}
inline Stop LayAndFold(Program& p) {
  return RunFlow([&p] { RunAtOnce(RunFolding(p)); });
}

}  // namespace cubenet::testing

#pragma once

// The click loop's targets by what they are, for the tests of the hosts'
// keyboard focus and touch: an edge number, or one of the buttons.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "cube/cube.h"
#include "flow/puzzle.h"
#include "hosts/focus.h"
#include "program/program.h"
#include "screen/scripted_screen.h"

namespace cubenet::testing {

inline constexpr int kOk = 13;
inline constexpr int kEnd = 14;

// The hit area of the target at focus position `position`.
inline const HitArea& AreaOf(int position) {
  return kHitAreas.at(static_cast<std::size_t>(kFocusOrder.at(static_cast<std::size_t>(position))));
}

// The target at focus position `position`; 0 for a negative one (none).
inline int TargetAt(int position) {
  if (position < 0) return 0;
  const HitArea& a = AreaOf(position);
  switch (a.target) {
    case HitArea::Target::kEdge:
      return a.edge;
    case HitArea::Target::kOk:
      return kOk;
    case HitArea::Target::kEnd:
      return kEnd;
  }
  return 0;
}

inline int PositionOf(int target) {
  for (int i = 0; i < kFocusTargets; ++i) {
    if (TargetAt(i) == target) return i;
  }
  ADD_FAILURE() << "no target " << target;
  return 0;
}

// What the click loop did: the cut states of edges 1 to 12, and whether it
// returned (OK) or ended the program (End).
struct ClickLoopRun {
  std::vector<int> cuts;
  bool returned = false, ended = false;
};

// The click loop over the cube figure with its markers on the scripted
// screen, given the input steps that `script` adds, until OK, End or the
// script's end.
inline ClickLoopRun RunClickLoop(const std::function<void(ScriptedScreen&)>& script) {
  ScriptedScreen s;
  Program p(s);
  SetColours(p);
  p.X = 80;
  p.Y = 80;
  DrawCube(p);
  DrawEdgeMarkers(p);
  script(s);
  ClickLoopRun out;
  try {
    RunAtOnce(HandleClicks(p));
    out.returned = true;
  } catch (const ProgramEnded&) {
    out.ended = true;
  } catch (const ScriptExhausted&) {
  }
  for (int n = 1; n <= 12; ++n) out.cuts.push_back(p.B(n));
  return out;
}

}  // namespace cubenet::testing

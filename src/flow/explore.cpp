#include "flow/explore.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "cube/cube.h"
#include "flow/replay.h"

namespace cubenet {

namespace {

// The flat net stands this long before the figure takes its place.
constexpr int kFlatMilliseconds = 300;

int CutsOf(const Program& p) {
  int cuts = 0;
  for (int n = 1; n <= 12; ++n) {
    if (p.B(n) == 1) cuts |= 1 << (n - 1);
  }
  return cuts;
}

// Draws the fold frame by frame on the clock: the closed cube moving to
// where it opens, then opening. False when a press or release ended it
// early.
Task<bool> PlayFold(Program& p, int cuts) {
  const FoldPlan plan = PlanFold(cuts);
  const bool played = co_await PlayOnTheClock(p.scr, plan.LastFrame(), kFlatMilliseconds,
                                              [&](int frame) { DrawFoldFrame(p, plan, frame); });
  co_return played;
}

}  // namespace

Outcome Judge(int cuts) {
  const Pieces pieces = FindPieces(cuts);
  if (pieces.AnyLoop()) {
    if (std::popcount(static_cast<unsigned>(cuts)) < 7) {
      return {Outcome::Kind::kClosed, pieces.count, {}};
    }
    return {Outcome::Kind::kRing, pieces.count, {}, RingEdges(cuts)};
  }
  if (pieces.count > 1) return {Outcome::Kind::kApart, pieces.count, {}};
  return {Outcome::Kind::kNet, 1, FigureOf(cuts)};
}

Task<> ShowUnfolding(Program& p) {
  Screen& s = p.scr;
  const int cuts = CutsOf(p);
  const Outcome outcome = Judge(cuts);
  ClearResultLine(s);
  s.ServiceEvents();
  bool cut_short = false;
  if (outcome.kind == Outcome::Kind::kNet) {
    const bool played = co_await PlayFold(p, cuts);
    cut_short = !played;
  }
  DrawResult(p, outcome, cuts);
  // The click that ended the fold does nothing else, unless it is a click on
  // End, which ends the program at any moment. As in the click loop, a click
  // counts at the release, where the pointer is then.
  if (cut_short) co_await LetTheEndingClickGo(s);
}

Task<bool> CutUntilOk(Program& p, bool result_shown) {
  for (;;) {
    co_await WaitForClick(p);
    for (const HitArea& area : kHitAreas) {
      if (!area.Contains(p.MX, p.MY)) continue;
      switch (area.target) {
        case HitArea::Target::kEnd:
          p.scr.EndProgram();  // never returns
        case HitArea::Target::kEdge:
          ToggleEdge(p, area.edge);
          if (result_shown) {
            TakeResultAway(p);
            result_shown = false;
          } else {
            RedrawEdge(p, area.edge);
          }
          break;
        case HitArea::Target::kOk:
          co_return result_shown;
      }
    }
  }
}

// OK again, with nothing cut or joined since the cube unfolded: the fold
// stepped through at the learner's pace (replay.h), kept above the slider;
// then the result as it stood.
Task<> WatchUnfoldingAgain(Program& p, const Outcome& outcome, int cuts) {
  const FoldPlan plan = PlanFold(cuts, kSliderTop - 1);
  co_await WatchAgain(p, plan.LastFrame(), [&](int frame) { DrawFoldFrame(p, plan, frame); });
  p.scr.UseTargets({});
  DrawResult(p, outcome, cuts);
}

Task<> RunExplorer(Program& p) {
  Screen& s = p.scr;
  s.ClearScreen();
  SetColours(p);
  s.PrintAt(1, 0, kExploreFirstInstruction);
  s.PrintAt(1, 1, kExploreSecondInstruction);
  DrawEndButton(s);
  s.ServiceEvents();
  for (int I = 1; I <= 12; ++I) p.B(I) = 0;
  DrawCutCube(p);
  s.ServiceEvents();
  for (bool result_shown = false;; result_shown = true) {
    const bool unchanged = co_await CutUntilOk(p, result_shown);
    s.ServiceEvents();
    const int cuts = CutsOf(p);
    const Outcome outcome = Judge(cuts);
    if (unchanged && outcome.kind == Outcome::Kind::kNet) {
      co_await WatchUnfoldingAgain(p, outcome, cuts);
    } else {
      co_await ShowUnfolding(p);
    }
    s.ServiceEvents();
  }
}

}  // namespace cubenet

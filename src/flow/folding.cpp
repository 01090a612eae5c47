#include "flow/folding.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "flow/replay.h"

namespace cubenet {

namespace {

// The closed cube stands this long where the cube figure is before the
// result takes its place; the two squares that met stand as long as a
// pause.
constexpr int kClosedMilliseconds = 200;
constexpr int kMeetingMilliseconds = kPauseMilliseconds;

constexpr int kCellCount = kGridColumns * kGridRows;
constexpr int kAgainArea = kFoldingOkArea + 1;

// 終わり, the cells row by row, OK, and 「もう一度見る」 when a fold can be
// watched again.
constexpr std::array<Target, 3 + kCellCount> kAreas = [] {
  std::array<Target, 3 + kCellCount> out{};
  out[kFoldingEndArea] = {kEndBox.x1, kEndBox.x2, kEndBox.y1, kEndBox.y2, true};
  for (int r = 0; r < kGridRows; ++r) {
    for (int c = 0; c < kGridColumns; ++c) {
      const int x = kGridX + c * kGridCell, y = kGridY + r * kGridCell;
      out[static_cast<std::size_t>(1 + r * kGridColumns + c)] = {x, x + kGridCell, y,
                                                                 y + kGridCell};
    }
  }
  out[kFoldingOkArea] = {kOkBox.x1, kOkBox.x2, kOkBox.y1, kOkBox.y2};
  out[kAgainArea] = {kAgainBox.x1, kAgainBox.x2, kAgainBox.y1, kAgainBox.y2};
  return out;
}();

// The cells, OK, 「もう一度見る」 and 終わり, and the same without
// 「もう一度見る」.
constexpr std::array<int, kAreas.size()> kOrderWithAgain = [] {
  std::array<int, kAreas.size()> out{};
  for (int i = 0; i <= kCellCount; ++i) out[static_cast<std::size_t>(i)] = i + 1;
  out[kCellCount + 1] = kAgainArea;
  out[kCellCount + 2] = kFoldingEndArea;
  return out;
}();
constexpr std::array<int, kAreas.size() - 1> kOrder = [] {
  std::array<int, kAreas.size() - 1> out{};
  for (int i = 0; i <= kCellCount; ++i) out[static_cast<std::size_t>(i)] = i + 1;
  out[kCellCount + 1] = kFoldingEndArea;
  return out;
}();

const Targets& TargetsWithAgain() {
  static const Targets kTargets{kAreas, kOrderWithAgain, kCellCount + 1};
  return kTargets;
}

// Draws the fold frame by frame on the clock, from the squares lying flat
// to the cube closed or the two squares that meet; a closed cube then moves
// to the cube figure's place, and the last frame stands a moment. False
// when a press or release ended it early.
Task<bool> PlaySquaresFold(Program& p, const LaidSquares& laid, const Folding& folding) {
  const FoldPlace at = PlaceSquaresFold(laid, folding);
  const bool cube = folding.kind == Folding::Kind::kCube;
  const int last = folding.last_frame + (cube ? kMoveFrames : 0);
  const bool played = co_await PlayOnTheClock(
      p.scr, last, cube ? kClosedMilliseconds : kMeetingMilliseconds, [&](int frame) {
        if (frame <= folding.last_frame) {
          DrawSquaresFrame(p, at, laid, folding, frame);
        } else {
          const FoldPlace moving = MovingPlace(at, kMoveFrames - (frame - folding.last_frame));
          DrawSquaresFrame(p, moving, laid, folding, folding.last_frame);
        }
      });
  co_return played;
}

// Collects clicks on the grid until OK: a click on a cell lays a square or
// takes it away, and the grid is drawn again; the first change after a
// result takes that result away (its line, the cuts on the cube, the marks
// of two squares that met, 「もう一度見る」, and `result` itself), so that no
// result stands beside squares it no longer belongs to. True when the fold
// of the result that stands is to be watched again: 「もう一度見る」, or OK
// with nothing changed since. End ends the program from inside the loop.
Task<bool> LaySquares(Program& p, FoldingRun& run, std::optional<FoldingResult>& result) {
  Screen& s = p.scr;
  const bool folded = result && result->folding.kind != Folding::Kind::kNotSixJoined;
  for (;;) {
    co_await WaitForClick(p);
    if (kAreas[kFoldingEndArea].Contains(p.MX, p.MY)) s.EndProgram();
    if (kAreas[kFoldingOkArea].Contains(p.MX, p.MY)) co_return folded&& result;
    if (folded && result && kAreas[kAgainArea].Contains(p.MX, p.MY)) co_return true;
    const std::optional<Cell> cell = CellAt(p.MX, p.MY);
    if (!cell || !run.laid.Toggle(*cell)) continue;
    if (result) {
      ClearResultLine(s);
      DrawFoldingScreen(p, run, nullptr);
      s.UseTargets(FoldingTargets());
      result.reset();
    } else {
      DrawGrid(p, run.laid, nullptr);
    }
  }
}

// The screen at rest with a result, and with 「もう一度見る」 after a fold.
void DrawResultScreen(Program& p, const FoldingRun& run, const FoldingResult& result) {
  DrawFoldingScreen(p, run, &result);
  const bool folded = result.folding.kind != Folding::Kind::kNotSixJoined;
  if (folded) DrawAgainButton(p.scr);
  p.scr.UseTargets(folded ? TargetsWithAgain() : FoldingTargets());
}

// After OK: folds the squares when six are joined, and shows the result in
// place of the last one. A click during the fold ends it at once with the
// result and does nothing else, but on End, which ends the program.
Task<FoldingResult> ShowFolding(Program& p, FoldingRun& run) {
  Screen& s = p.scr;
  FoldingResult result{FoldUp(run.laid)};
  const Folding& folding = result.folding;
  if (folding.kind == Folding::Kind::kCube) {
    bool& found = run.found[static_cast<std::size_t>(folding.figure.number - 1)];
    result.found_before = found;
    found = true;
    result.found_last = !result.found_before && run.FoundCount() == kProblemCount;
  }
  ClearResultLine(s);
  s.ServiceEvents();
  if (folding.kind != Folding::Kind::kNotSixJoined) {
    const bool played = co_await PlaySquaresFold(p, run.laid, folding);
    if (!played) co_await LetTheEndingClickGo(s);
  }
  DrawResultScreen(p, run, result);
  s.DrawText(kResultX, kResultY, FoldingLine(result), 1, 1, kResultColour);
  if (result.found_last) {
    s.ServiceEvents();
    DrawRings(s, 1);
    s.ServiceEvents();
    co_await s.Pause();
    DrawResultScreen(p, run, result);
  }
  co_return result;
}

// The last fold again, stepped through at the learner's pace (replay.h),
// placed clear of the slider; then the result as it stood.
Task<> WatchFoldAgain(Program& p, const FoldingRun& run, const FoldingResult& result) {
  const Folding& folding = result.folding;
  FoldFootprint footprint;
  for (int frame = 0; frame <= folding.last_frame; ++frame) {
    footprint.Add(FoldSquares(run.laid, folding.hanging, frame));
  }
  const FoldPlace at = PlaceClearOfLegend(footprint, kSliderTop - 1);
  co_await WatchAgain(p, folding.last_frame,
                      [&](int frame) { DrawSquaresFrame(p, at, run.laid, folding, frame); });
  DrawResultScreen(p, run, result);
}

}  // namespace

const Targets& FoldingTargets() {
  // 「もう一度見る」, the last area, left out.
  static const Targets kTargets{std::span<const Target>(kAreas.data(), kAreas.size() - 1), kOrder};
  return kTargets;
}

Task<> RunFolding(Program& p) {
  Screen& s = p.scr;
  s.ClearScreen();
  SetColours(p);
  s.UseTargets(FoldingTargets());
  s.PrintAt(1, 0, kFoldingFirstInstruction);
  s.PrintAt(1, 1, kFoldingSecondInstruction);
  DrawEndButton(s);
  s.ServiceEvents();
  FoldingRun run;
  DrawFoldingScreen(p, run, nullptr);
  s.ServiceEvents();
  std::optional<FoldingResult> result;
  for (;;) {
    const bool again = co_await LaySquares(p, run, result);
    s.ServiceEvents();
    if (again) {
      co_await WatchFoldAgain(p, run, *result);
    } else {
      result = co_await ShowFolding(p, run);
    }
    s.ServiceEvents();
  }
}

}  // namespace cubenet

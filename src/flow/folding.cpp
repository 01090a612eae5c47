#include "flow/folding.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace cubenet {

namespace {

// The closed cube stands this long where the cube figure is before the
// result takes its place; the two squares that met stand as long as a
// pause.
constexpr int kClosedMilliseconds = 200;
constexpr int kMeetingMilliseconds = kPauseMilliseconds;

constexpr std::array<Target, 2 + kGridColumns* kGridRows> kAreas = [] {
  std::array<Target, 2 + kGridColumns * kGridRows> out{};
  out[kFoldingEndArea] = {kEndBox.x1, kEndBox.x2, kEndBox.y1, kEndBox.y2, true};
  for (int r = 0; r < kGridRows; ++r) {
    for (int c = 0; c < kGridColumns; ++c) {
      const int x = kGridX + c * kGridCell, y = kGridY + r * kGridCell;
      out[static_cast<std::size_t>(1 + r * kGridColumns + c)] = {x, x + kGridCell, y, y + kGridCell,
                                                                 false};
    }
  }
  out[kFoldingOkArea] = {kOkBox.x1, kOkBox.x2, kOkBox.y1, kOkBox.y2, false};
  return out;
}();

constexpr std::array<int, kAreas.size()> kOrder = [] {
  std::array<int, kAreas.size()> out{};
  for (std::size_t i = 0; i + 1 < out.size(); ++i) out[i] = static_cast<int>(i) + 1;
  out.back() = kFoldingEndArea;
  return out;
}();

// Draws the fold frame by frame on the clock, from the squares lying flat
// to the cube closed or the two squares that meet; a closed cube then moves
// to the cube figure's place, and the last frame stands a moment. False
// when a press or release ended it early.
Task<bool> PlaySquaresFold(Program& p, const LaidSquares& laid, const Folding& folding) {
  Screen& s = p.scr;
  const FoldPlace at = PlaceSquaresFold(laid, folding);
  const bool cube = folding.kind == Folding::Kind::kCube;
  const int last = folding.last_frame + (cube ? kMoveFrames : 0);
  const std::int64_t start = s.ClockMilliseconds();
  int shown = -1;
  for (;;) {
    const std::int64_t now = s.ClockMilliseconds();
    // A late frame is skipped, so that the fold keeps its length.
    const int frame =
        static_cast<int>(std::clamp<std::int64_t>((now - start) / kFoldFrameMilliseconds, 0, last));
    if (frame != shown) {
      if (frame <= folding.last_frame) {
        DrawSquaresFrame(p, at, laid, folding, frame);
      } else {
        const FoldPlace moving = MovingPlace(at, kMoveFrames - (frame - folding.last_frame));
        DrawSquaresFrame(p, moving, laid, folding, folding.last_frame);
      }
      shown = frame;
    }
    if (frame == last) break;
    const std::int64_t next = start + static_cast<std::int64_t>(frame + 1) * kFoldFrameMilliseconds;
    const bool ended_by_input = co_await s.WaitForInput(static_cast<int>(next - now));
    if (ended_by_input) co_return false;
  }
  const bool ended_by_input =
      co_await s.WaitForInput(cube ? kClosedMilliseconds : kMeetingMilliseconds);
  co_return !ended_by_input;
}

// Collects clicks on the grid until OK: a click on a cell lays a square or
// takes it away, and the grid is drawn again; the first change after a
// result (`result_shown`) takes that result away (its line, the cuts on the
// cube, the marks of two squares that met), so that no result stands beside
// squares it no longer belongs to. End ends the program from inside the
// loop.
Task<> LaySquares(Program& p, FoldingRun& run, bool result_shown) {
  Screen& s = p.scr;
  for (;;) {
    // A click counts at the release, at the position read after it.
    while (s.ButtonDown() == 0) co_await s.ServiceEventsWhileWaiting();
    while (s.ButtonDown() != 0) co_await s.ServiceEventsWhileWaiting();
    p.MX = s.PointerX();
    p.MY = s.PointerY();
    if (kAreas[kFoldingEndArea].Contains(p.MX, p.MY)) s.EndProgram();
    if (kAreas[kFoldingOkArea].Contains(p.MX, p.MY)) co_return;
    const std::optional<Cell> cell = CellAt(p.MX, p.MY);
    if (!cell || !run.laid.Toggle(*cell)) continue;
    if (result_shown) {
      ClearResultLine(s);
      DrawFoldingScreen(p, run, nullptr);
      result_shown = false;
    } else {
      DrawGrid(p, run.laid, nullptr);
    }
  }
}

// After OK: folds the squares when six are joined, and shows the result in
// place of the last one. A click during the fold ends it at once with the
// result and does nothing else, but on End, which ends the program.
Task<> ShowFolding(Program& p, FoldingRun& run) {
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
    if (!played) {
      while (s.ButtonDown() != 0) co_await s.ServiceEventsWhileWaiting();
      if (kAreas[kFoldingEndArea].Contains(s.PointerX(), s.PointerY())) s.EndProgram();
    }
  }
  DrawFoldingScreen(p, run, &result);
  s.DrawText(kResultX, kResultY, FoldingLine(result), 1, 1, kResultColour);
  if (result.found_last) {
    s.ServiceEvents();
    DrawRings(s, 1);
    s.ServiceEvents();
    co_await s.Pause();
    DrawFoldingScreen(p, run, &result);
  }
}

}  // namespace

const Targets& FoldingTargets() {
  static const Targets kTargets{kAreas, kOrder};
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
  for (bool result_shown = false;; result_shown = true) {
    co_await LaySquares(p, run, result_shown);
    s.ServiceEvents();
    co_await ShowFolding(p, run);
    s.ServiceEvents();
  }
}

}  // namespace cubenet

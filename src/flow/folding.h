#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "flow/cube_view.h"
#include "problems/nets.h"
#include "program/program.h"
#include "screen/targets.h"
#include "unfold/fold.h"

namespace cubenet {

// The fold mode: the learner lays six squares on a grid, and OK folds them
// into a cube, or shows where they fail to make one; the nets found are
// kept for the run.
inline constexpr std::string_view kFoldingFirstInstruction =
    "正方形を6つならべて，立方体になるか調べましょう。";
inline constexpr std::string_view kFoldingSecondInstruction =
    "マスをクリックして正方形を置き，OKで組み立てます。";
// The result lines: after "No.N", or alone.
inline constexpr std::string_view kSameShape = " と同じ形です。";
inline constexpr std::string_view kFoundAlready = " はもう見つけました。";
inline constexpr std::string_view kFoundEvery = "11この展開図をぜんぶ見つけました。";
inline constexpr std::string_view kFacesMeet = "面が重なります。立方体になりません。";
inline constexpr std::string_view kLaySix = "正方形を6つ，辺でつないでならべましょう。";
// The found row's count: "あと" N "こ", the nets still to find.
inline constexpr std::string_view kStillToFindBefore = "あと";
inline constexpr std::string_view kStillToFindAfter = "こ";

// The grid: cells of 50 pixels, the top left of cell (0, 0) at (220, 60),
// the lines dotted, one shade dimmer than the net figures' outlines.
inline constexpr int kGridX = 220, kGridY = 60, kGridCell = 50;
// The cell whose inside holds surface pixel (x, y); none on the lines and
// off the grid.
std::optional<Cell> CellAt(int x, int y);

// The found row, in the band below the grid: a slot for each figure under
// the grid's columns, its number and, once found, the figure drawn small;
// and left of them, below the cube, its heading and how many are still to
// find.
inline constexpr std::string_view kFoundHeading = "見つけた展開図";
inline constexpr int kFoundNumberY = 361;
inline constexpr int kFoundFigureY = 377;
inline constexpr int kFoundCell = 7;
inline constexpr int kFoundSlotX = 222, kFoundSlotPitch = 36;
inline constexpr int kFoundHeadingX = 8;

// What can be clicked: in the click loop's order 終わり, the cells row by
// row, OK; the keyboard focus walks the cells row by row, then OK, then
// 終わり. After a fold, while its result stands, 「もう一度見る」 too, after
// OK in the focus order (the replay's own targets are replay.h's). The
// markers are not clickable here.
inline constexpr int kFoldingEndArea = 0, kFoldingOkArea = 1 + kGridColumns * kGridRows;
const Targets& FoldingTargets();

// Set-up, then laying squares and folding them until End; never returns.
Task<> RunFolding(Program& p);

// What the mode keeps for the run.
struct FoldingRun {
  LaidSquares laid;
  std::array<bool, kProblemCount> found{};
  int FoundCount() const;
};

// What OK showed: the fold's outcome, and what it did to the row.
struct FoldingResult {
  Folding folding;
  bool found_before = false;  // a cube whose figure was in the row already
  bool found_last = false;    // a cube whose figure was the eleventh found
};
// The line of a result.
std::string FoldingLine(const FoldingResult& result);

// The grid with the squares laid on it, in the net figures' style, the
// first laid shaded; the two squares that met drawn in the warning colour
// when `meeting` is a fold in which they did.
void DrawGrid(Program& p, const LaidSquares& laid, const Folding* meeting);
// The found row and its count.
void DrawFoundRow(Program& p, const FoldingRun& run);

// Draws frame `frame` of the fold of the laid squares: the work area
// cleared but for the legend, the shaded square shaded, every side of every square as a thick
// stroke, the sides that squares turn about in the uncut edges' colour and
// the others in the cut edges', one shade dimmer where seen through a
// square; in the frame where two squares meet, those two filled and
// stroked in the warning colour over the rest.
void DrawSquaresFrame(Program& p, const FoldPlace& at, const LaidSquares& laid,
                      const Folding& folding, int frame);
// Where the fold of the laid squares is drawn, as the explorer's is
// (PlaceClearOfLegend): every frame up to the last inside the work area,
// clear of its edges and of the legend.
FoldPlace PlaceSquaresFold(const LaidSquares& laid, const Folding& folding);

// The mode's work area at rest: the cube figure with its markers and OK
// (with the cuts of the result's cube, if any), the grid and the found row.
void DrawFoldingScreen(Program& p, const FoldingRun& run, const FoldingResult* result);

}  // namespace cubenet

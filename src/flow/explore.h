#pragma once

#include <string>
#include <string_view>

#include "flow/cube_view.h"
#include "program/program.h"
#include "unfold/unfold.h"

namespace cubenet {

// The explorer: the learner cuts the cube freely and OK unfolds it.
inline constexpr std::string_view kExploreFirstInstruction =
    "立方体の辺を自由に切って，どんな展開図になるか調べましょう。";
inline constexpr std::string_view kExploreSecondInstruction =
    "辺の○をクリックして切り，OKをクリックすると開きます。";
// The result lines: after "No.N", after the number of pieces, alone, or
// round the number of pieces.
inline constexpr std::string_view kAnswerOf = " の答えです";
inline constexpr std::string_view kSameShapeAs = " と同じ形です";
inline constexpr std::string_view kPiecesApart = "つに分かれます。";
inline constexpr std::string_view kStillClosed = "まだ開けません。切る辺が足りません。";
inline constexpr std::string_view kRingLeft = "まだ開けません。輪になった面があり，";
inline constexpr std::string_view kPiecesBeside = "つに分かれています。";

// Set-up, then cutting and unfolding until End; never returns.
Task<> RunExplorer(Program& p);

// What OK shows for a set of cut edges. A loop anywhere keeps the cube
// closed, even when other faces have come apart: nothing unfolds until
// every ring of faces is cut open. With fewer than seven cuts there is
// always a loop (kClosed: too few cuts); with seven or more, a loop is a
// ring of faces left joined (kRing), and the five uncut edges or fewer
// that hold it cannot hold all six faces too: the cube has come apart
// besides.
struct Outcome {
  enum class Kind { kClosed, kRing, kApart, kNet } kind;
  int pieces = 1;
  Figure figure;  // for kNet
  int ring = 0;   // for kRing: the uncut edges on a ring (RingEdges)
};
Outcome Judge(int cuts);
// The result line of an outcome.
std::string ResultLine(const Outcome& outcome);

// The fold of a spanning tree as the explorer plays it: the closed cube
// glides from the cube figure's place to the fold's (MovingPlace, frames 0
// to kMoveFrames); when the cuts are an accepted answer whose figure lies
// turned from the way the cube unfolds, it turns about its vertical axis
// until it does not (kTurnFramesPerQuarter a quarter turn, the shorter way
// round); then it opens (kFoldFrames more), so that the flat net lies as
// the figure is then drawn. The fold keeps clear of the legend and of the
// work area's edges (PlaceClearOfLegend).
inline constexpr int kTurnFramesPerQuarter = 20;
struct FoldPlan {
  int cuts = 0;
  Layout layout;
  int quarter_turns = 0;  // QuarterTurnsToFigure
  FoldPlace at;
  int TurnFrames() const;
  int LastFrame() const { return kMoveFrames + TurnFrames() + kFoldFrames; }
  // Where the cube is drawn in frame `frame`, and its faces there.
  FoldPlace PlaceOf(int frame) const;
  FacesInSpace FacesOf(int frame) const;
};
// `bottom`: the last row the fold may use (a replay keeps above its slider).
FoldPlan PlanFold(int cuts, int bottom = kSurfaceHeight - 1);
// Draws frame `frame` (0 to LastFrame) of the fold: the work area cleared
// but for the legend, the bottom face shaded where it lies, and every side
// of every face as a thick stroke in the colour of its edge's cut state,
// one shade dimmer where it is seen through a face.
void DrawFoldFrame(Program& p, const FoldPlan& plan, int frame);

// The result of OK in the work area: the cube with its cuts (and a ring's
// uncut edges in the warning colour), and the net or the pieces in the net
// area; and its line.
void DrawResult(Program& p, const Outcome& outcome, int cuts);

// The cube with its cuts alone again, as before the last OK: the result
// line and whatever the result drew beside the cube are cleared.
void TakeResultAway(Program& p);

// The explorer's click loop: the puzzle's (HandleClicks), except that the
// first cut or join after a result (`result_shown`) takes that result away,
// so that no result stands beside a cube it no longer belongs to.
// True when OK came with the result still standing: nothing cut or joined
// since.
Task<bool> CutUntilOk(Program& p, bool result_shown);

// After OK: judges the cuts in B, folds the cube open when they leave one
// piece without a loop, and shows the result in place of the last one. A
// press during the fold ends it at once with the result; that click does
// nothing else, except on End, which ends the program.
Task<> ShowUnfolding(Program& p);

}  // namespace cubenet

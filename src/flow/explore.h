#pragma once

#include <string>
#include <string_view>

#include "program/program.h"
#include "unfold/unfold.h"

namespace cubenet {

// The explorer: the learner cuts the cube freely and OK unfolds it.
inline constexpr std::string_view kExploreFirstInstruction =
    "立方体の辺を自由に切って，どんな展開図になるか調べましょう。";
inline constexpr std::string_view kExploreSecondInstruction =
    "辺の○をクリックして切り，OKをクリックすると開きます。";
// The result lines: after "No.N", after the number of pieces, or alone.
inline constexpr std::string_view kAnswerOf = " の答えです";
inline constexpr std::string_view kSameShapeAs = " と同じ形です";
inline constexpr std::string_view kPiecesApart = "つに分かれます。";
inline constexpr std::string_view kStillClosed = "まだ開けません。切る辺が足りません。";

// The result line's place: text row 2, from column 1, below the instruction
// lines and left of the End button.
inline constexpr int kResultX = 8;
inline constexpr int kResultY = 32;
inline constexpr int kResultColour = kLabelColour;

// Set-up, then cutting and unfolding until End; never returns.
Task<> RunExplorer(Program& p);

// What OK shows for a set of cut edges. A loop anywhere keeps the cube
// closed, even when other faces have come apart: nothing unfolds until
// every ring of faces is cut open.
struct Outcome {
  enum class Kind { kClosed, kApart, kNet } kind;
  int pieces = 1;
  Figure figure;  // for kNet
};
Outcome Judge(int cuts);
// The result line of an outcome.
std::string ResultLine(const Outcome& outcome);

// Where the fold is drawn: its frames lie inside the work area, with the
// cube's origin as near the cube figure's (80, 80) as that allows. The
// scale is 1, the cube's own size, unless the frames need more room than
// the work area has; then it is the largest that fits.
struct FoldPlace {
  int x, y;
  double scale;
};
FoldPlace PlaceFold(const Layout& layout);
// Before it opens, the closed cube moves from the cube figure's place to the
// fold's in this many frames, starting and ending gently; `frame` from 0
// (the cube figure's place) to kMoveFrames (the fold's).
inline constexpr int kMoveFrames = 15;
FoldPlace MovingPlace(const FoldPlace& to, int frame);
// Draws frame `frame` of the fold of the spanning tree `cuts`: the work area
// cleared, the bottom face shaded where it lies, and every side of every
// face as a thick stroke in the colour of its edge's cut state, one shade
// dimmer where it is seen through a face.
void DrawFoldFrame(Program& p, const FoldPlace& at, const Layout& layout, int cuts, int frame);

// The cube figure at (80, 80) with its markers and OK, and the cut edges of
// B over them as the click loop redraws them.
void DrawCutCube(Program& p);
// The result of OK in the work area: the cube with its cuts, and the net or
// the pieces in the net area; and its line.
void DrawResult(Program& p, const Outcome& outcome, int cuts);
void ClearResultLine(Screen& s);

// After OK: judges the cuts in B, folds the cube open when they leave one
// piece without a loop, and shows the result in place of the last one. A
// press during the fold ends it at once with the result; that click does
// nothing else.
Task<> ShowUnfolding(Program& p);

}  // namespace cubenet

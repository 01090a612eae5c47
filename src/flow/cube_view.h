#pragma once

// What every mode draws alike round the cube: the colours, the End button,
// the cube figure with its markers and cuts, the result line's place, the
// work area and where a fold is drawn in it, and the rings. Each mode's
// flow draws with these and reaches into no other mode's.

#include <array>
#include <functional>
#include <string_view>

#include "cube/cube.h"
#include "program/program.h"
#include "unfold/unfold.h"

namespace cubenet {

inline constexpr std::string_view kEndLabel = "終わり";

// The colours, set once at start: uncut edges, net lines, shaded faces and
// cut edges.
void SetColours(Program& p);

// The End button at the top right, its box and label.
void DrawEndButton(Screen& s);

// Plays frames 0 to `last` of an animation on the clock,
// kFoldFrameMilliseconds apart, each drawn by `draw(frame)`: a late frame is
// skipped, so that the animation keeps its length. The last frame then
// stands `stand` milliseconds. False as soon as a press or release of the
// button ended it early.
Task<bool> PlayOnTheClock(Screen& s, int last, int stand, std::function<void(int)> draw);
// After an animation that a press ended: its release goes by, and the click
// does nothing else, but on 終わり, which ends the program at once, as the
// window's close does.
Task<> LetTheEndingClickGo(Screen& s);

// The cube figure at (80, 80) with its markers and OK, and the cut edges of
// B over them as the click loop redraws them.
void DrawCutCube(Program& p);

// The result line's place: text row 2, from column 1, below the instruction
// lines and left of the End button.
inline constexpr int kResultX = 8;
inline constexpr int kResultY = 32;
inline constexpr int kResultColour = kLabelColour;
void ClearResultLine(Screen& s);

// The work area: the screen below the instruction lines and End.
inline constexpr int kWorkTop = 50;
void ClearWorkArea(Screen& s);

// Where a fold is drawn: its frames lie inside the work area, with the
// cube's origin as near the cube figure's (80, 80) as that allows. The
// scale is 1, the cube's own size, unless the frames need more room than
// the work area has; then it is the largest that fits.
struct FoldPlace {
  int x, y;
  double scale;
};
// The place of frames that lie in the pixels `e` relative to the origin.
FoldPlace PlaceWithin(const Extent& e);

// The legend, 切る and its bar, as DrawCube draws it: its box, corners
// included. A fold of the explorer leaves it standing.
inline constexpr PixelRect kLegendBox{0, 73, 56, 88};
// The pixels that the explorer's fold leaves clear at the work area's edges
// and round the legend.
inline constexpr int kFoldMargin = 4;

// What the frames of a fold cover, relative to the origin at the cube's own
// size, gathered frame by frame: their extent, and for each height the
// leftmost point of their faces, so that a fold can pass below the legend
// where it reaches that far left and beside it where it does not.
class FoldFootprint {
 public:
  // Adds a frame: the faces as they lie in it.
  void Add(const FacesInSpace& faces);
  const Extent& extent() const { return extent_; }
  // The least x of the faces (their insides too) between heights `top` and
  // `bottom`, or less, never more; kNowhere where they reach none.
  static constexpr double kNowhere = 1e9;
  double LeftmostBetween(double top, double bottom) const;

 private:
  // The heights in whole rows from -kRowsAbove, each row [y, y + 1]; a face
  // beyond them counts in the first or last row.
  static constexpr int kRowsAbove = 512, kRows = 1024;
  Extent extent_{};
  bool empty_ = true;
  std::array<double, kRows> leftmost_ = [] {
    std::array<double, kRows> out{};
    out.fill(kNowhere);
    return out;
  }();
};
// Where the explorer's fold is drawn: inside the work area with kFoldMargin
// pixels clear at its edges and round the legend's box, with the cube's
// origin as near the cube figure's (80, 80) as that allows. The scale is 1,
// the cube's own size, unless the frames need more room; then the largest,
// in steps of 1/200, that fits. With `bottom`, the work area ends at that
// row (a replay keeps clear of its slider so).
FoldPlace PlaceClearOfLegend(const FoldFootprint& footprint, int bottom = kSurfaceHeight - 1);
// The work area cleared but for the legend's box.
void ClearWorkAreaButLegend(Screen& s);
// Fills the convex four-sided figure with its corners in order, row by row
// between the points where each row crosses its sides.
void FillQuad(Screen& s, const std::array<Offset, 4>& q, int colour);

// The closed cube moves between the cube figure's place and the fold's in
// this many frames, starting and ending gently; `frame` from 0 (the cube
// figure's place) to kMoveFrames (the fold's).
inline constexpr int kMoveFrames = 15;
FoldPlace MovingPlace(const FoldPlace& to, int frame);
// The surface pixel of a point in space in a fold drawn at `at`.
Offset PixelAt(const FoldPlace& at, const Point3& q);
// The bottom face in a fold drawn at `at`, its corners T U V W: it never
// moves, its back and front sides are level on the screen, and it is
// shaded row by row between them.
void ShadeBottomFace(Screen& s, const FoldPlace& at, const FaceCorners& bottom, int colour);

// The rings of a solved problem, from ring `first` (1 to 5) to ring 5, all
// centred on (370, 200).
void DrawRings(Screen& s, int first);

}  // namespace cubenet

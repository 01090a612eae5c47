#pragma once

// What every mode draws alike round the cube: the colours, the End button,
// the cube figure with its markers and cuts, the result line's place, the
// work area and where a fold is drawn in it, and the rings. Each mode's
// flow draws with these and reaches into no other mode's.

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

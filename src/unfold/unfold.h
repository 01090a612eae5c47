#pragma once

// The unfolding of the cube along its uncut edges: which faces hang
// together, how a piece without a loop lies flat, which figure that is, and
// how the faces turn on their way from the closed cube to the flat net.
// Geometry only: nothing here draws or waits.

#include <array>
#include <string>
#include <string_view>

#include "cube/cube.h"
#include "problems/nets.h"

namespace cubenet {

// A set of cut edges: bit n - 1 is set when edge n is cut.
inline constexpr int kCutSetCount = 1 << 12;
inline bool IsCut(int cuts, int edge) { return ((cuts >> (edge - 1)) & 1) != 0; }
// From and to a cut pattern: character n is "1" when edge n is cut.
int CutSetOfPattern(std::string_view pattern);
std::string PatternOf(int cuts);

// Faces are numbered by their place in kFaces: 0 top, 1 bottom, 2 front,
// 3 back, 4 left, 5 right.
inline constexpr int kFaceCount = 6;
inline constexpr int kBottomFace = 1;

// The two faces that an edge joins, the lower number first.
struct Hinge {
  int a, b;
};
Hinge HingeOf(int edge);
// The edge along side i of a face: from its corner i to its corner i + 1
// (mod 4), in the order kFaces lists them.
int SideEdge(int face, int side);

// The pieces that the uncut edges join the faces into.
struct Pieces {
  int count = 0;
  std::array<int, kFaceCount> of{};     // piece of each face, numbered from 0 by first face
  std::array<bool, kFaceCount> loop{};  // per piece: its uncut edges close a ring of faces
  bool AnyLoop() const;
};
Pieces FindPieces(int cuts);
// The uncut edges that lie on a ring of faces, as a set of edges (bit n - 1
// for edge n): those whose cut alone would open a ring. None when no piece
// holds a loop.
int RingEdges(int cuts);
// True when the uncut edges form a spanning tree of the six faces: they
// hold all six in one piece without a loop.
bool IsSpanningTree(int cuts);
// The cut set with the fewest edges joined again that makes the pieces of
// `cuts` one: each cut edge in turn, from edge 1 up, is joined when it
// links two pieces not yet linked. `cuts` must leave no loop.
int JoinPieces(int cuts);

// The six faces lying flat, unfolded along uncut edges that form a spanning
// tree: the bottom face on cell (0, 0) with edge 12 along its top side, 10
// along its right side, 11 along its bottom side and 9 along its left side;
// every other face on the far side of the uncut edge that joins it to its
// neighbour on the way to the bottom face (its parent).
struct Layout {
  std::array<Cell, kFaceCount> cell{};
  std::array<int, kFaceCount> parent{};  // -1 for the bottom face
  std::array<int, kFaceCount> hinge{};   // edge to the parent; 0 for the bottom face
  std::array<int, kFaceCount> level{};   // edges between the face and the bottom face
  int depth = 0;                         // the largest level
};
Layout LayOut(int tree_cuts);

// The figure that a spanning tree unfolds into. When its pattern is in row
// N of the answer table, it is an accepted answer of No.N; otherwise it is
// the figure whose cells are those of the layout turned or mirrored.
struct Figure {
  int number = 0;  // 1 to 11
  bool accepted = false;
};
Figure FigureOf(int tree_cuts);
// True when two sets of six cells are the same shape, turned or mirrored.
bool Congruent(const std::array<Cell, 6>& a, const std::array<Cell, 6>& b);

// The fold: frame 0 is the closed cube, frame kFoldFrames lies flat. The
// faces one edge from the bottom face turn first, those two edges away
// next, and so on: each level takes an equal share of the frames, starting
// and ending its quarter turn gently.
inline constexpr int kFoldFrames = 75;
inline constexpr int kFoldFrameMilliseconds = 20;  // 50 frames a second

// A point in space: x to the right, y from the front to the back, z up; the
// closed cube spans 0 to 1 on each.
struct Point3 {
  double x, y, z;
};
// The corners P to W in space, in the order of kCorners.
extern const std::array<Point3, 8> kCornerSpace;

// How far a face at `level` has turned about its hinge in `frame`, of a
// fold `depth` levels deep: the cosine and sine of its angle, which runs
// from 0 to a quarter turn. Both are worked out from the tangent of the half
// angle with the four arithmetic operations only, so every platform
// computes the same frames; the ends are exact.
struct Turn {
  double cos, sin;
};
Turn HingeTurn(int frame, int level, int depth);

// The corners of each face in `frame`, in the order of kFaces' corners.
using FaceCorners = std::array<Point3, 4>;
using FacesInSpace = std::array<FaceCorners, kFaceCount>;
FacesInSpace FoldFaces(const Layout& layout, int frame);

// The quarter turns of the cube about its vertical axis, counter-clockwise
// seen from above (from x towards y), after which a spanning tree that is
// an accepted answer unfolds onto its figure as the figure is drawn: 0 to 3
// (3 is one quarter turn the other way). 0 for any other spanning tree.
int QuarterTurnsToFigure(int tree_cuts);
// How far a turn of `quarter_turns` (1, 2 or 3) about the vertical axis has
// gone in frame `frame` of `frames`, starting and ending gently: worked out
// from the tangent of the half angle of a quarter turn with the four
// arithmetic operations only, a half turn as that angle doubled; exact at
// the ends. Three quarter turns go one quarter turn the other way.
Turn VerticalTurn(int frame, int frames, int quarter_turns);
// The faces turned about the vertical line through the bottom face's
// centre.
FacesInSpace TurnedAboutTheVertical(const FacesInSpace& faces, Turn turn);

// The cube's oblique projection: a point in pixels relative to the origin
// (X, Y) of the cube figure, the depth drawn 50 right and 50 up.
struct ScreenPoint {
  double x, y;
};
ScreenPoint Project(const Point3& p);
// True when the line of sight from `p` towards the viewer passes through
// the inside of one of the faces.
bool SeenThroughAFace(const FacesInSpace& faces, const Point3& p);

// The pixels, relative to the origin, that every frame of a fold lies in.
struct Extent {
  double left, top, right, bottom;
};
Extent FoldExtent(const Layout& layout);

}  // namespace cubenet

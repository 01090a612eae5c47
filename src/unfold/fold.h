#pragma once

// Folding squares laid on a grid into a cube: which square hangs from
// which, how they turn, where two of them first meet, and which edges of
// the cube a net that closes leaves cut. Geometry only: nothing here draws
// or waits.

#include <array>
#include <span>

#include "problems/nets.h"
#include "unfold/unfold.h"

namespace cubenet {

// The grid the squares are laid on: cell (c, r), column c from 0 to 7, row
// r from 0 to 5.
inline constexpr int kGridColumns = 8;
inline constexpr int kGridRows = 6;
bool OnGrid(Cell c);

// A cube is folded from six squares.
inline constexpr int kSquareCount = 6;

// The sides of a square on the grid, in the order that the squares hanging
// from it are looked for. Side s runs from corner s to corner s + 1 (mod 4)
// of the square: top left, top right, bottom right, bottom left.
inline constexpr int kTopSide = 0, kRightSide = 1, kBottomSide = 2, kLeftSide = 3;
// The cell beyond side `side` of `c`.
Cell Beyond(Cell c, int side);

// The squares on the grid in the order they were laid: the first is the
// shaded one, the cube's bottom face.
struct LaidSquares {
  std::array<Cell, kSquareCount> cells{};
  int count = 0;

  std::span<const Cell> Laid() const { return {cells.data(), static_cast<std::size_t>(count)}; }
  // The square on `c` as its place in the order, or -1.
  int IndexOf(Cell c) const;
  // A click on cell `c`: lays a square there when it is empty and fewer than
  // six lie, takes its square away when there is one (the earliest laid of
  // the others is then the first). False when nothing changed.
  bool Toggle(Cell c);
};

// How the squares hang together. From the shaded square, breadth first:
// the squares are taken in the order they are reached, each looks beyond
// its top, right, bottom and left sides in turn, and a square found there
// that is not yet reached hangs from it, turning about the side they share.
// Squares are numbered by their place in LaidSquares.
struct Hanging {
  int count = 0;                           // the squares laid
  int reached = 0;                         // those joined to the shaded one by their sides
  std::array<int, kSquareCount> order{};   // the reached squares as reached, the shaded one first
  std::array<int, kSquareCount> parent{};  // the square hung from; -1 for the shaded one
  std::array<int, kSquareCount> side{};    // the side of its own that it turns about
  std::array<int, kSquareCount> level{};   // sides crossed on the way from the shaded square
  int depth = 0;                           // the largest level
  // Per square and side: the square it hangs from or that hangs from it
  // across that side, or -1. Squares that merely lie side by side are not
  // joined.
  std::array<std::array<int, 4>, kSquareCount> joined{};

  // Six squares, every one of them joined to the shaded one.
  bool AllSixJoined() const { return count == kSquareCount && reached == kSquareCount; }
};
Hanging HangSquares(const LaidSquares& laid);

// The fold, from frame 0, where the squares lie flat as laid, to frame
// kFoldFrames, where every square has turned a quarter turn up about the
// side it hangs by. The squares one side from the shaded one turn first,
// then those two sides away, and so on, each level in its share of the
// frames, starting and ending gently (as HingeTurn turns them). In space the
// shaded square lies where the cube's bottom face does, its top side along
// edge 12, its right side along 10, its bottom side along 11 and its left
// side along 9; a square c columns right of it and r rows below lies flat
// from x = c to c + 1 and from y = -r to 1 - r. Each square's corners are
// given in its order of corners, so that the shaded square's are the bottom
// face's, T U V W. Squares not reached stay flat.
FacesInSpace FoldSquares(const LaidSquares& laid, const Hanging& hanging, int frame);
// The first frame in which the squares of `level` have finished their turn.
int LandingFrame(int level, int depth);

// What the fold of the laid squares comes to.
struct Folding {
  enum class Kind {
    kNotSixJoined,  // fewer than six squares, or not all joined by their sides: nothing folds
    kSquaresMeet,   // two squares come to lie on the same face of the cube: the fold stops there
    kCube,          // the squares close the cube: a net
  } kind = Kind::kNotSixJoined;
  Hanging hanging;
  // The last frame of the fold: kFoldFrames for a cube, the frame in which
  // the two squares meet, 0 when nothing folds.
  int last_frame = 0;
  // Where each square lies once every square has turned its quarter turn:
  // the face of the cube (kFaces), and the edge along each of its sides.
  // Only for six joined squares.
  std::array<int, kSquareCount> face{};
  std::array<std::array<int, 4>, kSquareCount> edge{};
  // The two squares that meet: of the squares in the order reached, the
  // first to land on a face where one already lies (`second`), and that one
  // (`first`). Squares landing at once land in the order reached.
  int first = -1, second = -1;
  // For a cube: the seven edges cut, all but those the five hinges lie
  // along, and the figure of the same shape.
  int cuts = 0;
  Figure figure;
};
Folding FoldUp(const LaidSquares& laid);

// The pixels, relative to the cube figure's origin, that frames 0 to
// `last_frame` of the fold lie in.
Extent SquaresFoldExtent(const LaidSquares& laid, const Hanging& hanging, int last_frame);

}  // namespace cubenet

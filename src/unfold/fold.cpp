/*
 * Folds squares laid on a grid about the sides they share, and tells whether they close into a
 * cube or two of them meet. HangSquares turns the laid squares into a tree rooted at square 0, and
 * FoldSquares uses that tree to place each square at a given frame. FoldUp runs both, then matches
 * the closed position against the cube's corners, edges and faces. A Hanging refers to squares by
 * their index in the LaidSquares it was made from, so it must be made again after a Toggle.
 */
#include "unfold/fold.h"

#include <algorithm>
#include <cmath>

#include "unfold/motion.h"

namespace cubenet {

namespace {

// Each side's way on the grid, and in space, where rows run towards -y.
constexpr std::array<Cell, 4> kSteps = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

// The turns leave rounding errors, so the point is rounded to whole coordinates before the exact
// comparison; -1 when no cube corner is there.
int CornerAt(const Point3& p) {
  const Point3 q{std::round(p.x), std::round(p.y), std::round(p.z)};
  for (std::size_t i = 0; i < kCornerSpace.size(); ++i) {
    const Point3& c = kCornerSpace[i];
    if (c.x == q.x && c.y == q.y && c.z == q.z) return static_cast<int>(i);
  }
  return -1;
}

// Edges count from 1 and match in either direction; 0 means that the two corners share none.
int EdgeBetween(int a, int b) {
  for (int n = 1; n <= 12; ++n) {
    const int from = static_cast<int>(EdgeOf(n).from), to = static_cast<int>(EdgeOf(n).to);
    if ((from == a && to == b) || (from == b && to == a)) return n;
  }
  return 0;
}

// Order does not matter, but each corner of the face must occur exactly once, so a repeated corner
// or a -1 rules the match out.
int FaceWithCorners(const std::array<int, 4>& corners) {
  for (int f = 0; f < kFaceCount; ++f) {
    int found = 0;
    for (const Corner c : kFaces[f].corners) {
      found += std::count(corners.begin(), corners.end(), static_cast<int>(c)) == 1;
    }
    if (found == 4) return f;
  }
  return -1;
}

// The square's corners lying flat, in its order of corners.
FaceCorners FlatCorners(const LaidSquares& laid, int square) {
  // The shaded square's bottom left corner is the origin. With it at column 2, row 2, a square at
  // column 3, row 1 starts at x = 1, y = 1.
  const Cell shaded = laid.cells[0], c = laid.cells[static_cast<std::size_t>(square)];
  const double x = c.c - shaded.c, y = -(c.r - shaded.r);
  return {{{x, y + 1, 0}, {x + 1, y + 1, 0}, {x + 1, y, 0}, {x, y, 0}}};
}

}  // namespace

bool OnGrid(Cell c) { return c.c >= 0 && c.c < kGridColumns && c.r >= 0 && c.r < kGridRows; }

Cell Beyond(Cell c, int side) {
  const Cell step = kSteps[static_cast<std::size_t>(side & 3)];
  return {c.c + step.c, c.r + step.r};
}

int LaidSquares::IndexOf(Cell c) const {
  for (int i = 0; i < count; ++i) {
    if (cells[static_cast<std::size_t>(i)] == c) return i;
  }
  return -1;
}

// Removal is tried first, so a full set can still lose a square. Later squares move down one place
// in order; taking out square 0 therefore makes the next one the shaded square.
bool LaidSquares::Toggle(Cell c) {
  const int at = IndexOf(c);
  if (at >= 0) {
    std::copy(cells.begin() + at + 1, cells.begin() + count, cells.begin() + at);
    --count;
    return true;
  }
  if (count >= kSquareCount || !OnGrid(c)) return false;
  cells[static_cast<std::size_t>(count++)] = c;
  return true;
}

// Breadth-first search in which `order` doubles as the queue. Only the side through which a square
// was first reached becomes a hinge: a 2 x 2 block gets three joints, and its fourth shared side
// stays -1 in `joined`.
Hanging HangSquares(const LaidSquares& laid) {
  Hanging out;
  out.count = laid.count;
  out.parent.fill(-1);
  out.side.fill(-1);
  for (auto& sides : out.joined) sides.fill(-1);
  if (laid.count == 0) return out;
  std::array<bool, kSquareCount> reached{};
  out.order[0] = 0;
  reached[0] = true;
  out.reached = 1;
  for (int next = 0; next < out.reached; ++next) {
    const int from = out.order[static_cast<std::size_t>(next)];
    for (int side = 0; side < 4; ++side) {
      const int to = laid.IndexOf(Beyond(laid.cells[static_cast<std::size_t>(from)], side));
      if (to < 0 || reached[static_cast<std::size_t>(to)]) continue;
      const auto t = static_cast<std::size_t>(to);
      reached[t] = true;
      out.order[static_cast<std::size_t>(out.reached++)] = to;
      out.parent[t] = from;
      out.side[t] = (side + 2) % 4;  // the side facing back
      out.level[t] = out.level[static_cast<std::size_t>(from)] + 1;
      out.depth = std::max(out.depth, out.level[t]);
      out.joined[static_cast<std::size_t>(from)][static_cast<std::size_t>(side)] = to;
      out.joined[t][static_cast<std::size_t>(out.side[t])] = from;
    }
  }
  return out;
}

FacesInSpace FoldSquares(const LaidSquares& laid, const Hanging& hanging, int frame) {
  std::array<Motion, kSquareCount> motion{};  // the shaded square stays: no motion
  FacesInSpace out{};
  for (int i = 0; i < laid.count; ++i) out[static_cast<std::size_t>(i)] = FlatCorners(laid, i);
  // In the order reached: a square's parent has moved before it.
  for (int k = 1; k < hanging.reached; ++k) {
    const auto i = static_cast<std::size_t>(hanging.order[static_cast<std::size_t>(k)]);
    const int side = hanging.side[i];
    // Still flat here: hinges are taken from the unfolded layout, so corners move only after every
    // motion is known.
    const FaceCorners& flat = out[i];
    // Turning about the side it hangs by, the square rises: the axis is the
    // way from the side into the square crossed with the upward one.
    const Cell inwards = kSteps[static_cast<std::size_t>((side + 2) % 4)];
    // For a square hanging by its left side, inwards is (1, 0) and the axis comes out as (0, -1,
    // 0).
    const Point3 axis{-static_cast<double>(inwards.r), -static_cast<double>(inwards.c), 0};
    const Turn turn = HingeTurn(frame, hanging.level[i], hanging.depth);
    // The square's own turn applies first, in the flat layout, and its parent's whole motion then
    // carries it along.
    motion[i] = motion[static_cast<std::size_t>(hanging.parent[i])].After(
        TurnAbout(flat[static_cast<std::size_t>(side)], axis, turn));
  }
  for (int i = 0; i < laid.count; ++i) {
    for (Point3& p : out[static_cast<std::size_t>(i)]) p = motion[static_cast<std::size_t>(i)](p);
  }
  return out;
}

// Relies on HingeTurn giving a cosine of exactly 0 at the quarter turn; kFoldFrames if no earlier
// frame does.
int LandingFrame(int level, int depth) {
  for (int frame = 0; frame < kFoldFrames; ++frame) {
    if (HingeTurn(frame, level, depth).cos == 0) return frame;
  }
  return kFoldFrames;
}

Folding FoldUp(const LaidSquares& laid) {
  Folding out;
  out.hanging = HangSquares(laid);
  const Hanging& h = out.hanging;
  if (!h.AllSixJoined()) return out;
  const FacesInSpace closed = FoldSquares(laid, h, kFoldFrames);
  for (std::size_t i = 0; i < kSquareCount; ++i) {
    std::array<int, 4> corners{};
    for (std::size_t k = 0; k < 4; ++k) corners[k] = CornerAt(closed[i][k]);
    out.face[i] = FaceWithCorners(corners);
    for (std::size_t k = 0; k < 4; ++k)
      out.edge[i][k] = EdgeBetween(corners[k], corners[(k + 1) % 4]);
  }
  // The squares land level by level, in the order reached.
  std::array<int, kFaceCount> lying{};
  lying.fill(-1);
  // Levels never fall along this order, so the first clash found is on the lowest level that has
  // one.
  for (const int i : h.order) {
    int& there = lying[static_cast<std::size_t>(out.face[static_cast<std::size_t>(i)])];
    if (there >= 0) {
      out.kind = Folding::Kind::kSquaresMeet;
      out.first = there;
      out.second = i;
      out.last_frame = LandingFrame(h.level[static_cast<std::size_t>(i)], h.depth);
      return out;
    }
    there = i;
  }
  out.kind = Folding::Kind::kCube;
  out.last_frame = kFoldFrames;
  out.cuts = kCutSetCount - 1;
  // Edge n is bit n - 1, so a hinge on edge 5 clears 16. Square 0 hangs by no side and is skipped.
  for (std::size_t i = 1; i < kSquareCount; ++i) {
    out.cuts &= ~(1 << (out.edge[i][static_cast<std::size_t>(h.side[i])] - 1));
  }
  out.figure = FigureOf(out.cuts);
  return out;
}

Extent SquaresFoldExtent(const LaidSquares& laid, const Hanging& hanging, int last_frame) {
  Extent out{0, 0, 0, 0};
  bool first = true;
  for (int frame = 0; frame <= last_frame; ++frame) {
    const FacesInSpace faces = FoldSquares(laid, hanging, frame);
    for (int i = 0; i < laid.count; ++i) {
      for (const Point3& p : faces[static_cast<std::size_t>(i)]) {
        const ScreenPoint s = Project(p);
        // The first point replaces the zeros, which would otherwise stretch the box to the
        // screen's origin.
        if (first) out = {s.x, s.y, s.x, s.y};
        first = false;
        out = {std::min(out.left, s.x), std::min(out.top, s.y), std::max(out.right, s.x),
               std::max(out.bottom, s.y)};
      }
    }
  }
  return out;
}

}  // namespace cubenet

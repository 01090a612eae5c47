#include "unfold/unfold.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "problems/answers.h"
#include "unfold/motion.h"

namespace cubenet {

namespace {

// The edge between corners i and i + 1 of each face, and the two faces of
// each edge (index 0 unused), worked out from the cube's tables when the
// program is compiled.
constexpr std::array<std::array<int, 4>, kFaceCount> kSideEdges = [] {
  std::array<std::array<int, 4>, kFaceCount> out{};
  for (int f = 0; f < kFaceCount; ++f) {
    for (int i = 0; i < 4; ++i) {
      const Corner a = kFaces[f].corners[i], b = kFaces[f].corners[(i + 1) % 4];
      for (int n = 1; n <= 12; ++n) {
        const Edge& e = kEdges[n - 1];
        if ((e.from == a && e.to == b) || (e.from == b && e.to == a)) out[f][i] = n;
      }
    }
  }
  return out;
}();

constexpr std::array<Hinge, 13> kHinges = [] {
  std::array<Hinge, 13> out{};
  for (Hinge& h : out) h = {-1, -1};
  for (int f = 0; f < kFaceCount; ++f) {
    for (const int e : kFaces[f].edges) (out[e].a < 0 ? out[e].a : out[e].b) = f;
  }
  return out;
}();

int OtherFace(int edge, int face) {
  const Hinge h = kHinges[edge];
  return h.a == face ? h.b : h.a;
}

int IndexInFace(int face, Corner c) {
  for (int i = 0; i < 4; ++i) {
    if (kFaces[face].corners[i] == c) return i;
  }
  return -1;
}

}  // namespace

int CutSetOfPattern(std::string_view pattern) {
  int cuts = 0;
  for (int n = 1; n <= 12 && n <= static_cast<int>(pattern.size()); ++n) {
    if (pattern[n - 1] == '1') cuts |= 1 << (n - 1);
  }
  return cuts;
}

std::string PatternOf(int cuts) {
  std::string out(12, '0');
  for (int n = 1; n <= 12; ++n) {
    if (IsCut(cuts, n)) out[n - 1] = '1';
  }
  return out;
}

Hinge HingeOf(int edge) { return kHinges.at(static_cast<std::size_t>(edge)); }

int SideEdge(int face, int side) { return kSideEdges[face][side & 3]; }

bool Pieces::AnyLoop() const {
  for (int k = 0; k < count; ++k) {
    if (loop[k]) return true;
  }
  return false;
}

Pieces FindPieces(int cuts) {
  Pieces out;
  out.of.fill(-1);
  for (int start = 0; start < kFaceCount; ++start) {
    if (out.of[start] >= 0) continue;
    const int piece = out.count++;
    // A walk over the uncut edges; an uncut edge to a face already reached,
    // other than the one the walk came in by, closes a ring.
    std::array<int, kFaceCount> came_by{}, pending{};
    int pending_count = 0;
    pending[pending_count++] = start;
    out.of[start] = piece;
    while (pending_count > 0) {
      const int f = pending[--pending_count];
      for (const int e : kFaces[f].edges) {
        if (IsCut(cuts, e) || e == came_by[f]) continue;
        const int g = OtherFace(e, f);
        if (out.of[g] >= 0) {
          out.loop[piece] = true;
          continue;
        }
        out.of[g] = piece;
        came_by[g] = e;
        pending[pending_count++] = g;
      }
    }
  }
  return out;
}

int RingEdges(int cuts) {
  // An uncut edge is on a ring when its two faces still hang together
  // without it.
  int ring = 0;
  for (int n = 1; n <= 12; ++n) {
    if (IsCut(cuts, n)) continue;
    const Pieces without = FindPieces(cuts | 1 << (n - 1));
    if (without.of[kHinges[n].a] == without.of[kHinges[n].b]) ring |= 1 << (n - 1);
  }
  return ring;
}

bool IsSpanningTree(int cuts) {
  const Pieces p = FindPieces(cuts);
  return p.count == 1 && !p.AnyLoop();
}

int JoinPieces(int cuts) {
  std::array<int, kFaceCount> group = FindPieces(cuts).of;
  for (int n = 1; n <= 12; ++n) {
    const int ga = group[kHinges[n].a], gb = group[kHinges[n].b];
    if (!IsCut(cuts, n) || ga == gb) continue;
    cuts &= ~(1 << (n - 1));
    for (int& g : group) {
      if (g == gb) g = ga;
    }
  }
  return cuts;
}

Layout LayOut(int tree_cuts) {
  struct GridPoint {
    int x, y;
  };
  Layout out;
  out.parent.fill(-1);
  // Where each corner of each face lies in the plane, in cell units.
  std::array<std::array<GridPoint, 4>, kFaceCount> at{};
  // The bottom face: T top left, U top right, V bottom right, W bottom left.
  at[kBottomFace] = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  std::array<int, kFaceCount> queue{};
  std::array<bool, kFaceCount> placed{};
  int queued = 0;
  queue[queued++] = kBottomFace;
  placed[kBottomFace] = true;
  for (int next = 0; next < queued; ++next) {
    const int f = queue[next];
    for (int side = 0; side < 4; ++side) {
      const int e = kSideEdges[f][side];
      const int g = OtherFace(e, f);
      if (IsCut(tree_cuts, e) || placed[g]) continue;
      // g shares f's corners `side` and `side + 1`. Its other two corners
      // lie mirrored across the hinge: the corner next to one end lies as
      // far beyond it as f's corner next to that end lies before it.
      const Corner ends[2] = {kFaces[f].corners[side], kFaces[f].corners[(side + 1) % 4]};
      const int before[2] = {(side + 3) % 4, (side + 2) % 4};  // f's corner next to each end
      for (int j = 0; j < 4; ++j) {
        const Corner c = kFaces[g].corners[j];
        GridPoint& p = at[g][j];
        if (c == ends[0] || c == ends[1]) {
          p = at[f][IndexInFace(f, c)];
          continue;
        }
        const int k =
            kFaces[g].corners[(j + 1) % 4] == ends[0] || kFaces[g].corners[(j + 3) % 4] == ends[0]
                ? 0
                : 1;
        const GridPoint pe = at[f][IndexInFace(f, ends[k])], pb = at[f][before[k]];
        p = {2 * pe.x - pb.x, 2 * pe.y - pb.y};
      }
      placed[g] = true;
      out.parent[g] = f;
      out.hinge[g] = e;
      out.level[g] = out.level[f] + 1;
      out.depth = std::max(out.depth, out.level[g]);
      queue[queued++] = g;
    }
  }
  for (int f = 0; f < kFaceCount; ++f) {
    Cell c{at[f][0].x, at[f][0].y};
    for (const GridPoint& p : at[f]) c = {std::min(c.c, p.x), std::min(c.r, p.y)};
    out.cell[f] = c;
  }
  return out;
}

namespace {

// The cells as bits of a 6 x 6 grid, moved to start at (0, 0): the least of
// the eight turned and mirrored copies is the same for congruent sets.
std::uint64_t CanonicalCells(const std::array<Cell, 6>& cells) {
  std::uint64_t best = 0;
  for (int t = 0; t < 8; ++t) {
    std::array<Cell, 6> copy{};
    int min_c = 99, min_r = 99;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      int c = cells[i].c, r = cells[i].r;
      if ((t & 4) != 0) std::swap(c, r);
      if ((t & 1) != 0) c = -c;
      if ((t & 2) != 0) r = -r;
      copy[i] = {c, r};
      min_c = std::min(min_c, c);
      min_r = std::min(min_r, r);
    }
    std::uint64_t bits = 0;
    for (const Cell& c : copy) bits |= std::uint64_t{1} << (6 * (c.r - min_r) + (c.c - min_c));
    if (t == 0 || bits < best) best = bits;
  }
  return best;
}

}  // namespace

bool Congruent(const std::array<Cell, 6>& a, const std::array<Cell, 6>& b) {
  return CanonicalCells(a) == CanonicalCells(b);
}

Figure FigureOf(int tree_cuts) {
  for (int n = 1; n <= kProblemCount; ++n) {
    const std::string_view record = kAnswerRecords[n - 1];
    for (std::size_t at = 0; at + 12 <= record.size(); at += 13) {
      if (CutSetOfPattern(record.substr(at, 12)) == tree_cuts) return {n, true};
    }
  }
  const Layout layout = LayOut(tree_cuts);
  for (int n = 1; n <= kProblemCount; ++n) {
    if (Congruent(layout.cell, NetOf(n).cells)) return {n, false};
  }
  return {};
}

const std::array<Point3, 8> kCornerSpace = {{
    {0, 1, 1},  // P back face, top left
    {1, 1, 1},  // Q back face, top right
    {1, 0, 1},  // R front face, top right
    {0, 0, 1},  // S front face, top left
    {0, 1, 0},  // T back face, bottom left
    {1, 1, 0},  // U back face, bottom right
    {1, 0, 0},  // V front face, bottom right
    {0, 0, 0},  // W front face, bottom left
}};

Turn HingeTurn(int frame, int level, int depth) {
  if (depth < 1) depth = 1;
  // This level's share of the frames, as a fraction p from 0 to 1.
  const int q = std::clamp(frame * depth - (level - 1) * kFoldFrames, 0, kFoldFrames);
  const double p = static_cast<double>(q) / kFoldFrames;
  // Gently in and out; the tangent of the half angle runs from 0 to 1.
  const double t = p * p * (3 - 2 * p);
  return {(1 - t * t) / (1 + t * t), 2 * t / (1 + t * t)};
}

namespace {

Point3 SpaceOf(Corner c) { return kCornerSpace[static_cast<std::size_t>(c)]; }

Point3 CentreOf(int face) {
  Point3 sum{0, 0, 0};
  for (const Corner c : kFaces[face].corners) {
    sum = sum + SpaceOf(c);
  }
  return 0.25 * sum;
}

}  // namespace

FacesInSpace FoldFaces(const Layout& layout, int frame) {
  std::array<Motion, kFaceCount> motion{};  // the bottom face stays: no motion
  // Parents before children: level by level.
  for (int level = 1; level <= layout.depth; ++level) {
    for (int f = 0; f < kFaceCount; ++f) {
      if (layout.level[f] != level) continue;
      const int g = layout.parent[f];
      const Edge& e = kEdges[layout.hinge[f] - 1];
      const Point3 a = SpaceOf(e.from), b = SpaceOf(e.to);
      const Point3 mid = 0.5 * (a + b);
      // The face turns about its hinge until it points the way its parent
      // points from the hinge outwards: the axis is the cross product of
      // those two directions, each half a side long, so four times it has
      // unit length.
      const Point3 out_of_face = CentreOf(f) - mid, away_from_parent = mid - CentreOf(g);
      const Point3 axis = 4.0 * Cross(out_of_face, away_from_parent);
      const Turn turn = HingeTurn(frame, level, layout.depth);
      motion[f] = motion[g].After(TurnAbout(a, axis, turn));
    }
  }
  FacesInSpace out{};
  for (int f = 0; f < kFaceCount; ++f) {
    for (int i = 0; i < 4; ++i) {
      const Point3 p = SpaceOf(kFaces[f].corners[i]);
      out[f][i] = motion[f](p);
    }
  }
  return out;
}

int QuarterTurnsToFigure(int tree_cuts) {
  const Figure figure = FigureOf(tree_cuts);
  if (!figure.accepted) return 0;
  const NetFigure& net = NetOf(figure.number);
  const Layout layout = LayOut(tree_cuts);
  std::array<Cell, kFaceCount> cells = layout.cell;
  for (int turns = 0; turns < 4; ++turns) {
    // The bottom face on the shaded square, the others where they lie.
    bool same = true;
    for (const Cell& c : cells) {
      const Cell at{c.c + net.shaded.c, c.r + net.shaded.r};
      same = same && std::find(net.cells.begin(), net.cells.end(), at) != net.cells.end();
    }
    if (same) return turns;
    // A quarter turn counter-clockwise seen from above about the bottom
    // face's centre takes the square c columns right and r rows below it to
    // r columns right and c rows above.
    for (Cell& c : cells) c = {c.r, -c.c};
  }
  return 0;
}

Turn VerticalTurn(int frame, int frames, int quarter_turns) {
  if (quarter_turns == 0 || frames < 1) return {1, 0};
  const double p = static_cast<double>(std::clamp(frame, 0, frames)) / frames;
  const double t = p * p * (3 - 2 * p);
  const double c = (1 - t * t) / (1 + t * t), s = 2 * t / (1 + t * t);
  switch (quarter_turns) {
    case 1:
      return {c, s};
    case 2:
      return {c * c - s * s, 2 * c * s};
    default:
      return {c, -s};
  }
}

FacesInSpace TurnedAboutTheVertical(const FacesInSpace& faces, Turn turn) {
  FacesInSpace out = faces;
  for (FaceCorners& f : out) {
    for (Point3& q : f) {
      const double dx = q.x - 0.5, dy = q.y - 0.5;
      q = {0.5 + turn.cos * dx - turn.sin * dy, 0.5 + turn.sin * dx + turn.cos * dy, q.z};
    }
  }
  return out;
}

ScreenPoint Project(const Point3& p) {
  return {100 * p.x + 50 * p.y - 50, 150 - 100 * p.z - 50 * p.y};
}

bool SeenThroughAFace(const FacesInSpace& faces, const Point3& p) {
  // Towards the viewer: every point on this line projects to the same pixel.
  constexpr Point3 kSight{0.5, -1, 0.5};
  constexpr double kEps = 1e-9;
  for (const FaceCorners& f : faces) {
    const Point3 e1 = f[1] - f[0], e3 = f[3] - f[0];
    const Point3 normal = Cross(e1, e3);
    const double along = Dot(normal, kSight);
    if (along > -kEps && along < kEps) continue;  // seen edge on
    const double s = Dot(normal, f[0] - p) / along;
    if (s <= kEps) continue;  // behind the point, or through it
    const Point3 hit = (p + s * kSight) - f[0];
    const double u = Dot(hit, e1) / Dot(e1, e1), v = Dot(hit, e3) / Dot(e3, e3);
    if (u > kEps && u < 1 - kEps && v > kEps && v < 1 - kEps) return true;
  }
  return false;
}

Extent FoldExtent(const Layout& layout) {
  Extent out{0, 0, 0, 0};
  bool first = true;
  for (int frame = 0; frame <= kFoldFrames; ++frame) {
    for (const FaceCorners& f : FoldFaces(layout, frame)) {
      for (const Point3& p : f) {
        const ScreenPoint s = Project(p);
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

#include "unfold/unfold.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "problems/answers.h"

namespace cubenet {

namespace {

const Face& FaceAt(int face) { return kFaces.at(static_cast<std::size_t>(face)); }

Corner CornerOfFace(int face, int i) {
  return FaceAt(face).corners.at(static_cast<std::size_t>(i & 3));
}

int IndexInFace(int face, Corner c) {
  for (int i = 0; i < 4; ++i) {
    if (CornerOfFace(face, i) == c) return i;
  }
  return -1;
}

int OtherFace(int edge, int face) {
  const Hinge h = HingeOf(edge);
  return h.a == face ? h.b : h.a;
}

}  // namespace

int CutSetOfPattern(std::string_view pattern) {
  int cuts = 0;
  for (int n = 1; n <= 12 && n <= static_cast<int>(pattern.size()); ++n) {
    if (pattern[static_cast<std::size_t>(n - 1)] == '1') cuts |= 1 << (n - 1);
  }
  return cuts;
}

std::string PatternOf(int cuts) {
  std::string out(12, '0');
  for (int n = 1; n <= 12; ++n) {
    if (IsCut(cuts, n)) out[static_cast<std::size_t>(n - 1)] = '1';
  }
  return out;
}

Hinge HingeOf(int edge) {
  Hinge h{-1, -1};
  for (int f = 0; f < kFaceCount; ++f) {
    for (const int e : FaceAt(f).edges) {
      if (e != edge) continue;
      (h.a < 0 ? h.a : h.b) = f;
    }
  }
  return h;
}

int SideEdge(int face, int side) {
  const Corner a = CornerOfFace(face, side), b = CornerOfFace(face, side + 1);
  for (int n = 1; n <= 12; ++n) {
    const Edge& e = EdgeOf(n);
    if ((e.from == a && e.to == b) || (e.from == b && e.to == a)) return n;
  }
  return 0;
}

bool Pieces::AnyLoop() const {
  return std::any_of(loop.begin(), loop.begin() + count, [](bool l) { return l; });
}

Pieces FindPieces(int cuts) {
  Pieces out;
  out.of.fill(-1);
  for (int start = 0; start < kFaceCount; ++start) {
    if (out.of.at(static_cast<std::size_t>(start)) >= 0) continue;
    const int piece = out.count++;
    // A walk over the uncut edges; an uncut edge to a face already reached,
    // other than the one the walk came in by, closes a ring.
    std::array<int, kFaceCount> came_by{};
    std::vector<int> pending = {start};
    out.of.at(static_cast<std::size_t>(start)) = piece;
    while (!pending.empty()) {
      const int f = pending.back();
      pending.pop_back();
      for (const int e : FaceAt(f).edges) {
        if (IsCut(cuts, e) || e == came_by.at(static_cast<std::size_t>(f))) continue;
        const int g = OtherFace(e, f);
        int& of_g = out.of.at(static_cast<std::size_t>(g));
        if (of_g >= 0) {
          out.loop.at(static_cast<std::size_t>(piece)) = true;
          continue;
        }
        of_g = piece;
        came_by.at(static_cast<std::size_t>(g)) = e;
        pending.push_back(g);
      }
    }
  }
  return out;
}

bool IsSpanningTree(int cuts) {
  const Pieces p = FindPieces(cuts);
  return p.count == 1 && !p.AnyLoop();
}

int JoinPieces(int cuts) {
  std::array<int, kFaceCount> group = FindPieces(cuts).of;
  for (int n = 1; n <= 12; ++n) {
    if (!IsCut(cuts, n)) continue;
    const Hinge h = HingeOf(n);
    const int ga = group.at(static_cast<std::size_t>(h.a));
    const int gb = group.at(static_cast<std::size_t>(h.b));
    if (ga == gb) continue;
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
  std::array<bool, kFaceCount> placed{};
  // The bottom face: T top left, U top right, V bottom right, W bottom left.
  at[kBottomFace] = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  placed[kBottomFace] = true;
  std::vector<int> queue = {kBottomFace};
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const int f = queue[next];
    for (int side = 0; side < 4; ++side) {
      const int e = SideEdge(f, side);
      const int g = OtherFace(e, f);
      if (IsCut(tree_cuts, e) || placed.at(static_cast<std::size_t>(g))) continue;
      const Corner a = CornerOfFace(f, side), b = CornerOfFace(f, side + 1);
      const auto at_f = [&](Corner c) {
        return at.at(static_cast<std::size_t>(f))[static_cast<std::size_t>(IndexInFace(f, c))];
      };
      // g shares a and b with f. Its other two corners lie mirrored across
      // the hinge: the corner next to a lies as far beyond a as f's corner
      // next to a (not b) lies before it.
      for (int j = 0; j < 4; ++j) {
        const Corner c = CornerOfFace(g, j);
        GridPoint& p = at.at(static_cast<std::size_t>(g))[static_cast<std::size_t>(j)];
        if (c == a || c == b) {
          p = at_f(c);
          continue;
        }
        const Corner prev = CornerOfFace(g, j + 3), succ = CornerOfFace(g, j + 1);
        const Corner end = (prev == a || succ == a) ? a : b;
        const Corner other = end == a ? b : a;
        const int i = IndexInFace(f, end);
        const Corner before =
            CornerOfFace(f, i + 1) == other ? CornerOfFace(f, i + 3) : CornerOfFace(f, i + 1);
        const GridPoint pe = at_f(end), pb = at_f(before);
        p = {2 * pe.x - pb.x, 2 * pe.y - pb.y};
      }
      const std::size_t gi = static_cast<std::size_t>(g);
      placed[gi] = true;
      out.parent[gi] = f;
      out.hinge[gi] = e;
      out.level[gi] = out.level.at(static_cast<std::size_t>(f)) + 1;
      out.depth = std::max(out.depth, out.level[gi]);
      queue.push_back(g);
    }
  }
  for (int f = 0; f < kFaceCount; ++f) {
    const auto& corners = at.at(static_cast<std::size_t>(f));
    Cell c{corners[0].x, corners[0].y};
    for (const GridPoint& p : corners) c = {std::min(c.c, p.x), std::min(c.r, p.y)};
    out.cell.at(static_cast<std::size_t>(f)) = c;
  }
  return out;
}

namespace {

using CellList = std::array<std::pair<int, int>, 6>;

// The least of the eight turned and mirrored copies of the cells, each
// moved to start at (0, 0) and sorted: the same for congruent sets.
CellList CanonicalCells(const std::array<Cell, 6>& cells) {
  CellList best{};
  for (int t = 0; t < 8; ++t) {
    CellList copy{};
    for (std::size_t i = 0; i < cells.size(); ++i) {
      int c = cells[i].c, r = cells[i].r;
      if ((t & 4) != 0) std::swap(c, r);
      if ((t & 1) != 0) c = -c;
      if ((t & 2) != 0) r = -r;
      copy[i] = {c, r};
    }
    int min_c = copy[0].first, min_r = copy[0].second;
    for (const auto& [c, r] : copy) {
      min_c = std::min(min_c, c);
      min_r = std::min(min_r, r);
    }
    for (auto& [c, r] : copy) {
      c -= min_c;
      r -= min_r;
    }
    std::sort(copy.begin(), copy.end());
    if (t == 0 || copy < best) best = copy;
  }
  return best;
}

}  // namespace

bool Congruent(const std::array<Cell, 6>& a, const std::array<Cell, 6>& b) {
  return CanonicalCells(a) == CanonicalCells(b);
}

Figure FigureOf(int tree_cuts) {
  const std::string pattern = PatternOf(tree_cuts);
  for (int n = 1; n <= kProblemCount; ++n) {
    std::string_view rest = kAnswerRecords.at(static_cast<std::size_t>(n - 1));
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      if (rest.substr(0, comma) == pattern) return {n, true};
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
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

Point3 operator+(Point3 a, Point3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 operator-(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 operator*(double k, Point3 a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 Cross(Point3 a, Point3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A turn and a move: p goes to m p + t.
struct Motion {
  std::array<std::array<double, 3>, 3> m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Point3 t{0, 0, 0};

  Point3 Turned(Point3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
  }
  Point3 operator()(Point3 p) const { return Turned(p) + t; }
  // This motion after `inner`.
  Motion After(const Motion& inner) const {
    Motion out;
    for (std::size_t r = 0; r < 3; ++r) {
      for (std::size_t c = 0; c < 3; ++c) {
        out.m[r][c] = m[r][0] * inner.m[0][c] + m[r][1] * inner.m[1][c] + m[r][2] * inner.m[2][c];
      }
    }
    out.t = (*this)(inner.t);
    return out;
  }
};

// The turn by `turn` about the line through `at` along the unit vector k.
Motion TurnAbout(Point3 at, Point3 k, Turn turn) {
  // Rodrigues: v cos + (k x v) sin + k (k . v)(1 - cos), as a matrix.
  const double c = turn.cos, s = turn.sin, u = 1 - c;
  Motion r;
  r.m = {{{c + k.x * k.x * u, k.x * k.y * u - k.z * s, k.x * k.z * u + k.y * s},
          {k.y * k.x * u + k.z * s, c + k.y * k.y * u, k.y * k.z * u - k.x * s},
          {k.z * k.x * u - k.y * s, k.z * k.y * u + k.x * s, c + k.z * k.z * u}}};
  r.t = at - r.Turned(at);
  return r;
}

Point3 CentreOf(int face) {
  Point3 sum{0, 0, 0};
  for (const Corner c : FaceAt(face).corners) {
    sum = sum + kCornerSpace.at(static_cast<std::size_t>(c));
  }
  return 0.25 * sum;
}

}  // namespace

FacesInSpace FoldFaces(const Layout& layout, int frame) {
  std::array<Motion, kFaceCount> motion{};  // the bottom face stays: no motion
  // Parents before children: level by level.
  for (int level = 1; level <= layout.depth; ++level) {
    for (int f = 0; f < kFaceCount; ++f) {
      const std::size_t fi = static_cast<std::size_t>(f);
      if (layout.level[fi] != level) continue;
      const int g = layout.parent[fi];
      const Edge& e = EdgeOf(layout.hinge[fi]);
      const Point3 a = kCornerSpace.at(static_cast<std::size_t>(e.from));
      const Point3 b = kCornerSpace.at(static_cast<std::size_t>(e.to));
      const Point3 mid = 0.5 * (a + b);
      // The face turns about its hinge until it points the way its parent
      // points from the hinge outwards: the axis is the cross product of
      // those two directions, each half a side long, so four times it has
      // unit length.
      const Point3 out_of_face = CentreOf(f) - mid, away_from_parent = mid - CentreOf(g);
      const Point3 axis = 4.0 * Cross(out_of_face, away_from_parent);
      const Turn turn = HingeTurn(frame, level, layout.depth);
      motion[fi] = motion.at(static_cast<std::size_t>(g)).After(TurnAbout(a, axis, turn));
    }
  }
  FacesInSpace out{};
  for (int f = 0; f < kFaceCount; ++f) {
    for (int i = 0; i < 4; ++i) {
      const Point3 p = kCornerSpace.at(static_cast<std::size_t>(CornerOfFace(f, i)));
      out[static_cast<std::size_t>(f)][static_cast<std::size_t>(i)] =
          motion[static_cast<std::size_t>(f)](p);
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

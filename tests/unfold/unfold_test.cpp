#include "unfold/unfold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "problems/answers.h"
#include "screen/scripted_screen.h"

namespace cubenet {
namespace {

// An unfolding of its own, checked against the code's over every cut set:
// a die rolled over the grid across the uncut edges, which face lies on the
// ground and which faces stand towards the four directions.

int FaceNamed(std::string_view name) {
  for (std::size_t i = 0; i < kFaces.size(); ++i) {
    if (kFaces[i].name == name) return static_cast<int>(i);
  }
  ADD_FAILURE() << "no face " << name;
  return -1;
}

// The edge that two faces share, from the faces' lists of edges; 0 for none.
int SharedEdge(int f, int g) {
  for (const int e : kFaces[static_cast<std::size_t>(f)].edges) {
    const auto& other = kFaces[static_cast<std::size_t>(g)].edges;
    if (f != g && std::find(other.begin(), other.end(), e) != other.end()) return e;
  }
  return 0;
}

bool Cut(const std::string& pattern, int edge) {
  return pattern[static_cast<std::size_t>(edge - 1)] == '1';
}

struct Die {
  int down, up, north, south, east, west;
};

enum Direction { kNorth, kSouth, kEast, kWest };
constexpr std::array<std::pair<int, int>, 4> kSteps = {{{0, -1}, {0, 1}, {1, 0}, {-1, 0}}};

int Towards(const Die& d, int dir) {
  const std::array<int, 4> sides = {d.north, d.south, d.east, d.west};
  return sides[static_cast<std::size_t>(dir)];
}

// Tips the die over its lower edge on that side.
Die Roll(const Die& d, int dir) {
  switch (dir) {
    case kNorth:
      return {d.north, d.south, d.up, d.down, d.east, d.west};
    case kSouth:
      return {d.south, d.north, d.down, d.up, d.east, d.west};
    case kEast:
      return {d.east, d.west, d.north, d.south, d.up, d.down};
    default:
      return {d.west, d.east, d.north, d.south, d.down, d.up};
  }
}

// The start: the bottom face down, edge 12 towards the north (the top side
// of its cell), 10 east, 11 south and 9 west.
Die StartingDie() {
  const int bottom = FaceNamed("bottom");
  Die d{bottom, FaceNamed("top"), -1, -1, -1, -1};
  for (int f = 0; f < 6; ++f) {
    switch (SharedEdge(bottom, f)) {
      case 12:
        d.north = f;
        break;
      case 11:
        d.south = f;
        break;
      case 10:
        d.east = f;
        break;
      case 9:
        d.west = f;
        break;
    }
  }
  return d;
}

// Rolls from the bottom face over every uncut edge to a face not yet on the
// ground; gives each reached face's cell.
std::map<int, Cell> RollOut(const std::string& pattern) {
  std::map<int, Cell> cells;
  std::vector<std::pair<Die, Cell>> todo = {{StartingDie(), Cell{0, 0}}};
  cells[todo[0].first.down] = {0, 0};
  while (!todo.empty()) {
    const auto [die, at] = todo.back();
    todo.pop_back();
    for (int dir = 0; dir < 4; ++dir) {
      const int side = Towards(die, dir);
      if (Cut(pattern, SharedEdge(die.down, side)) || cells.count(side) != 0) continue;
      const Cell next{at.c + kSteps[static_cast<std::size_t>(dir)].first,
                      at.r + kSteps[static_cast<std::size_t>(dir)].second};
      cells[side] = next;
      todo.push_back({Roll(die, dir), next});
    }
  }
  return cells;
}

// Pieces by joining faces along uncut edges; a piece holds a loop when it
// has as many uncut edges as faces or more.
struct Census {
  int pieces = 0;
  bool loop = false;
};
Census CountPieces(const std::string& pattern) {
  std::array<int, 6> root{};
  std::iota(root.begin(), root.end(), 0);
  const auto find = [&](int f) {
    while (root[static_cast<std::size_t>(f)] != f) f = root[static_cast<std::size_t>(f)];
    return f;
  };
  for (int f = 0; f < 6; ++f) {
    for (int g = f + 1; g < 6; ++g) {
      const int e = SharedEdge(f, g);
      if (e != 0 && !Cut(pattern, e)) root[static_cast<std::size_t>(find(f))] = find(g);
    }
  }
  std::map<int, std::pair<int, int>> faces_and_edges;
  for (int f = 0; f < 6; ++f) ++faces_and_edges[find(f)].first;
  for (int e = 1; e <= 12; ++e) {
    if (Cut(pattern, e)) continue;
    for (int f = 0; f < 6; ++f) {
      if (std::count(kFaces[static_cast<std::size_t>(f)].edges.begin(),
                     kFaces[static_cast<std::size_t>(f)].edges.end(), e) != 0) {
        ++faces_and_edges[find(f)].second;  // counted once per face: twice per edge
      }
    }
  }
  Census c;
  for (const auto& [root_face, fe] : faces_and_edges) {
    ++c.pieces;
    c.loop = c.loop || fe.second / 2 >= fe.first;
  }
  return c;
}

using CellSet = std::set<std::pair<int, int>>;

CellSet SetOf(const std::vector<Cell>& cells) {
  CellSet out;
  for (const Cell& c : cells) out.insert({c.c, c.r});
  return out;
}

// The eight turns and mirror images of the grid, as matrices.
constexpr std::array<std::array<int, 4>, 8> kMaps = {{{1, 0, 0, 1},
                                                      {0, -1, 1, 0},
                                                      {-1, 0, 0, -1},
                                                      {0, 1, -1, 0},
                                                      {-1, 0, 0, 1},
                                                      {1, 0, 0, -1},
                                                      {0, 1, 1, 0},
                                                      {0, -1, -1, 0}}};

// True when figure n, mapped and shifted, covers exactly `cells`.
bool Covers(int n, const std::array<int, 4>& m, const CellSet& cells) {
  CellSet moved;
  for (const Cell& c : NetOf(n).cells)
    moved.insert({m[0] * c.c + m[1] * c.r, m[2] * c.c + m[3] * c.r});
  const int dc = cells.begin()->first - moved.begin()->first;
  const int dr = cells.begin()->second - moved.begin()->second;
  CellSet shifted;
  for (const auto& [c, r] : moved) shifted.insert({c + dc, r + dr});
  return shifted == cells;
}

// The figure of the same shape as `cells`; 0 for none.
int SameShape(const CellSet& cells) {
  for (int n = 1; n <= 11; ++n) {
    for (const auto& m : kMaps) {
      if (Covers(n, m, cells)) return n;
    }
  }
  return 0;
}

// How many of the eight maps put figure n onto itself.
int Symmetries(int n) {
  std::vector<Cell> own(NetOf(n).cells.begin(), NetOf(n).cells.end());
  const CellSet cells = SetOf(own);
  return static_cast<int>(std::count_if(kMaps.begin(), kMaps.end(),
                                        [&](const auto& m) { return Covers(n, m, cells); }));
}

TEST(Unfold, AgreesWithARolledDieOverEveryCutSet) {
  ScriptedScreen s;
  Program p(s);
  LoadAnswerTable(p);
  int trees = 0, accepted = 0;
  std::map<int, int> by_figure;
  for (int cuts = 0; cuts < kCutSetCount; ++cuts) {
    const std::string pattern = PatternOf(cuts);
    ASSERT_EQ(CutSetOfPattern(pattern), cuts);
    const Census census = CountPieces(pattern);
    const Pieces pieces = FindPieces(cuts);
    ASSERT_EQ(pieces.count, census.pieces) << pattern;
    ASSERT_EQ(pieces.AnyLoop(), census.loop) << pattern;
    const bool tree = census.pieces == 1 && !census.loop;
    ASSERT_EQ(IsSpanningTree(cuts), tree) << pattern;
    if (!tree) continue;
    ++trees;
    const std::map<int, Cell> rolled = RollOut(pattern);
    ASSERT_EQ(rolled.size(), 6u) << pattern;
    const Layout layout = LayOut(cuts);
    std::vector<Cell> cells;
    for (const auto& [face, cell] : rolled) {
      EXPECT_EQ(layout.cell[static_cast<std::size_t>(face)], cell) << pattern << " face " << face;
      cells.push_back(cell);
    }
    const CellSet set = SetOf(cells);
    ASSERT_EQ(set.size(), 6u) << "squares overlap: " << pattern;
    // The figure: an accepted answer by the table, else the same shape.
    Figure expected{SameShape(set), false};
    for (int n = 1; n <= 11; ++n) {
      for (int j = 1; j <= 4; ++j) {
        if (p.RI(n, j) == pattern) expected = {n, true};
      }
    }
    ASSERT_NE(expected.number, 0) << pattern;
    const Figure found = FigureOf(cuts);
    EXPECT_EQ(found.number, expected.number) << pattern;
    EXPECT_EQ(found.accepted, expected.accepted) << pattern;
    accepted += found.accepted;
    ++by_figure[SameShape(set)];
  }
  EXPECT_EQ(trees, 384);
  EXPECT_EQ(accepted, 44);
  // A figure that a turn or a mirror image maps onto itself is given by
  // half as many cuttings as the others.
  for (int n = 1; n <= 11; ++n) {
    EXPECT_EQ(by_figure[n], 48 / Symmetries(n)) << "No." << n;
  }
}

TEST(Unfold, JoinsThePiecesOfAnyCutSetWithoutALoopIntoATree) {
  int split = 0;
  for (int cuts = 0; cuts < kCutSetCount; ++cuts) {
    const Pieces pieces = FindPieces(cuts);
    if (pieces.AnyLoop()) continue;
    const int joined = JoinPieces(cuts);
    ASSERT_TRUE(IsSpanningTree(joined)) << PatternOf(cuts);
    // Only cut edges are joined, one for each piece beyond the first.
    ASSERT_EQ(joined & ~cuts, 0) << PatternOf(cuts);
    ASSERT_EQ(__builtin_popcount(static_cast<unsigned>(cuts & ~joined)), pieces.count - 1);
    split += pieces.count > 1;
  }
  // Forests of the six faces: 2^12 sets less those with a loop.
  EXPECT_GT(split, 0);
  EXPECT_EQ(JoinPieces(kCutSetCount - 1), CutSetOfPattern("000101110111"));  // 1, 2, 3, 5, 9 joined
}

TEST(Unfold, NumbersThePiecesByTheirFirstFaceAndTellsWhichHoldALoop) {
  // The bottom and top cut off all round: the four sides make a ring.
  const Pieces p = FindPieces(CutSetOfPattern("000011111111"));
  EXPECT_EQ(p.count, 3);
  EXPECT_EQ(p.of, (std::array<int, 6>{0, 1, 2, 2, 2, 2}));
  EXPECT_EQ(p.loop, (std::array<bool, 6>{false, false, true, false, false, false}));
  EXPECT_TRUE(p.AnyLoop());
  const Pieces none = FindPieces(0);
  EXPECT_EQ(none.count, 1);
  EXPECT_TRUE(none.AnyLoop());
  const Pieces all = FindPieces(kCutSetCount - 1);
  EXPECT_EQ(all.count, 6);
  EXPECT_FALSE(all.AnyLoop());
}

// The rings of faces, counted the test's own way: the uncut edges less the
// faces plus the pieces (each joined by a union of the faces that every
// uncut edge shares) is the number of independent rings. An uncut edge is
// on a ring exactly when cutting it leaves one ring fewer.
int RingsOf(int cuts) {
  std::array<int, 6> group{};
  std::iota(group.begin(), group.end(), 0);
  const auto root = [&](int f) {
    while (group[static_cast<std::size_t>(f)] != f) f = group[static_cast<std::size_t>(f)];
    return f;
  };
  int uncut = 0;
  for (int f = 0; f < 6; ++f) {
    for (int g = f + 1; g < 6; ++g) {
      const int e = SharedEdge(f, g);
      if (e == 0 || ((cuts >> (e - 1)) & 1) != 0) continue;
      ++uncut;
      group[static_cast<std::size_t>(root(f))] = root(g);
    }
  }
  int pieces = 0;
  for (int f = 0; f < 6; ++f) pieces += root(f) == f;
  return uncut - 6 + pieces;
}

TEST(Unfold, FindsTheUncutEdgesOnARingOfFacesForEveryCutSet) {
  for (int cuts = 0; cuts < kCutSetCount; ++cuts) {
    int want = 0;
    for (int e = 1; e <= 12; ++e) {
      const int bit = 1 << (e - 1);
      if ((cuts & bit) == 0 && RingsOf(cuts | bit) < RingsOf(cuts)) want |= bit;
    }
    ASSERT_EQ(RingEdges(cuts), want) << PatternOf(cuts);
    ASSERT_EQ(want != 0, FindPieces(cuts).AnyLoop()) << PatternOf(cuts);
  }
  // The four sides in a ring, the bottom hanging from the back by edge 12.
  EXPECT_EQ(PatternOf(RingEdges(CutSetOfPattern("000011111110"))), "111100000000");
}

TEST(Unfold, FindsEachEdgesTwoFacesAndEachFacesSides) {
  for (int e = 1; e <= 12; ++e) {
    const Hinge h = HingeOf(e);
    EXPECT_LT(h.a, h.b);
    EXPECT_EQ(SharedEdge(h.a, h.b), e);
  }
  for (int f = 0; f < 6; ++f) {
    std::set<int> sides;
    for (int i = 0; i < 4; ++i) sides.insert(SideEdge(f, i));
    const auto& edges = kFaces[static_cast<std::size_t>(f)].edges;
    EXPECT_EQ(sides, std::set<int>(edges.begin(), edges.end()))
        << kFaces[static_cast<std::size_t>(f)].name;
  }
  EXPECT_EQ(kFaces[kBottomFace].name, "bottom");
}

TEST(Unfold, CallsShapesCongruentUnderTurnsAndMirrorImagesOnly) {
  for (int n = 1; n <= 11; ++n) {
    for (int m = 1; m <= 11; ++m) EXPECT_EQ(Congruent(NetOf(n).cells, NetOf(m).cells), n == m);
    std::array<Cell, 6> mirrored = NetOf(n).cells;
    for (Cell& c : mirrored) c = {7 - c.r, c.c + 3};  // a turn and a shift
    EXPECT_TRUE(Congruent(mirrored, NetOf(n).cells));
    for (Cell& c : mirrored) c.c = -c.c;
    EXPECT_TRUE(Congruent(mirrored, NetOf(n).cells));
  }
}

// The fold, checked by its geometry: rigid squares that stay joined at
// their hinges and above the ground, from the closed cube to the layout.

double Distance(const Point3& a, const Point3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

int CornerIndex(Corner c) { return static_cast<int>(c); }

std::vector<int> SomeTrees() {
  std::vector<int> out;
  for (int cuts = 0; cuts < kCutSetCount; ++cuts) {
    if (IsSpanningTree(cuts)) out.push_back(cuts);
  }
  return out;
}

TEST(Fold, TurnsRigidSquaresAboutTheirHingesFromTheCubeToTheLayout) {
  for (const int cuts : SomeTrees()) {
    const Layout layout = LayOut(cuts);
    for (int frame = 0; frame <= kFoldFrames; ++frame) {
      const FacesInSpace faces = FoldFaces(layout, frame);
      for (int f = 0; f < 6; ++f) {
        const FaceCorners& q = faces[static_cast<std::size_t>(f)];
        for (int i = 0; i < 4; ++i) {
          ASSERT_NEAR(
              Distance(q[static_cast<std::size_t>(i)], q[static_cast<std::size_t>((i + 1) % 4)]), 1,
              1e-9);
          ASSERT_GE(q[static_cast<std::size_t>(i)].z, -1e-9)
              << "below the ground: " << PatternOf(cuts);
        }
        ASSERT_NEAR(Distance(q[0], q[2]), std::sqrt(2.0), 1e-9);
        // Joined to the parent at both ends of the hinge.
        if (f == kBottomFace) continue;
        const int parent = layout.parent[static_cast<std::size_t>(f)];
        const Edge& e = EdgeOf(layout.hinge[static_cast<std::size_t>(f)]);
        for (const Corner c : {e.from, e.to}) {
          const auto at = [&](int face) {
            const auto& cs = kFaces[static_cast<std::size_t>(face)].corners;
            const auto i =
                static_cast<std::size_t>(std::find(cs.begin(), cs.end(), c) - cs.begin());
            return faces[static_cast<std::size_t>(face)][i];
          };
          ASSERT_NEAR(Distance(at(f), at(parent)), 0, 1e-9);
        }
      }
    }
    // The first frame is the closed cube, the last the layout on the
    // ground: column c, row r at x = c, y = 1 - r.
    const FacesInSpace first = FoldFaces(layout, 0), last = FoldFaces(layout, kFoldFrames);
    for (int f = 0; f < 6; ++f) {
      const auto& corners = kFaces[static_cast<std::size_t>(f)].corners;
      const Cell cell = layout.cell[static_cast<std::size_t>(f)];
      double min_x = 9, max_y = -9;
      for (int i = 0; i < 4; ++i) {
        const Point3 p0 = kCornerSpace[static_cast<std::size_t>(
            CornerIndex(corners[static_cast<std::size_t>(i)]))];
        const Point3 a = first[static_cast<std::size_t>(f)][static_cast<std::size_t>(i)];
        EXPECT_EQ(a.x, p0.x);
        EXPECT_EQ(a.y, p0.y);
        EXPECT_EQ(a.z, p0.z);
        const Point3 b = last[static_cast<std::size_t>(f)][static_cast<std::size_t>(i)];
        EXPECT_NEAR(b.z, 0, 1e-12);
        min_x = std::min(min_x, b.x);
        max_y = std::max(max_y, b.y);
      }
      EXPECT_NEAR(min_x, cell.c, 1e-12) << PatternOf(cuts);
      EXPECT_NEAR(max_y, 1 - cell.r, 1e-12) << PatternOf(cuts);
    }
  }
}

TEST(Fold, TurnsEachLevelInTurnFromRestToAQuarterTurn) {
  for (int depth = 1; depth <= 5; ++depth) {
    for (int level = 1; level <= depth; ++level) {
      double last = -1;
      for (int frame = 0; frame <= kFoldFrames; ++frame) {
        const Turn t = HingeTurn(frame, level, depth);
        EXPECT_NEAR(t.cos * t.cos + t.sin * t.sin, 1, 1e-12);
        const double angle = std::atan2(t.sin, t.cos);
        EXPECT_GE(angle, last);
        // Level k turns in its own share of the frames, and only then.
        const double share_start = static_cast<double>(level - 1) / depth * kFoldFrames;
        const double share_end = static_cast<double>(level) / depth * kFoldFrames;
        if (frame <= share_start) {
          EXPECT_EQ(angle, 0) << depth << " " << level << " " << frame;
        }
        if (frame >= share_end) {
          EXPECT_EQ(t.cos, 0) << depth << " " << level << " " << frame;
        }
        if (frame > share_start && frame < share_end) {
          EXPECT_GT(angle, last);
        }
        last = angle;
      }
      EXPECT_EQ(HingeTurn(kFoldFrames, level, depth).sin, 1);
    }
  }
  EXPECT_GE(1000 / kFoldFrameMilliseconds, 30);  // frames a second
}

// A turn about the vertical axis, from rest to its whole angle, gently:
// exact at both ends, a rigid turn in between.
TEST(Fold, TurnsAboutTheVerticalByWholeQuarterTurnsExactAtTheEnds) {
  constexpr double kPi = 3.14159265358979323846;
  for (const int turns : {1, 2, 3}) {
    const double whole = (turns == 3 ? -1 : turns) * kPi / 2;
    double last = 0;
    for (int frame = 0; frame <= 40; ++frame) {
      const Turn t = VerticalTurn(frame, 40, turns);
      EXPECT_NEAR(t.cos * t.cos + t.sin * t.sin, 1, 1e-12);
      const double angle = std::atan2(t.sin, t.cos);
      // Towards the whole angle, never back (a half turn ends at pi).
      const double gone = frame == 40 && turns == 2 ? kPi : angle;
      EXPECT_GE(std::abs(gone), std::abs(last) - 1e-12) << turns << " " << frame;
      last = gone;
    }
    const Turn start = VerticalTurn(0, 40, turns), end = VerticalTurn(40, 40, turns);
    EXPECT_EQ(start.cos, 1);
    EXPECT_EQ(start.sin, 0);
    EXPECT_EQ(end.cos, std::round(std::cos(whole)));
    EXPECT_EQ(end.sin, std::round(std::sin(whole)));
  }
  // A quarter turn, counter-clockwise seen from above (from x towards y),
  // takes the corner P (back, top left, at x 0, y 1) to where S stood
  // (front, top left, at x 0, y 0).
  const FacesInSpace turned = TurnedAboutTheVertical(
      FoldFaces(LayOut(CutSetOfPattern("111100111000")), 0), VerticalTurn(1, 1, 1));
  const Point3 p = turned[0][0];  // the top face's first corner, P
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.z, 1);
}

// Every accepted answer, turned about the vertical axis by its quarter
// turns and unfolded, lies on the ground as its figure is drawn: each
// face's square, read off its corners, is the figure's square, the bottom
// face on the shaded one. Any other spanning tree does not turn.
TEST(Fold, TurnsEveryAcceptedAnswerOntoItsFigureAsDrawn) {
  int accepted = 0;
  for (int cuts = 0; cuts < kCutSetCount; ++cuts) {
    if (!IsSpanningTree(cuts)) continue;
    const Figure figure = FigureOf(cuts);
    const int turns = QuarterTurnsToFigure(cuts);
    if (!figure.accepted) {
      ASSERT_EQ(turns, 0) << PatternOf(cuts);
      continue;
    }
    ++accepted;
    const FacesInSpace flat =
        TurnedAboutTheVertical(FoldFaces(LayOut(cuts), kFoldFrames), VerticalTurn(1, 1, turns));
    const NetFigure& net = NetOf(figure.number);
    std::set<std::pair<int, int>> want, got;
    for (const Cell& c : net.cells) want.insert({c.c - net.shaded.c, c.r - net.shaded.r});
    for (const FaceCorners& f : flat) {
      double min_x = 9, max_y = -9;
      for (const Point3& q : f) {
        ASSERT_NEAR(q.z, 0, 1e-9);
        min_x = std::min(min_x, q.x);
        max_y = std::max(max_y, q.y);
      }
      // Column c from x = c, row r from y = 1 - r.
      got.insert({static_cast<int>(std::lround(min_x)), static_cast<int>(std::lround(1 - max_y))});
    }
    EXPECT_EQ(got, want) << PatternOf(cuts) << " No." << figure.number;
  }
  EXPECT_EQ(accepted, 44);
}

TEST(Fold, ProjectsTheCornersWhereTheCubeFigureDrawsThem) {
  for (int c = 0; c < 8; ++c) {
    const ScreenPoint s = Project(kCornerSpace[static_cast<std::size_t>(c)]);
    EXPECT_EQ(s.x, kCorners[static_cast<std::size_t>(c)].dx);
    EXPECT_EQ(s.y, kCorners[static_cast<std::size_t>(c)].dy);
  }
}

TEST(Fold, SeesTheHiddenEdgesOfTheClosedCubeThroughItsFacesAndNothingWhenFlat) {
  const Layout layout = LayOut(CutSetOfPattern("111100111000"));
  const FacesInSpace closed = FoldFaces(layout, 0), flat = FoldFaces(layout, kFoldFrames);
  for (int e = 1; e <= 12; ++e) {
    const Point3 a = kCornerSpace[static_cast<std::size_t>(CornerIndex(EdgeOf(e).from))];
    const Point3 b = kCornerSpace[static_cast<std::size_t>(CornerIndex(EdgeOf(e).to))];
    for (const double k : {0.25, 0.75}) {
      const Point3 p{a.x + k * (b.x - a.x), a.y + k * (b.y - a.y), a.z + k * (b.z - a.z)};
      EXPECT_EQ(SeenThroughAFace(closed, p), EdgeOf(e).hidden) << "edge " << e << " at " << k;
    }
  }
  for (const FaceCorners& f : flat) {
    for (const Point3& p : f)
      EXPECT_FALSE(SeenThroughAFace(flat, {p.x * 0.9 + 0.05, p.y * 0.9 + 0.05, p.z}));
  }
}

}  // namespace
}  // namespace cubenet

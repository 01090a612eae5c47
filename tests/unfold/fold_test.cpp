#include "unfold/fold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cubenet {
namespace {

// A folding of its own, checked against the code's: a die rolled from the
// shaded square over the laid squares, tipped over the side it shares with
// each next square, which face lies on each square and which face stands
// beyond each of its sides.

using Shape = std::set<std::pair<int, int>>;  // (column, row)

int FaceNamed(const std::string& name) {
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

// The die: the face on the ground, the face on top, and the faces standing
// beyond the top, right, bottom and left sides of the square it lies on.
struct Die {
  int down, up;
  std::array<int, 4> beyond;
};

constexpr std::array<std::pair<int, int>, 4> kWays = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

// Tips the die over its lower edge on side `side`: the face beyond it goes
// down, the top goes that way, the bottom the opposite way, and the face
// opposite goes up.
Die Tip(const Die& d, int side) {
  const auto s = static_cast<std::size_t>(side), o = static_cast<std::size_t>((side + 2) % 4);
  Die out = d;
  out.down = d.beyond[s];
  out.up = d.beyond[o];
  out.beyond[s] = d.up;
  out.beyond[o] = d.down;
  return out;
}

// The bottom face down, the faces across edges 12, 10, 11 and 9 standing
// beyond the top, right, bottom and left sides.
Die StartingDie() {
  Die d{FaceNamed("bottom"), FaceNamed("top"), {-1, -1, -1, -1}};
  const std::array<int, 4> edges = {12, 10, 11, 9};
  for (int f = 0; f < 6; ++f) {
    for (std::size_t s = 0; s < 4; ++s) {
      if (SharedEdge(d.down, f) == edges[s]) d.beyond[s] = f;
    }
  }
  return d;
}

// What the model finds for squares laid in the order given.
struct Model {
  bool joined = false;
  std::vector<int> order;  // laid positions, breadth first from the shaded square
  std::map<int, int> parent, level;
  std::map<int, Die> die;
  bool net = false;
  int cuts = 0;
  int first = -1, second = -1;  // the two squares that meet
};

Model Roll(const std::vector<Cell>& laid) {
  Model m;
  std::map<std::pair<int, int>, int> at;
  for (std::size_t i = 0; i < laid.size(); ++i) at[{laid[i].c, laid[i].r}] = static_cast<int>(i);
  // Level by level: the squares of each level look beyond their sides,
  // top, right, bottom, left, in the order they were themselves found.
  std::vector<int> this_level = {0};
  m.order = {0};
  m.level[0] = 0;
  m.die[0] = StartingDie();
  while (!this_level.empty()) {
    std::vector<int> next_level;
    for (const int i : this_level) {
      const Cell c = laid[static_cast<std::size_t>(i)];
      for (int side = 0; side < 4; ++side) {
        const auto way = kWays[static_cast<std::size_t>(side)];
        const auto found = at.find({c.c + way.first, c.r + way.second});
        if (found == at.end() || m.level.count(found->second) != 0) continue;
        const int j = found->second;
        m.parent[j] = i;
        m.level[j] = m.level[i] + 1;
        m.die[j] = Tip(m.die[i], side);
        m.order.push_back(j);
        next_level.push_back(j);
      }
    }
    this_level = next_level;
  }
  m.joined = laid.size() == 6 && m.order.size() == 6;
  if (!m.joined) return m;
  std::map<int, int> lying;  // face: the square on it
  for (const int i : m.order) {
    const int face = m.die[i].down;
    if (lying.count(face) != 0) {
      m.first = lying[face];
      m.second = i;
      return m;
    }
    lying[face] = i;
  }
  m.net = true;
  m.cuts = (1 << 12) - 1;
  for (const auto& [child, parent] : m.parent) {
    m.cuts &= ~(1 << (SharedEdge(m.die[child].down, m.die[parent].down) - 1));
  }
  return m;
}

// The eight turns and mirror images of the grid.
std::pair<int, int> Map(int t, std::pair<int, int> p) {
  auto [c, r] = p;
  if ((t & 4) != 0) std::swap(c, r);
  if ((t & 1) != 0) c = -c;
  if ((t & 2) != 0) r = -r;
  return {c, r};
}

Shape Normalised(const Shape& s) {
  int min_c = 99, min_r = 99;
  for (const auto& [c, r] : s) {
    min_c = std::min(min_c, c);
    min_r = std::min(min_r, r);
  }
  Shape out;
  for (const auto& [c, r] : s) out.insert({c - min_c, r - min_r});
  return out;
}

// The same for every shape congruent to `s`, turned or turned over.
Shape FreeForm(const Shape& s) {
  Shape best;
  for (int t = 0; t < 8; ++t) {
    Shape mapped;
    for (const auto& p : s) mapped.insert(Map(t, p));
    mapped = Normalised(mapped);
    if (t == 0 || mapped < best) best = mapped;
  }
  return best;
}

// The figure whose cells have the shape of `s`; 0 for none.
int FigureOfShape(const Shape& s) {
  for (int n = 1; n <= 11; ++n) {
    Shape cells;
    for (const Cell& c : NetOf(n).cells) cells.insert({c.c, c.r});
    if (FreeForm(cells) == FreeForm(s)) return n;
  }
  return 0;
}

// Every shape of six squares joined by their sides, in every position and
// mirror image, from (0, 0): grown a square at a time.
std::set<Shape> FixedHexominoes() {
  std::set<Shape> shapes = {{{0, 0}}};
  for (int size = 2; size <= 6; ++size) {
    std::set<Shape> bigger;
    for (const Shape& s : shapes) {
      for (const auto& [c, r] : s) {
        for (const auto& [dc, dr] : kWays) {
          Shape grown = s;
          if (grown.insert({c + dc, r + dr}).second) bigger.insert(Normalised(grown));
        }
      }
    }
    shapes = bigger;
  }
  return shapes;
}

std::pair<int, int> SizeOf(const Shape& s) {
  int cols = 0, rows = 0;
  for (const auto& [c, r] : s) {
    cols = std::max(cols, c + 1);
    rows = std::max(rows, r + 1);
  }
  return {cols, rows};
}

LaidSquares Lay(const std::vector<Cell>& cells) {
  LaidSquares laid;
  for (const Cell& c : cells) EXPECT_TRUE(laid.Toggle(c));
  return laid;
}

// The shape at column dc, row dr, laid with its square `shaded` first and
// the others in their order, or backwards.
std::vector<Cell> Placed(const Shape& s, int dc, int dr, int shaded, bool backwards) {
  std::vector<Cell> cells;
  for (const auto& [c, r] : s) cells.push_back({c + dc, r + dr});
  std::rotate(cells.begin(), cells.begin() + shaded, cells.end());
  if (backwards) std::reverse(cells.begin() + 1, cells.end());
  return cells;
}

double Distance(const Point3& a, const Point3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

bool SameCorners(const FaceCorners& a, const FaceCorners& b) {
  for (const Point3& p : a) {
    if (std::none_of(b.begin(), b.end(), [&](const Point3& q) { return Distance(p, q) < 1e-9; })) {
      return false;
    }
  }
  return true;
}

// True when the square lies on a face of the closed cube: every corner on
// a corner of the cube.
bool OnTheCube(const FaceCorners& q) {
  return std::all_of(q.begin(), q.end(), [](const Point3& p) {
    return std::any_of(kCornerSpace.begin(), kCornerSpace.end(),
                       [&](const Point3& c) { return Distance(p, c) < 1e-9; });
  });
}

TEST(FoldSquares, CountsThirtyFiveShapesOfSixSquaresOfWhichElevenFoldIntoACube) {
  const std::set<Shape> fixed = FixedHexominoes();
  EXPECT_EQ(fixed.size(), 216u);
  std::set<Shape> free, nets;
  std::set<int> figures;
  for (const Shape& s : fixed) {
    free.insert(FreeForm(s));
    const std::vector<Cell> cells = Placed(s, 0, 0, 0, false);
    const Folding f = FoldUp(Lay(cells));
    ASSERT_EQ(f.kind == Folding::Kind::kCube, Roll(cells).net);
    if (f.kind != Folding::Kind::kCube) continue;
    nets.insert(FreeForm(s));
    figures.insert(f.figure.number);
  }
  EXPECT_EQ(free.size(), 35u);
  EXPECT_EQ(nets.size(), 11u);
  EXPECT_EQ(figures, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// Every shape of six squares at every place on the grid, with each of its
// squares laid first, and the others laid in two orders.
TEST(FoldSquares, AgreesWithARolledDieOverEveryPlacementOfSixSquares) {
  int placements = 0, cubes = 0, meetings = 0;
  for (const Shape& s : FixedHexominoes()) {
    const auto [cols, rows] = SizeOf(s);
    const int figure = FigureOfShape(s);
    for (int dr = 0; dr + rows <= kGridRows; ++dr) {
      for (int dc = 0; dc + cols <= kGridColumns; ++dc) {
        for (int shaded = 0; shaded < 6; ++shaded) {
          for (const bool backwards : {false, true}) {
            const std::vector<Cell> cells = Placed(s, dc, dr, shaded, backwards);
            const LaidSquares laid = Lay(cells);
            const Model m = Roll(cells);
            const Folding f = FoldUp(laid);
            const std::string where =
                "shape at " + std::to_string(cells[0].c) + "," + std::to_string(cells[0].r) + " " +
                std::to_string(cells[1].c) + "," + std::to_string(cells[1].r) + " ...";
            ++placements;
            ASSERT_TRUE(m.joined);
            ASSERT_TRUE(f.hanging.AllSixJoined()) << where;
            for (int i = 0; i < 6; ++i) {
              const auto u = static_cast<std::size_t>(i);
              ASSERT_EQ(f.hanging.order[u], m.order[u]) << where;
              ASSERT_EQ(f.hanging.level[u], m.level.at(i)) << where;
              ASSERT_EQ(f.hanging.parent[u], i == 0 ? -1 : m.parent.at(i)) << where;
              ASSERT_EQ(f.face[u], m.die.at(i).down) << where << " square " << i;
              for (int side = 0; side < 4; ++side) {
                ASSERT_EQ(f.edge[u][static_cast<std::size_t>(side)],
                          SharedEdge(m.die.at(i).down,
                                     m.die.at(i).beyond[static_cast<std::size_t>(side)]))
                    << where << " square " << i << " side " << side;
              }
              if (i == 0) continue;
              // It turns about the side it shares with the square it hangs from.
              const int side = f.hanging.side[u];
              ASSERT_EQ(Beyond(cells[u], side), cells[static_cast<std::size_t>(m.parent.at(i))]);
              ASSERT_EQ(f.hanging.joined[u][static_cast<std::size_t>(side)], m.parent.at(i));
            }
            if (m.net) {
              ++cubes;
              ASSERT_EQ(f.kind, Folding::Kind::kCube) << where;
              EXPECT_EQ(f.cuts, m.cuts) << where;
              EXPECT_EQ(__builtin_popcount(static_cast<unsigned>(f.cuts)), 7);
              EXPECT_EQ(f.figure.number, figure) << where;
              EXPECT_EQ(f.last_frame, kFoldFrames);
              // The explorer lays the cube cut so just as the squares lie.
              const Layout layout = LayOut(f.cuts);
              for (int i = 0; i < 6; ++i) {
                const Cell c = cells[static_cast<std::size_t>(i)];
                EXPECT_EQ(
                    layout.cell[static_cast<std::size_t>(f.face[static_cast<std::size_t>(i)])],
                    (Cell{c.c - cells[0].c, c.r - cells[0].r}))
                    << where;
              }
            } else {
              ++meetings;
              ASSERT_EQ(f.kind, Folding::Kind::kSquaresMeet) << where;
              EXPECT_EQ(f.first, m.first) << where;
              EXPECT_EQ(f.second, m.second) << where;
              EXPECT_EQ(figure, 0) << where;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(cubes, 0);
  EXPECT_GT(meetings, cubes);
  EXPECT_GT(placements, 216 * 12);
}

// Rigid squares that stay joined at the sides they turn about, from the
// squares lying flat as laid to the closed cube, or to the frame in which
// two squares first lie on the same face.
TEST(FoldSquares, TurnsRigidSquaresAboutTheirSidesFromFlatUntilClosedOrTwoMeet) {
  for (const Shape& s : FixedHexominoes()) {
    for (int shaded = 0; shaded < 6; ++shaded) {
      const std::vector<Cell> cells = Placed(s, 1, 0, shaded, false);
      const LaidSquares laid = Lay(cells);
      const Folding f = FoldUp(laid);
      const Hanging& h = f.hanging;
      for (int frame = 0; frame <= kFoldFrames; ++frame) {
        const FacesInSpace faces = FoldSquares(laid, h, frame);
        for (int i = 0; i < 6; ++i) {
          const FaceCorners& q = faces[static_cast<std::size_t>(i)];
          for (std::size_t k = 0; k < 4; ++k) ASSERT_NEAR(Distance(q[k], q[(k + 1) % 4]), 1, 1e-9);
          ASSERT_NEAR(Distance(q[0], q[2]), std::sqrt(2.0), 1e-9);
          if (i == 0) {
            for (std::size_t k = 0; k < 4; ++k) {
              const Point3& corner = kCornerSpace[static_cast<std::size_t>(kFaces[1].corners[k])];
              ASSERT_EQ(q[k].x, corner.x);
              ASSERT_EQ(q[k].y, corner.y);
              ASSERT_EQ(q[k].z, corner.z);
            }
            continue;
          }
          // Joined to its parent at both ends of the side it turns about.
          const auto u = static_cast<std::size_t>(i);
          const auto side = static_cast<std::size_t>(h.side[u]);
          const FaceCorners& parent = faces[static_cast<std::size_t>(h.parent[u])];
          // The parent's side facing this square, run the other way.
          const std::size_t back = (side + 2) % 4;
          ASSERT_NEAR(Distance(q[side], parent[(back + 1) % 4]), 0, 1e-9);
          ASSERT_NEAR(Distance(q[(side + 1) % 4], parent[back]), 0, 1e-9);
          if (frame == 0) {
            // Flat as laid: c columns right of the shaded square and r rows below.
            const Cell c = cells[u];
            const double x = c.c - cells[0].c, y = cells[0].r - c.r;
            const std::array<Point3, 4> flat = {
                {{x, y + 1, 0}, {x + 1, y + 1, 0}, {x + 1, y, 0}, {x, y, 0}}};
            for (std::size_t k = 0; k < 4; ++k) {
              ASSERT_EQ(q[k].x, flat[k].x);
              ASSERT_EQ(q[k].y, flat[k].y);
              ASSERT_EQ(q[k].z, flat[k].z);
            }
          }
        }
        // Every square on a face of the cube at the end: for a net, each on
        // its own face, and its corners exactly the cube's.
        if (frame == kFoldFrames) {
          std::set<int> on;
          for (int i = 0; i < 6; ++i) {
            const FaceCorners& q = faces[static_cast<std::size_t>(i)];
            ASSERT_TRUE(OnTheCube(q));
            for (const Point3& p : q) {
              ASSERT_EQ(p.x, std::round(p.x));
              ASSERT_EQ(p.y, std::round(p.y));
              ASSERT_EQ(p.z, std::round(p.z));
            }
            on.insert(f.face[static_cast<std::size_t>(i)]);
          }
          EXPECT_EQ(on.size() == 6, f.kind == Folding::Kind::kCube);
        }
        // The two squares that meet lie on each other in the last frame,
        // and no two squares lie on one face of the cube before it.
        if (f.kind != Folding::Kind::kSquaresMeet || frame > f.last_frame) continue;
        const auto a = static_cast<std::size_t>(f.first), b = static_cast<std::size_t>(f.second);
        if (frame == f.last_frame) {
          ASSERT_TRUE(OnTheCube(faces[a]) && SameCorners(faces[a], faces[b]));
          continue;
        }
        for (std::size_t i = 0; i < 6; ++i) {
          for (std::size_t j = i + 1; j < 6; ++j) {
            ASSERT_FALSE(OnTheCube(faces[i]) && SameCorners(faces[i], faces[j]))
                << "squares " << i << " and " << j << " meet in frame " << frame << " before frame "
                << f.last_frame;
          }
        }
      }
    }
  }
}

TEST(FoldSquares, MeetsInTheFrameThatTheSecondSquaresLevelLandsIn) {
  // A row of six from the left: each level turns in a fifth of the frames,
  // and the fifth square comes down on the shaded one when its level has
  // turned, the fourth of five.
  const LaidSquares row = Lay({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
  const Folding f = FoldUp(row);
  ASSERT_EQ(f.kind, Folding::Kind::kSquaresMeet);
  EXPECT_EQ(f.first, 0);
  EXPECT_EQ(f.second, 4);
  EXPECT_EQ(f.hanging.depth, 5);
  EXPECT_EQ(f.last_frame, 4 * kFoldFrames / 5);
  EXPECT_EQ(LandingFrame(f.hanging.depth, f.hanging.depth), kFoldFrames);
  // Squares round a corner of the grid: the four round (1, 1) cannot all
  // lie on the three faces round a corner of the cube. Of the two level-two
  // squares the one reached first, from the right of the shaded one, lands
  // on the front face where the one below the shaded one lies already.
  const LaidSquares block = Lay({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}});
  const Folding g = FoldUp(block);
  ASSERT_EQ(g.kind, Folding::Kind::kSquaresMeet);
  EXPECT_EQ(g.first, 2);
  EXPECT_EQ(g.second, 3);
  EXPECT_EQ(g.face[2], FaceNamed("front"));
}

TEST(FoldSquares, FoldsNothingUnlessSixSquaresAreJoinedBySides) {
  int checked = 0;
  for (const Shape& s : FixedHexominoes()) {
    const auto [cols, rows] = SizeOf(s);
    for (int dr = 0; dr + rows <= kGridRows; dr += std::max(1, kGridRows - rows)) {
      for (int dc = 0; dc + cols <= kGridColumns; dc += std::max(1, kGridColumns - cols)) {
        const std::vector<Cell> cells = Placed(s, dc, dr, 0, false);
        // Five of them: one taken away.
        for (std::size_t gone = 0; gone < 6; ++gone) {
          std::vector<Cell> five = cells;
          five.erase(five.begin() + static_cast<std::ptrdiff_t>(gone));
          const Folding f = FoldUp(Lay(five));
          EXPECT_EQ(f.kind, Folding::Kind::kNotSixJoined);
          EXPECT_EQ(f.last_frame, 0);
          // One moved to each other cell of the grid.
          for (int r = 0; r < kGridRows; ++r) {
            for (int c = 0; c < kGridColumns; ++c) {
              std::vector<Cell> moved = five;
              if (std::find(moved.begin(), moved.end(), Cell{c, r}) != moved.end()) continue;
              moved.insert(moved.begin() + static_cast<std::ptrdiff_t>(gone), Cell{c, r});
              const Folding g = FoldUp(Lay(moved));
              const bool joined = Roll(moved).joined;
              ASSERT_EQ(g.hanging.AllSixJoined(), joined) << c << "," << r;
              ASSERT_EQ(g.kind == Folding::Kind::kNotSixJoined, !joined);
              ++checked;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 0);
  // Squares at the ends of two rows of the grid are not joined.
  EXPECT_FALSE(HangSquares(Lay({{7, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}})).AllSixJoined());
  EXPECT_FALSE(HangSquares(Lay({{0, 1}, {7, 0}, {6, 0}, {5, 0}, {4, 0}, {3, 0}})).AllSixJoined());
  // Nor are squares only corner to corner.
  EXPECT_FALSE(HangSquares(Lay({{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}})).AllSixJoined());
  EXPECT_EQ(FoldUp(LaidSquares{}).kind, Folding::Kind::kNotSixJoined);
}

TEST(LaidSquares, LaysOnEmptyCellsUpToSixAndTakesAwayKeepingTheOrder) {
  struct Step {
    Cell click;
    bool changed;
    std::vector<Cell> after;
  };
  const std::vector<Step> steps = {
      {{2, 3}, true, {{2, 3}}},
      {{3, 3}, true, {{2, 3}, {3, 3}}},
      {{2, 3}, true, {{3, 3}}},  // the shaded square taken away: the next laid is shaded
      {{8, 0}, false, {{3, 3}}},
      {{0, 6}, false, {{3, 3}}},
      {{-1, 0}, false, {{3, 3}}},
      {{0, 0}, true, {{3, 3}, {0, 0}}},
      {{7, 5}, true, {{3, 3}, {0, 0}, {7, 5}}},
      {{1, 0}, true, {{3, 3}, {0, 0}, {7, 5}, {1, 0}}},
      {{2, 0}, true, {{3, 3}, {0, 0}, {7, 5}, {1, 0}, {2, 0}}},
      {{0, 0}, true, {{3, 3}, {7, 5}, {1, 0}, {2, 0}}},
      {{0, 0}, true, {{3, 3}, {7, 5}, {1, 0}, {2, 0}, {0, 0}}},
      {{4, 4}, true, {{3, 3}, {7, 5}, {1, 0}, {2, 0}, {0, 0}, {4, 4}}},
      {{5, 5}, false, {{3, 3}, {7, 5}, {1, 0}, {2, 0}, {0, 0}, {4, 4}}},  // a seventh
      {{3, 3}, true, {{7, 5}, {1, 0}, {2, 0}, {0, 0}, {4, 4}}},
      {{5, 5}, true, {{7, 5}, {1, 0}, {2, 0}, {0, 0}, {4, 4}, {5, 5}}},
  };
  LaidSquares laid;
  for (const Step& step : steps) {
    EXPECT_EQ(laid.Toggle(step.click), step.changed) << step.click.c << "," << step.click.r;
    ASSERT_EQ(laid.count, static_cast<int>(step.after.size()));
    for (std::size_t i = 0; i < step.after.size(); ++i) {
      EXPECT_EQ(laid.cells[i], step.after[i]);
      EXPECT_EQ(laid.IndexOf(step.after[i]), static_cast<int>(i));
    }
  }
  EXPECT_EQ(laid.IndexOf({6, 5}), -1);
}

TEST(FoldSquares, FindsThePixelsThatEveryFrameUpToTheLastLiesIn) {
  for (const std::vector<Cell>& cells :
       std::vector<std::vector<Cell>>{{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}},
                                      {{1, 1}, {0, 1}, {2, 1}, {3, 1}, {1, 0}, {1, 2}},
                                      {{3, 5}, {3, 4}, {3, 3}, {3, 2}, {4, 2}, {4, 1}}}) {
    const LaidSquares laid = Lay(cells);
    const Folding f = FoldUp(laid);
    const Extent e = SquaresFoldExtent(laid, f.hanging, f.last_frame);
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (int frame = 0; frame <= f.last_frame; ++frame) {
      for (const FaceCorners& q : FoldSquares(laid, f.hanging, frame)) {
        for (const Point3& p : q) {
          const ScreenPoint s = Project(p);
          left = std::min(left, s.x);
          top = std::min(top, s.y);
          right = std::max(right, s.x);
          bottom = std::max(bottom, s.y);
        }
      }
    }
    EXPECT_EQ(e.left, left);
    EXPECT_EQ(e.top, top);
    EXPECT_EQ(e.right, right);
    EXPECT_EQ(e.bottom, bottom);
  }
  // Flat, a row of six runs 600 pixels to the right from the shaded
  // square's front left corner W.
  const LaidSquares row = Lay({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
  const Extent flat = SquaresFoldExtent(row, HangSquares(row), 0);
  EXPECT_EQ(flat.left, -50);
  EXPECT_EQ(flat.right, 600);
  EXPECT_EQ(flat.top, 100);
  EXPECT_EQ(flat.bottom, 150);
}

}  // namespace
}  // namespace cubenet

#include "problems/answers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cube/cube.h"
#include "flow/puzzle.h"
#include "screen/scripted_screen.h"
#include "support/play.h"

namespace cubenet {
namespace {

// The answer table checked against the geometry of the cube, not against a
// copy of itself: each cutting is unfolded and the cells it covers are
// compared with the figures.

struct Vec {
  int x, y, z;
  Vec operator+(Vec o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec operator-() const { return {-x, -y, -z}; }
  auto operator<=>(const Vec&) const = default;
};

// The corners in space: x to the right, y up, z from the front to the back.
Vec CornerAt(Corner c) {
  switch (c) {
    case Corner::P:
      return {0, 1, 1};
    case Corner::Q:
      return {1, 1, 1};
    case Corner::R:
      return {1, 1, 0};
    case Corner::S:
      return {0, 1, 0};
    case Corner::T:
      return {0, 0, 1};
    case Corner::U:
      return {1, 0, 1};
    case Corner::V:
      return {1, 0, 0};
    case Corner::W:
      return {0, 0, 0};
  }
  return {};
}

int EdgeBetween(Vec a, Vec b) {
  for (int n = 1; n <= 12; ++n) {
    const Vec f = CornerAt(EdgeOf(n).from), t = CornerAt(EdgeOf(n).to);
    if ((f == a && t == b) || (f == b && t == a)) return n;
  }
  return 0;
}

int FaceWithCorners(const std::set<Vec>& corners) {
  for (std::size_t i = 0; i < kFaces.size(); ++i) {
    std::set<Vec> c;
    for (const Corner k : kFaces[i].corners) c.insert(CornerAt(k));
    if (c == corners) return static_cast<int>(i);
  }
  return -1;
}

using Cells = std::set<std::pair<int, int>>;  // (column, row)

// A face laid in the net: its cell, and where its top-left corner, its
// right and down directions and its inward normal lie on the cube.
struct Placed {
  int c, r;
  Vec origin, right, down, inward;
};

// Unfolds the cube along the uncut edges of `pattern`: the bottom face on
// cell (0, 0) with edge 12 on top, 10 right, 11 below and 9 left, and each
// other face flat beyond the uncut edge that joins it on the way there.
// Gives the cells covered, or nothing when the faces do not make one piece.
std::optional<Cells> Unfold(const std::string& pattern) {
  std::map<int, Placed> placed;
  const int bottom = 1;
  placed[bottom] = {0, 0, CornerAt(Corner::T), {1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
  std::vector<int> queue = {bottom};
  while (!queue.empty()) {
    const Placed f = placed[queue.back()];
    queue.pop_back();
    // The four sides: the neighbour cell, the side's end points, and the
    // neighbour's frame after folding it flat about that side.
    const Vec o = f.origin, tr = o + f.right, bl = o + f.down, br = tr + f.down;
    const std::array<std::pair<Placed, std::pair<Vec, Vec>>, 4> sides = {{
        {{f.c + 1, f.r, tr, f.inward, f.down, -f.right}, {tr, br}},
        {{f.c - 1, f.r, o + f.inward, -f.inward, f.down, f.right}, {o, bl}},
        {{f.c, f.r + 1, bl, f.right, f.inward, -f.down}, {bl, br}},
        {{f.c, f.r - 1, o + f.inward, f.right, -f.inward, f.down}, {o, tr}},
    }};
    for (const auto& [next, ends] : sides) {
      const int edge = EdgeBetween(ends.first, ends.second);
      if (edge == 0 || pattern[static_cast<std::size_t>(edge - 1)] != '0') continue;
      const Vec a = next.origin, b = a + next.right, d = a + next.down;
      const int face = FaceWithCorners({a, b, d, b + next.down});
      if (face < 0) ADD_FAILURE() << "unfolding left the cube";
      if (placed.count(face)) continue;
      placed[face] = next;
      queue.push_back(face);
    }
  }
  if (placed.size() != 6) return std::nullopt;
  Cells cells;
  for (const auto& [face, p] : placed) cells.insert({p.c, p.r});
  if (cells.size() != 6) return std::nullopt;
  return cells;
}

// Figure n's cells relative to its shaded square, turned k quarter turns
// anticlockwise on the screen, or mirrored first.
Cells FigureCells(int problem, int turns, bool mirrored = false) {
  const NetFigure& f = NetOf(problem);
  Cells out;
  for (const Cell& cell : f.cells) {
    int c = cell.c - f.shaded.c, r = cell.r - f.shaded.r;
    if (mirrored) c = -c;
    for (int k = 0; k < turns; ++k) {
      const int nc = r, nr = -c;  // anticlockwise with y downwards
      c = nc;
      r = nr;
    }
    out.insert({c, r});
  }
  return out;
}

std::vector<std::string> AllSevenEdgeCuttings() {
  std::vector<std::string> out;
  for (int bits = 0; bits < (1 << 12); ++bits) {
    if (__builtin_popcount(static_cast<unsigned>(bits)) != 7) continue;
    std::string s(12, '0');
    for (int n = 0; n < 12; ++n) {
      if (bits & (1 << n)) s[static_cast<std::size_t>(n)] = '1';
    }
    out.push_back(s);
  }
  return out;
}

struct LoadedTable : ::testing::Test {
  ScriptedScreen s;
  Program p{s};
  void SetUp() override { LoadAnswerTable(p); }
};

TEST_F(LoadedTable, HoldsTheRecordsRowByRowAndColumnByColumn) {
  for (int i = 1; i <= 11; ++i) {
    std::string joined;
    for (int j = 1; j <= 4; ++j) {
      EXPECT_EQ(p.RI(i, j).size(), 12u);
      joined += (j > 1 ? "," : "") + p.RI(i, j);
    }
    EXPECT_EQ(joined, kAnswerRecords[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(joined.size(), 51u);
  }
  EXPECT_EQ(p.RI(1, 1), "111100111000");
  EXPECT_EQ(p.RI(12, 1), "");
}

TEST(Unfolding, ExactlyThreeHundredEightyFourSevenEdgeCuttingsGiveOnePiece) {
  const std::vector<std::string> cuttings = AllSevenEdgeCuttings();
  EXPECT_EQ(cuttings.size(), 792u);
  int one_piece = 0;
  for (const std::string& c : cuttings) one_piece += Unfold(c).has_value();
  EXPECT_EQ(one_piece, 384);
}

TEST_F(LoadedTable, EachRowHoldsExactlyTheFourCuttingsOfItsFigureInItsQuarterTurns) {
  const std::vector<std::string> cuttings = AllSevenEdgeCuttings();
  for (int n = 1; n <= 11; ++n) {
    std::set<std::string> giving;
    for (const std::string& c : cuttings) {
      const std::optional<Cells> cells = Unfold(c);
      if (!cells) continue;
      for (int k = 0; k < 4; ++k) {
        if (*cells == FigureCells(n, k)) giving.insert(c);
      }
    }
    std::set<std::string> row;
    for (int j = 1; j <= 4; ++j) {
      row.insert(p.RI(n, j));
      // Column j is the figure turned j - 1 quarter turns.
      EXPECT_EQ(Unfold(p.RI(n, j)), FigureCells(n, j - 1)) << "row " << n << " column " << j;
    }
    EXPECT_EQ(row, giving) << "row " << n;
    EXPECT_EQ(row.size(), 4u);
  }
}

TEST_F(LoadedTable, ColumnsFollowEachOtherByAQuarterTurnOfTheCube) {
  // p moves the vertical edges 1->2->4->3->1, the top edges 5->7->6->8->5
  // and the bottom edges 9->11->10->12->9.
  const std::map<int, int> turn = {{1, 2}, {2, 4}, {4, 3},  {3, 1},   {5, 7},   {7, 6},
                                   {6, 8}, {8, 5}, {9, 11}, {11, 10}, {10, 12}, {12, 9}};
  for (int n = 1; n <= 11; ++n) {
    for (int j = 1; j <= 4; ++j) {
      const std::string& a = p.RI(n, j);
      const std::string& b = p.RI(n, j % 4 + 1);
      for (const auto& [e, pe] : turn) {
        EXPECT_EQ(a[static_cast<std::size_t>(e - 1)], b[static_cast<std::size_t>(pe - 1)])
            << "row " << n << " column " << j << " edge " << e;
      }
    }
  }
}

TEST_F(LoadedTable, NoPatternIsRightForTwoProblems) {
  std::set<std::string> all;
  for (int n = 1; n <= 11; ++n) {
    for (int j = 1; j <= 4; ++j) all.insert(p.RI(n, j));
  }
  EXPECT_EQ(all.size(), 44u);
}

// Judges `pattern` for problem `problem` with CheckAnswer.
int Verdict(Program& p, int problem, const std::string& pattern) {
  p.II = 1;
  p.MNDAI(1) = problem;
  for (int n = 1; n <= 12; ++n) p.B(n) = pattern[static_cast<std::size_t>(n - 1)] - '0';
  CheckAnswer(p);
  EXPECT_EQ(p.AN, pattern);
  return p.RW;
}

TEST_F(LoadedTable, TheMirrorImageOfFigureTwoIsJudgedWrong) {
  const std::string mirror = testing::Pattern({2, 3, 4, 5, 6, 9, 12});
  const std::optional<Cells> cells = Unfold(mirror);
  ASSERT_TRUE(cells.has_value());
  bool is_mirror = false, is_turn = false;
  for (int k = 0; k < 4; ++k) {
    is_mirror = is_mirror || *cells == FigureCells(2, k, true);
    is_turn = is_turn || *cells == FigureCells(2, k);
  }
  EXPECT_TRUE(is_mirror);
  EXPECT_FALSE(is_turn);
  EXPECT_EQ(Verdict(p, 2, mirror), 0);
}

TEST_F(LoadedTable, OnlyTheRowOfTheProblemShownCounts) {
  const std::string first = testing::Pattern({1, 2, 3, 4, 7, 8, 9});
  for (int n = 1; n <= 11; ++n) EXPECT_EQ(Verdict(p, n, first), n == 1 ? 1 : 0) << n;
  for (int n = 1; n <= 11; ++n) {
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(Verdict(p, n, p.RI(n, j)), 1);
  }
  // A right verdict never carries over to the next check.
  EXPECT_EQ(Verdict(p, 3, p.RI(3, 2)), 1);
  EXPECT_EQ(Verdict(p, 3, "000000000000"), 0);
}

}  // namespace
}  // namespace cubenet

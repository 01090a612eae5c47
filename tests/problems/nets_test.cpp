#include "problems/nets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/scripted_screen.h"
#include "support/names.h"
#include "support/play.h"

namespace cubenet {
namespace {

// A figure drawn alone on a blank surface at the net origin.
struct NetDrawing {
  ScriptedScreen s;
  Program p{s};
  explicit NetDrawing(int problem) {
    SetColours(p);
    p.X = 200;
    p.Y = 50;
    DrawNet(p, problem);
  }
  int At(int x, int y) const { return s.surface().At(x, y); }
};

bool HasCell(const NetFigure& f, int c, int r) {
  return std::find(f.cells.begin(), f.cells.end(), Cell{c, r}) != f.cells.end();
}

class EachFigure : public ::testing::TestWithParam<int> {};

TEST_P(EachFigure, FillsExactlyTheInsideOfTheShadedSquare) {
  const int n = GetParam();
  NetDrawing d(n);
  const NetFigure& f = NetOf(n);
  const int sx = 200 + 100 * f.shaded.c, sy = 50 + 100 * f.shaded.r;
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const bool inside = x > sx && x < sx + 100 && y > sy && y < sy + 100;
      ASSERT_EQ(d.At(x, y) == 3, inside) << "No." << n << " at " << x << "," << y;
    }
  }
}

TEST_P(EachFigure, DrawsOutlineFoldsAndTheShadedSquaresSidesInTheirColours) {
  const int n = GetParam();
  NetDrawing d(n);
  const NetFigure& f = NetOf(n);
  // Every side of every cell, its end pixels aside, by what lies beyond it.
  for (const Cell& cell : f.cells) {
    const int x0 = 200 + 100 * cell.c, y0 = 50 + 100 * cell.r;
    const bool shaded = cell == f.shaded;
    struct Side {
      int dc, dr;
      bool vertical;
      int x, y;
    };
    for (const Side& side : {Side{1, 0, true, x0 + 100, y0}, Side{-1, 0, true, x0, y0},
                             Side{0, 1, false, x0, y0 + 100}, Side{0, -1, false, x0, y0}}) {
      const bool fold = HasCell(f, cell.c + side.dc, cell.r + side.dr);
      const bool next_shaded = Cell{cell.c + side.dc, cell.r + side.dr} == f.shaded;
      const int expected = !fold ? 9 : (shaded || next_shaded) ? 0 : 8;
      for (int k = 1; k < 100; ++k) {
        const int x = side.vertical ? side.x : side.x + k;
        const int y = side.vertical ? side.y + k : side.y;
        ASSERT_EQ(d.At(x, y), expected)
            << "No." << n << " cell " << cell.c << "," << cell.r << " at " << x << "," << y;
      }
    }
  }
}

TEST_P(EachFigure, LabelsItselfClearOfItsSquaresAndClippedBelowTheLastRow) {
  const int n = GetParam();
  NetDrawing d(n);
  const NetFigure& f = NetOf(n);
  EXPECT_EQ(f.label, "No." + std::to_string(n));
  EXPECT_EQ(f.label_y, 280);
  // The label drawn higher up, whole, as the reference for what shows.
  Surface whole;
  whole.DrawText(f.label_x, 0, f.label, 5, 8, 11);
  int label_pixels = 0;
  for (int y = 280; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const bool glyph = whole.At(x, y - 280) == 11;
      if (glyph) {
        ASSERT_EQ(d.At(x, y), 11) << x << "," << y;
        ++label_pixels;
        // Clear of every square of the figure.
        const int c = (x - 200 + 1000) / 100 - 10, r = (y - 50) / 100;
        EXPECT_FALSE(HasCell(f, c, r) && (x - 200) % 100 != 0) << "No." << n;
      } else {
        ASSERT_NE(d.At(x, y), 11) << x << "," << y;
      }
    }
  }
  EXPECT_GT(label_pixels, 500);
}

INSTANTIATE_TEST_SUITE_P(OneToEleven, EachFigure, ::testing::Range(1, 12),
                         testing::NamedBy([](int n) { return "No" + std::to_string(n); }));

// The eleven figures as sketched, written apart from the program's table:
// rows 0 to 2 of the grid from column `first_column` (# the shaded square,
// o another square, . empty), the fill seed relative to (X, Y), the five
// folds in the order they are finished, each as its two cells (c, r, c, r),
// and the label's screen position.
struct Sketch {
  int first_column;
  std::array<std::string_view, 3> rows;
  int seed_dx, seed_dy;
  std::array<std::array<int, 4>, 5> finish;
  int label_x, label_y;
};

constexpr std::array<Sketch, 11> kSketches = {{
    {0,
     {"o...", "#ooo", "o..."},
     50,
     150,
     {{{0, 0, 0, 1}, {0, 1, 0, 2}, {0, 1, 1, 1}, {1, 1, 2, 1}, {2, 1, 3, 1}}},
     400,
     280},
    {0,
     {".o..", "#ooo", "o..."},
     10,
     110,
     {{{1, 0, 1, 1}, {0, 1, 0, 2}, {0, 1, 1, 1}, {1, 1, 2, 1}, {2, 1, 3, 1}}},
     400,
     280},
    {0,
     {"..o.", "#ooo", "o..."},
     10,
     110,
     {{{2, 0, 2, 1}, {0, 1, 0, 2}, {0, 1, 1, 1}, {1, 1, 2, 1}, {2, 1, 3, 1}}},
     400,
     280},
    {0,
     {"...o", "#ooo", "o..."},
     10,
     110,
     {{{3, 0, 3, 1}, {0, 1, 0, 2}, {0, 1, 1, 1}, {1, 1, 2, 1}, {2, 1, 3, 1}}},
     400,
     280},
    {0,
     {".o..", "#ooo", ".o.."},
     10,
     110,
     {{{1, 0, 1, 1}, {1, 1, 1, 2}, {0, 1, 1, 1}, {1, 1, 2, 1}, {2, 1, 3, 1}}},
     450,
     280},
    {0,
     {"..o.", "#ooo", ".o.."},
     10,
     110,
     {{{2, 0, 2, 1}, {1, 1, 1, 2}, {0, 1, 1, 1}, {1, 1, 2, 1}, {2, 1, 3, 1}}},
     450,
     280},
    {0,
     {"oo..", ".#oo", ".o.."},
     110,
     110,
     {{{1, 0, 1, 1}, {1, 1, 1, 2}, {0, 0, 1, 0}, {1, 1, 2, 1}, {2, 1, 3, 1}}},
     450,
     280},
    {0,
     {"oo..", ".#oo", "...o"},
     110,
     110,
     {{{1, 0, 1, 1}, {3, 1, 3, 2}, {0, 0, 1, 0}, {1, 1, 2, 1}, {2, 1, 3, 1}}},
     250,
     280},
    {0,
     {"oo..", ".#oo", "..o."},
     110,
     110,
     {{{1, 0, 1, 1}, {2, 1, 2, 2}, {0, 0, 1, 0}, {1, 1, 2, 1}, {2, 1, 3, 1}}},
     200,
     280},
    {0,
     {"oo..", ".#o.", "..oo"},
     110,
     110,
     {{{1, 0, 1, 1}, {2, 1, 2, 2}, {0, 0, 1, 0}, {1, 1, 2, 1}, {2, 2, 3, 2}}},
     180,
     280},
    {-1,
     {".....", "..#oo", "ooo.."},
     110,
     110,
     {{{-1, 2, 0, 2}, {0, 2, 1, 2}, {1, 1, 1, 2}, {1, 1, 2, 1}, {2, 1, 3, 1}}},
     410,
     280},
}};

// The figure of a sketch, painted as its strokes fall: the outline in 9,
// the shaded square's inside in 3, then the folds in their finishing order,
// those of the shaded square in 0 and the others in 8, each over whatever
// lies under it; the label in 11 on top. (The enclosing folds drawn before
// the fill are all drawn again in 0.) A figure's origin is (200, 50).
struct SketchFigure {
  std::set<std::pair<int, int>> cells;
  std::pair<int, int> shaded{};
  std::vector<std::uint8_t> pixels;

  explicit SketchFigure(int n) : pixels(static_cast<std::size_t>(kSurfaceWidth) * kSurfaceHeight) {
    const Sketch& k = kSketches[static_cast<std::size_t>(n - 1)];
    for (int r = 0; r < 3; ++r) {
      for (std::size_t i = 0; i < k.rows[static_cast<std::size_t>(r)].size(); ++i) {
        const char ch = k.rows[static_cast<std::size_t>(r)][i];
        const int c = k.first_column + static_cast<int>(i);
        if (ch != '.') cells.insert({c, r});
        if (ch == '#') shaded = {c, r};
      }
    }
    // Outline: every cell side with no cell beyond it.
    for (const auto& [c, r] : cells) {
      const int x0 = 200 + 100 * c, y0 = 50 + 100 * r;
      if (!cells.count({c - 1, r})) Segment(x0, y0, x0, y0 + 100, 9);
      if (!cells.count({c + 1, r})) Segment(x0 + 100, y0, x0 + 100, y0 + 100, 9);
      if (!cells.count({c, r - 1})) Segment(x0, y0, x0 + 100, y0, 9);
      if (!cells.count({c, r + 1})) Segment(x0, y0 + 100, x0 + 100, y0 + 100, 9);
    }
    const int sx = 200 + 100 * shaded.first, sy = 50 + 100 * shaded.second;
    for (int y = sy + 1; y < sy + 100; ++y) {
      for (int x = sx + 1; x < sx + 100; ++x) Set(x, y, 3);
    }
    for (const auto& [c1, r1, c2, r2] : k.finish) {
      const bool of_shaded = std::pair{c1, r1} == shaded || std::pair{c2, r2} == shaded;
      const int colour = of_shaded ? 0 : 8;
      const int c = std::max(c1, c2), r = std::max(r1, r2);
      const int x = 200 + 100 * c, y = 50 + 100 * r;
      if (r1 == r2) {
        Segment(x, y, x, y + 100, colour);  // side by side: the left side of the right one
      } else {
        Segment(x, y, x + 100, y, colour);  // one above the other: the top of the lower one
      }
    }
    Surface label;
    label.DrawText(k.label_x, k.label_y, "No." + std::to_string(n), 5, 8, 11);
    for (int y = 0; y < kSurfaceHeight; ++y) {
      for (int x = 0; x < kSurfaceWidth; ++x) {
        if (label.At(x, y) == 11) Set(x, y, 11);
      }
    }
  }
  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * kSurfaceWidth + x]; }

 private:
  void Set(int x, int y, int colour) {
    if (x >= 0 && x < kSurfaceWidth && y >= 0 && y < kSurfaceHeight) {
      pixels[static_cast<std::size_t>(y) * kSurfaceWidth + x] = static_cast<std::uint8_t>(colour);
    }
  }
  void Segment(int x1, int y1, int x2, int y2, int colour) {
    for (int k = 0; k <= 100; ++k) Set(x1 + (x2 - x1) * k / 100, y1 + (y2 - y1) * k / 100, colour);
  }
};

TEST_P(EachFigure, ShowsItsSketchWithItsFoldsFinishedInOrderAndItsLabelInPlace) {
  const int n = GetParam();
  const Sketch& k = kSketches[static_cast<std::size_t>(n - 1)];
  const SketchFigure expected(n);
  // The sketch itself: six squares, five folds between neighbours, each
  // fold once, and the seed inside the shaded square.
  ASSERT_EQ(expected.cells.size(), 6u);
  std::set<std::array<int, 4>> folds;
  for (const auto& [c1, r1, c2, r2] : k.finish) {
    ASSERT_TRUE(expected.cells.count({c1, r1}) && expected.cells.count({c2, r2}));
    ASSERT_EQ(std::abs(c1 - c2) + std::abs(r1 - r2), 1);
    folds.insert({std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)});
  }
  int neighbours = 0;
  for (const auto& [c, r] : expected.cells) {
    neighbours +=
        static_cast<int>(expected.cells.count({c + 1, r}) + expected.cells.count({c, r + 1}));
  }
  ASSERT_EQ(folds.size(), 5u);
  ASSERT_EQ(neighbours, 5);
  EXPECT_GT(k.seed_dx, 100 * expected.shaded.first);
  EXPECT_LT(k.seed_dx, 100 * expected.shaded.first + 100);
  EXPECT_GT(k.seed_dy, 100 * expected.shaded.second);
  EXPECT_LT(k.seed_dy, 100 * expected.shaded.second + 100);

  NetDrawing d(n);
  int differ = 0;
  std::string first;
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      if (d.At(x, y) == expected.At(x, y)) continue;
      if (differ++ < 5) {
        first += " (" + std::to_string(x) + "," + std::to_string(y) +
                 "): " + std::to_string(d.At(x, y)) + " not " + std::to_string(expected.At(x, y));
      }
    }
  }
  EXPECT_EQ(differ, 0) << "No." << n << ", first pixels:" << first;
}

TEST(DrawNet, FinishingOrderDecidesWhereFoldsMeet) {
  EXPECT_EQ(NetDrawing(2).At(300, 150), 0);   // (X+100, Y+100): a shaded fold last
  EXPECT_EQ(NetDrawing(7).At(300, 150), 8);   // an unshaded fold last
  EXPECT_EQ(NetDrawing(10).At(400, 250), 0);  // (X+200, Y+200): the shaded square's fold last
}

TEST(DrawNet, FigureElevenReachesScreenXOneHundred) {
  NetDrawing d(11);
  for (int y = 251; y < 350; ++y) EXPECT_EQ(d.At(100, y), 9) << y;
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < 100; ++x) ASSERT_EQ(d.At(x, y), 0) << x << "," << y;
  }
  for (int n = 1; n <= 10; ++n) {
    NetDrawing other(n);
    for (int y = 0; y < kSurfaceHeight; ++y) {
      for (int x = 0; x < 200; ++x) {
        const int v = other.At(x, y);
        ASSERT_TRUE(v == 0 || v == 11) << "No." << n << " at " << x << "," << y;  // 11: label
      }
    }
  }
}

TEST(DrawNet, OutlineSidesAreSingleStraightSegments) {
  // The left side of figure 1 is one segment from (X, Y) to (X, Y + 300).
  NetDrawing d(1);
  for (int y = 50; y <= 350; ++y) {
    const int v = d.At(200, y);
    EXPECT_TRUE(v == 9 || v == 0 || v == 8) << y;  // fold ends may recolour it
  }
  EXPECT_EQ(d.At(200, 50), 9);
  EXPECT_EQ(d.At(200, 350), 9);
  EXPECT_EQ(d.At(200, 199), 9);
}

}  // namespace
}  // namespace cubenet

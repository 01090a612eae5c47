#include "problems/nets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "screen/scripted_screen.h"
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

INSTANTIATE_TEST_SUITE_P(OneToEleven, EachFigure, ::testing::Range(1, 12));

TEST(DrawNet, FinishingOrderDecidesWhereFoldsMeet) {
  EXPECT_EQ(NetDrawing(2).At(300, 150), 0);  // (X+100, Y+100): a shaded fold last
  EXPECT_EQ(NetDrawing(7).At(300, 150), 8);  // an unshaded fold last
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

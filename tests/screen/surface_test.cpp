/*
 * Draws lines, boxes, fills, circles and text on fresh surfaces and judges them by reading pixels
 * back through At, against counts, closed formulas or a second drawing. PixelsOf turns a surface
 * into a set of coordinates, which makes results comparable whatever order the pixels were drawn
 * in. ExpectBresenham and MidpointCircle are independent models of the line and circle rules.
 * Several checks rest on two properties of a surface: an untouched pixel reads 0, and a position
 * off the surface reads -1. Drawing that leaves no visible pixel is also expected to leave the
 * surface clean, as IsDirty reports.
 */
#include "screen/surface.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/names.h"

namespace cubenet {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// Scans the whole surface, so the cost is the same for one pixel as for a full one. Clipped pixels
// never appear in the result, and colour 0 would give the background.
Pixels PixelsOf(const Surface& s, int colour) {
  Pixels out;
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      if (s.At(x, y) == colour) out.insert({x, y});
    }
  }
  return out;
}

int Count(const Surface& s, int colour) { return static_cast<int>(PixelsOf(s, colour).size()); }

// Every pixel of a Bresenham line lies within half a pixel of the ideal line
// along its minor axis, one pixel per step of the major axis.
void ExpectBresenham(const Pixels& px, int x1, int y1, int x2, int y2) {
  // The subtraction happens in int and only its result is widened, so callers must keep the end
  // points less than the range of int apart.
  const long long dx = x2 - x1, dy = y2 - y1;
  // An exact diagonal counts as x-major; either axis would do, since both advance by one at every
  // step.
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  std::set<long long> majors;
  for (const auto& [x, y] : px) {
    const long long major = x_major ? x : y;
    // The set refuses a second pixel at the same major step. A missing step goes unnoticed here,
    // which is what lets a clipped line be passed in; callers that need the whole line check the
    // pixel count themselves.
    EXPECT_TRUE(majors.insert(major).second) << "two pixels at one step, " << x << "," << y;
    const long long steps = x_major ? (x - x1) : (y - y1);
    const long long len = x_major ? dx : dy;
    // |minor - ideal| <= 1/2, in whole numbers: |2 len (minor - m0) - 2 steps dm| <= |len|.
    const long long minor_off = x_major ? (y - y1) : (x - x1);
    const long long dm = x_major ? dy : dx;
    // The major axis is the longer one, so a zero length means both ends coincide and the only
    // pixel allowed is that point.
    if (len == 0) {
      EXPECT_EQ(minor_off, 0);
    } else {
      // For (100,100)-(160,117), len is 60 and dm is 17. At x = 102 the ideal offset is 34/60: y =
      // 101 gives |120 - 68| = 52, which passes, while y = 100 gives 68, which fails. An exact
      // half passes on either side, so the rounding direction of ties is left open.
      EXPECT_LE(std::llabs(2 * len * minor_off - 2 * steps * dm), std::llabs(len))
          << "pixel " << x << "," << y;
    }
  }
}

// End points in drawing order, since direction is part of what a line case tests. The FillBox test
// reuses it for two opposite corners.
struct LineCase {
  int x1, y1, x2, y2;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter, so it must
// stay in the same namespace as LineCase.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
}

// GoogleTest requires the names within one instantiation to be unique, so listing the same four
// coordinates twice would clash.
std::string LineName(const LineCase& c) {
  using testing::NameOf;
  return "From" + NameOf(c.x1) + "_" + NameOf(c.y1) + "To" + NameOf(c.x2) + "_" + NameOf(c.y2);
}

class LineDirections : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineDirections, DrawsBothEndsAndOnePixelPerStep) {
  const LineCase c = GetParam();
  Surface s;
  s.DrawLine(c.x1, c.y1, c.x2, c.y2, 7);
  const Pixels px = PixelsOf(s, 7);
  EXPECT_EQ(s.At(c.x1, c.y1), 7);
  EXPECT_EQ(s.At(c.x2, c.y2), 7);
  // Both ends are included: (100,100)-(160,117) has max(60, 17) + 1 = 61 pixels.
  EXPECT_EQ(static_cast<int>(px.size()),
            std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1);
  ExpectBresenham(px, c.x1, c.y1, c.x2, c.y2);
  // 8-connected: every pixel but the ends has two neighbours on the line.
  for (const auto& [x, y] : px) {
    int neighbours = 0;
    for (int ox = -1; ox <= 1; ++ox) {
      for (int oy = -1; oy <= 1; ++oy) {
        if ((ox || oy) && px.count({x + ox, y + oy})) ++neighbours;
      }
    }
    const bool end = (x == c.x1 && y == c.y1) || (x == c.x2 && y == c.y2);
    // An end needs one neighbour, except on the single-point line (5,5)-(5,5), which has none.
    EXPECT_GE(neighbours, end ? (px.size() > 1 ? 1 : 0) : 2) << x << "," << y;
  }
}

// The first eight cases cover the octants, with steps of 60 and 17 in each sign and order; then
// come exact diagonals, surface edges, a single point and a corner-to-corner line. Both ends of a
// new case must lie on the surface, because the test reads them back and counts the full length.
INSTANTIATE_TEST_SUITE_P(EightDirectionsAndAxes, LineDirections,
                         ::testing::Values(LineCase{100, 100, 160, 117},
                                           LineCase{100, 100, 117, 160},
                                           LineCase{100, 100, 40, 117}, LineCase{100, 100, 83, 160},
                                           LineCase{100, 100, 160, 83}, LineCase{100, 100, 117, 40},
                                           LineCase{100, 100, 40, 83}, LineCase{100, 100, 83, 40},
                                           LineCase{10, 10, 60, 60}, LineCase{60, 10, 10, 60},
                                           LineCase{0, 0, 639, 0}, LineCase{639, 399, 639, 0},
                                           LineCase{5, 5, 5, 5}, LineCase{0, 399, 639, 0}),
                         testing::NamedBy(LineName));

// Limited to a horizontal line, where no rounding is involved. A sloping line may settle exact
// ties differently when its ends are swapped.
TEST(DrawLine, ReversedSegmentCoversTheSameAxisPixels) {
  Surface a, b;
  a.DrawLine(80, 80, 180, 80, 7);
  b.DrawLine(180, 80, 80, 80, 7);
  EXPECT_EQ(PixelsOf(a, 7), PixelsOf(b, 7));
}

TEST(DrawLine, ClippedPartMatchesTheSameLineMovedOnScreen) {
  // Drawing is translation-invariant, so the part of a line that runs off
  // the surface must agree, pixel for pixel, with the same line moved so
  // that the part lies on the surface.
  std::mt19937 gen(7);
  // The range reaches well beyond the surface on all sides, so lines get cut at one end, at both,
  // or miss altogether. The fixed seed repeats the same lines on each run, though another standard
  // library may map the generator's output to other coordinates.
  std::uniform_int_distribution<int> coord(-700, 1300);
  for (int n = 0; n < 300; ++n) {
    const int x1 = coord(gen), y1 = coord(gen), x2 = coord(gen), y2 = coord(gen);
    const int sx = std::uniform_int_distribution<int>(-300, 300)(gen);
    const int sy = std::uniform_int_distribution<int>(-200, 200)(gen);
    Surface a, b;
    a.DrawLine(x1, y1, x2, y2, 9);
    b.DrawLine(x1 + sx, y1 + sy, x2 + sx, y2 + sy, 9);
    for (int y = 0; y < kSurfaceHeight; ++y) {
      for (int x = 0; x < kSurfaceWidth; ++x) {
        const int moved = b.At(x + sx, y + sy);
        // A negative value means the moved position is off the second surface, so there is nothing
        // to compare. Background pixels are compared too, which catches extra pixels as well as
        // missing ones.
        if (moved < 0) continue;
        ASSERT_EQ(a.At(x, y), moved)
            << "line " << x1 << "," << y1 << " " << x2 << "," << y2 << " at " << x << "," << y;
      }
    }
    // Offsets are measured from the true, possibly off-surface, start point, so the visible part
    // must still follow the unclipped line.
    ExpectBresenham(PixelsOf(a, 9), x1, y1, x2, y2);
  }
}

TEST(DrawLine, FarOffCoordinatesClipWithoutOverflow) {
  Surface s;
  s.DrawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 7);  // slope exactly 1
  // Steps are counted from INT_MIN, so the diagonal passes through (k, k).
  for (int k = 0; k < kSurfaceHeight; ++k) EXPECT_EQ(s.At(k, k), 7) << k;
  // The surface is wider than it is high, so the diagonal leaves through the bottom after one
  // pixel per row.
  EXPECT_EQ(Count(s, 7), kSurfaceHeight);

  Surface row;
  row.DrawLine(INT_MIN, 0, INT_MAX, 0, 5);
  EXPECT_EQ(Count(row, 5), kSurfaceWidth);

  Surface none;
  none.DrawLine(-10, -10, -5000, -20, 5);
  // The three lines miss in different ways: wholly up and left, vertical in the last int column,
  // and starting right of the surface while its rows overlap it.
  none.DrawLine(INT_MAX, INT_MIN, INT_MAX, INT_MAX, 5);
  none.DrawLine(700, 10, 2000000000, 399, 5);
  EXPECT_EQ(Count(none, 5), 0);
  EXPECT_FALSE(none.IsDirty());
}

TEST(FillBox, IncludesBothCornersInEitherOrder) {
  for (const auto& [x1, y1, x2, y2] :
       std::vector<LineCase>{{495, 27, 550, 47}, {550, 47, 495, 27}, {550, 27, 495, 47}}) {
    Surface s;
    s.FillBox(x1, y1, x2, y2, 13);
    // Both corners are inside: 550 - 495 + 1 = 56 columns and 47 - 27 + 1 = 21 rows.
    EXPECT_EQ(Count(s, 13), 56 * 21);
    EXPECT_EQ(s.At(495, 27), 13);
    EXPECT_EQ(s.At(550, 47), 13);
    EXPECT_EQ(s.At(494, 27), 0);
    EXPECT_EQ(s.At(551, 47), 0);
    EXPECT_EQ(s.At(495, 48), 0);
  }
}

TEST(FillBox, ClipsAtEveryEdge) {
  Surface s;
  s.FillBox(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 3);
  EXPECT_EQ(Count(s, 3), kSurfaceWidth * kSurfaceHeight);
  Surface t;
  t.FillBox(630, 390, 100000, 100000, 3);
  EXPECT_EQ(Count(t, 3), 10 * 10);
  // These boxes end one column before the left edge and start one column past the right, so
  // clamping a coordinate without rejecting the box would paint an edge column.
  t.FillBox(-5, -5, -1, 399, 4);
  t.FillBox(640, 0, 700, 10, 4);
  EXPECT_EQ(Count(t, 4), 0);
  EXPECT_EQ(t.At(-1, 0), -1);
  EXPECT_EQ(t.At(640, 0), -1);
}

TEST(Paint, IsHeldByAOnePixelDiagonalBorder) {
  Surface s;
  // A diamond of four diagonal lines: its border is only 8-connected.
  s.DrawLine(320, 100, 420, 200, 7);
  s.DrawLine(420, 200, 320, 300, 7);
  s.DrawLine(320, 300, 220, 200, 7);
  s.DrawLine(220, 200, 320, 100, 7);
  s.Paint(320, 200, 3, 7);
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      // The lines have slope one, so the border is exactly the pixels at Manhattan distance 100
      // from the centre, such as (370,150) with 50 + 50. A fill that stepped diagonally would slip
      // between them.
      const int d = std::abs(x - 320) + std::abs(y - 200);
      const int expected = d < 100 ? 3 : d == 100 ? 7 : 0;
      ASSERT_EQ(s.At(x, y), expected) << x << "," << y;
    }
  }
}

TEST(Paint, SpreadsThroughOtherColoursUpToTheBorder) {
  Surface s;
  s.FillBox(100, 100, 200, 200, 9);  // the border
  s.FillBox(101, 101, 199, 199, 0);
  // This line cuts the interior in two, so the lower half is reached only if the fill passes
  // through colours other than the border.
  s.DrawLine(101, 150, 199, 150, 8);  // not the border: painted over
  s.FillBox(120, 120, 130, 130, 3);   // already the paint colour
  s.Paint(110, 110, 3, 9);
  EXPECT_EQ(Count(s, 3), 99 * 99);
  EXPECT_EQ(Count(s, 9), 101 * 101 - 99 * 99);
  EXPECT_EQ(Count(s, 8), 0);
}

TEST(Paint, SeedOnTheBorderColourOrOffTheSurfacePaintsNothing) {
  Surface s;
  s.DrawCircle(370, 200, 20, 13);
  // Painting in the border colour itself would not show in the count of 5; the centre still
  // reading 0 below covers this call.
  s.Paint(370, 180, 13, 13);  // the topmost pixel of the circle
  s.Paint(370, 180, 5, 13);
  s.Paint(-1, 10, 5, 13);
  s.Paint(10, 400, 5, 13);
  EXPECT_EQ(Count(s, 5), 0);
  EXPECT_EQ(s.At(370, 200), 0);
}

TEST(Paint, ASecondFillSeededInTheFirstOnesRegionPaintsItsOwn) {
  // As after a slow answer: a disc of 13 filled whole, then a square with a
  // border of 9 drawn over it and filled from a seed inside the disc.
  Surface s;
  s.DrawCircle(370, 200, 140, 13);
  // Paint and border colour are the same here, so painted pixels become border as the fill goes.
  s.Paint(370, 70, 13, 13);
  s.FillBox(300, 150, 400, 250, 9);
  s.FillBox(301, 151, 399, 249, 0);
  s.Paint(310, 160, 3, 9);
  // A third fill, seeded inside the second one's region, with the first
  // fill's border again.
  s.DrawCircle(350, 200, 20, 13);
  s.Paint(350, 200, 5, 13);
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const int dx = x - 370, dy = y - 200;
      const bool disc = dx * dx + dy * dy <= 140 * 140;
      const bool square_inside = x > 300 && x < 400 && y > 150 && y < 250;
      const bool square_border = !square_inside && x >= 300 && x <= 400 && y >= 150 && y <= 250;
      const int sx = x - 350, sy = y - 200;
      const bool small_disc = sx * sx + sy * sy <= 19 * 19;
      const int v = s.At(x, y);
      // Tested from the last shape drawn to the first, because later drawing covers earlier. The
      // radii of 19 and 21, and the gap between 140 and 141, leave out pixels whose side of a
      // circle's edge depends on rounding.
      if (small_disc) {
        ASSERT_EQ(v, 5) << x << "," << y;
      } else if (square_border) {
        ASSERT_EQ(v, 9) << x << "," << y;
      } else if (square_inside) {
        // The small circle's own pixels lie on radius 20 give or take one.
        const bool ring = sx * sx + sy * sy <= 21 * 21;
        if (!ring) {
          ASSERT_EQ(v, 3) << x << "," << y;
        }
      } else if (disc) {
        ASSERT_EQ(v, 13) << x << "," << y;
      } else if (dx * dx + dy * dy > 141 * 141) {
        ASSERT_EQ(v, 0) << x << "," << y;
      }
    }
  }
}

TEST(Paint, FillsTheWholeSurfaceWithoutRecursion) {
  Surface s;
  s.Paint(0, 0, 5, 7);
  EXPECT_EQ(Count(s, 5), kSurfaceWidth * kSurfaceHeight);
  // A comb of one-pixel walls makes one long winding region.
  Surface comb;
  // Walls stand in the odd columns and leave a gap alternately at the bottom (x = 1) and the top
  // (x = 3). The even columns thus form one corridor that runs down, across, up and across again,
  // over the whole width.
  for (int x = 1; x < kSurfaceWidth; x += 2) {
    if ((x / 2) % 2 == 0) {
      comb.DrawLine(x, 0, x, kSurfaceHeight - 2, 7);
    } else {
      comb.DrawLine(x, 1, x, kSurfaceHeight - 1, 7);
    }
  }
  comb.Paint(0, 0, 5, 7);
  EXPECT_EQ(Count(comb, 0), 0);
}

// The textbook midpoint circle, octant by octant with its decision variable.
Pixels MidpointCircle(int cx, int cy, int r) {
  Pixels out;
  // d's sign tells whether the midpoint between the two candidate pixels is inside the circle. For
  // r = 5 it runs -4, -1, 4, 3, plotting (0,5), (1,5), (2,5) and (3,4) before x passes y. Radius 0
  // gives the centre alone.
  int x = 0, y = r, d = 1 - r;
  while (x <= y) {
    for (const auto& [px, py] : std::vector<std::pair<int, int>>{
             {x, y}, {-x, y}, {x, -y}, {-x, -y}, {y, x}, {-y, x}, {y, -x}, {-y, -x}}) {
      out.insert({cx + px, cy + py});
    }
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      // Uses x and y from before this step, so it must come ahead of both changes below.
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
  return out;
}

TEST(DrawCircle, MatchesTheMidpointAlgorithm) {
  // Radius 190 around (320,200) still spans only rows 10 to 390, so no clipping enters the
  // comparison.
  for (int r = 0; r <= 190; ++r) {
    Surface s;
    s.DrawCircle(320, 200, r, 13);
    ASSERT_EQ(PixelsOf(s, 13), MidpointCircle(320, 200, r)) << "radius " << r;
  }
}

TEST(DrawCircle, IsClosedForAFourConnectedFill) {
  for (int r = 2; r <= 150; ++r) {
    Surface s;
    s.DrawCircle(370, 200, r, 13);
    s.Paint(370, 200, 5, 13);
    for (int y = 0; y < kSurfaceHeight; ++y) {
      for (int x = 0; x < kSurfaceWidth; ++x) {
        const int dx = x - 370, dy = y - 200;
        if (dx * dx + dy * dy > (r + 1) * (r + 1)) {
          ASSERT_EQ(s.At(x, y), 0) << "fill leaked at radius " << r;
        }
      }
    }
    // Without this, a fill that painted nothing would pass the leak check.
    EXPECT_GT(Count(s, 5), 0);
  }
}

TEST(DrawCircle, ClipsAndStaysExactFarOff) {
  Surface s;
  s.DrawCircle(-100, 200, 150, 13);  // only its right part is on the surface
  Pixels expected;
  for (const auto& p : MidpointCircle(-100, 200, 150)) {
    if (p.first >= 0 && p.first < kSurfaceWidth && p.second >= 0 && p.second < kSurfaceHeight) {
      expected.insert(p);
    }
  }
  EXPECT_EQ(PixelsOf(s, 13), expected);

  Surface huge;  // a circle far larger than the surface, passing through it
  // The top of the circle is at row 200. Over 320 columns it drops by about 320 * 320 / (2 *
  // 2000000000), far below half a pixel, so the visible part is one full row. The bottom, near
  // 4000000000, does not fit in an int.
  huge.DrawCircle(320, 2000000000, 2000000000 - 200, 13);
  EXPECT_EQ(Count(huge, 13), kSurfaceWidth);
  EXPECT_EQ(huge.At(320, 200), 13);

  Surface none;
  none.DrawCircle(INT_MIN, INT_MIN, 5, 13);
  none.DrawCircle(320, 200, -1, 13);
  EXPECT_FALSE(none.IsDirty());
}

TEST(DrawText, SetsOnlyGlyphPixelsAtEachMagnification) {
  Surface one;
  one.DrawText(0, 0, "OK", 1, 1, 5);
  for (const auto& [mx, my] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 3}, {5, 8}}) {
    Surface s;
    s.FillBox(0, 0, 639, 399, 13);
    s.DrawText(10, 20, "OK", mx, my, 0);
    for (int y = 0; y < 16 * my + 4; ++y) {
      for (int x = 0; x < 16 * mx + 4; ++x) {
        // Maps a magnified pixel back to its glyph pixel. Division truncates towards zero, so
        // without the guard x = 9 at mx = 2 would give -1 / 2 = 0 and count as the first glyph
        // column.
        const int gx = (x - 10) >= 0 ? (x - 10) / mx : -1;
        const int gy = (y - 20) >= 0 ? (y - 20) / my : -1;
        const bool glyph = gx >= 0 && gy >= 0 && gx < 16 && gy < 16 && one.At(gx, gy) == 5;
        ASSERT_EQ(s.At(x, y), glyph ? 0 : 13) << mx << "x" << my << " at " << x << "," << y;
      }
    }
  }
}

TEST(DrawText, FullWidthCharactersAdvanceTwoColumns) {
  EXPECT_EQ(TextColumns("OK"), 2);
  // Three full-width characters of two columns each. A column is 8 pixels at magnification 1,
  // which is why K starts at x = 16 below.
  EXPECT_EQ(TextColumns("○，。"), 6);
  Surface a, b;
  a.DrawText(0, 0, "○K", 1, 1, 7);
  b.DrawText(16, 0, "K", 1, 1, 7);
  for (int y = 0; y < 16; ++y) {
    for (int x = 16; x < 24; ++x) EXPECT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
  }
}

TEST(DrawText, ClipsAtTheEdgesAndPastThem) {
  Surface whole;
  whole.DrawText(100, 100, "No.11", 5, 8, 11);
  // The same label moved so that it runs off the right and bottom edges.
  Surface cut;
  cut.DrawText(410, 280, "No.11", 5, 8, 11);
  for (int y = 280; y < kSurfaceHeight; ++y) {
    for (int x = 410; x < kSurfaceWidth; ++x) {
      // The labels are 410 - 100 = 310 columns and 280 - 100 = 180 rows apart, so (410,399) is
      // compared with (100,219).
      ASSERT_EQ(cut.At(x, y), whole.At(x - 310, y - 180)) << x << "," << y;
    }
  }
  Surface off;
  // The start is 3 below INT_MAX, so adding even one magnified column exceeds int. The next two
  // calls cover text left of the surface and a magnification of zero.
  off.DrawText(INT_MAX - 3, INT_MIN, "No.11", 1000000, 1000000, 11);
  off.DrawText(-100000, 0, "OK", 1, 1, 11);
  off.DrawText(0, 0, "OK", 0, 1, 11);
  EXPECT_FALSE(off.IsDirty());
}

TEST(Surface, TracksTheChangedRectangle) {
  Surface s;
  EXPECT_FALSE(s.IsDirty());
  s.DrawLine(10, 20, 30, 25, 7);
  s.FillBox(100, 5, 101, 6, 7);
  // The result is the smallest rectangle around both shapes, with inclusive corners: x from 10 to
  // 101 and y from 5 to 25. Taking it also resets the dirty state.
  const PixelRect r = s.TakeDirty();
  EXPECT_EQ(r.x1, 10);
  EXPECT_EQ(r.y1, 5);
  EXPECT_EQ(r.x2, 101);
  EXPECT_EQ(r.y2, 25);
  EXPECT_FALSE(s.IsDirty());
}

}  // namespace
}  // namespace cubenet

/*
 * Draws the icon onto a surface at a given size and checks the pixels that result, without
 * consulting the drawing code's own measurements. A flood fill recovers the net's squares as
 * connected regions of face colour, and the layout tests work out side, pitch and line thickness
 * from those regions, so one set of checks serves every size. The conversion to ARGB is tested
 * separately at a single size.
 */
#include "screen/icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "screen/palette.h"
#include "screen/surface.h"
#include "support/names.h"

namespace cubenet {
namespace {

constexpr int kLine = 9;
constexpr int kFace = 8;
constexpr int kShaded = 3;
// The sizes of the installed hicolor icons; 64 is also the window's icon.
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

struct Square {
  int colour;
  int x1, y1, x2, y2;  // bounding box of its inside
  int count;
};

// The 4-connected regions of face colours (the insides of the net's squares).
std::vector<Square> Squares(const Surface& s, int size) {
  // Indexed row first, as seen[y][x], the opposite order to Surface::At(x, y).
  std::vector<std::vector<bool>> seen(size, std::vector<bool>(size, false));
  std::vector<Square> out;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int c = s.At(x, y);
      if (seen[y][x] || (c != kFace && c != kShaded)) continue;
      Square sq{c, x, y, x, y, 0};
      std::vector<std::pair<int, int>> stack = {{x, y}};
      // Pixels are marked when pushed, not when popped; otherwise one reached from two neighbours
      // would be stacked twice and inflate the count.
      seen[y][x] = true;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        ++sq.count;
        sq.x1 = std::min(sq.x1, px), sq.x2 = std::max(sq.x2, px);
        sq.y1 = std::min(sq.y1, py), sq.y2 = std::max(sq.y2, py);
        const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
        for (const auto& n : next) {
          if (n[0] < 0 || n[1] < 0 || n[0] >= size || n[1] >= size) continue;
          if (seen[n[1]][n[0]] || s.At(n[0], n[1]) != c) continue;
          seen[n[1]][n[0]] = true;
          stack.push_back({n[0], n[1]});
        }
      }
      out.push_back(sq);
    }
  }
  return out;
}

class IconTest : public ::testing::TestWithParam<int> {};

// The window systems' icons take the pixels as 0xAARRGGBB: the background
// transparent, every other pixel opaque in its palette colour.
TEST(IconArgb, IsTransparentOnTheBackgroundAndOpaqueInThePalettesColours) {
  Surface s;
  s.Clear(0);
  DrawIcon(s, 48);
  int opaque = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      const std::uint32_t argb = IconArgbAt(s, x, y);
      const int index = s.At(x, y);
      if (index == 0) {
        EXPECT_EQ(argb, 0u);
        continue;
      }
      ++opaque;
      const Rgb c = kPalette[static_cast<std::size_t>(index)];
      // An entry with r 0x12, g 0x34 and b 0x56 must come out as 0xFF123456.
      EXPECT_EQ(argb, 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b);
    }
  }
  // Without this, an icon left entirely blank would pass the loop above.
  EXPECT_GT(opaque, 0);
  EXPECT_EQ(IconArgbAt(s, -1, 0), 0u);
}

TEST_P(IconTest, StaysInsideItsSquareAndUsesOnlyTheNetColours) {
  const int size = GetParam();
  Surface s;
  // Colour 5 is none of the icon's colours, so it exposes both a pixel painted outside the square
  // and one left unpainted inside it.
  s.Clear(5);
  DrawIcon(s, size);
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const int c = s.At(x, y);
      if (x < size && y < size) {
        EXPECT_TRUE(c == 0 || c == kLine || c == kFace || c == kShaded)
            << "colour " << c << " at " << x << "," << y;
      } else {
        ASSERT_EQ(c, 5) << "written outside the icon at " << x << "," << y;
      }
    }
  }
}

TEST_P(IconTest, IsACrossOfSixEqualSquaresWithTheSecondRowFirstShaded) {
  const int size = GetParam();
  Surface s;
  DrawIcon(s, size);
  std::vector<Square> squares = Squares(s, size);
  // Fatal, because squares[0] and the iterator pair further down need a non-empty list.
  ASSERT_EQ(squares.size(), 6u);
  const int side = squares[0].x2 - squares[0].x1 + 1;
  ASSERT_GE(side, 2);
  for (const Square& sq : squares) {
    EXPECT_EQ(sq.x2 - sq.x1 + 1, side);
    EXPECT_EQ(sq.y2 - sq.y1 + 1, side);
    // A side of 10 needs 100 pixels; a hole or notch keeps the bounding box but lowers the count.
    EXPECT_EQ(sq.count, side * side) << "a square's inside is not solid";
  }
  // Place each square on the grid of the net by its pitch, the least step
  // between two squares' left sides.
  std::set<int> lefts;
  for (const Square& sq : squares) lefts.insert(sq.x1);
  // With left sides at 5, 17, 29 and 41 the pitch is 12, and a square at 29 falls in column (29 -
  // 5) / 12 = 2. The set drops repeated left sides, so no step is zero.
  int pitch = size;
  for (auto a = lefts.begin(), b = std::next(a); b != lefts.end(); ++a, ++b) {
    pitch = std::min(pitch, *b - *a);
  }
  ASSERT_GT(pitch, side) << "squares without a line between them";
  // The least x and least y come from different squares, since the cross has nothing at its grid
  // corner (0, 0).
  const int gx = std::min_element(squares.begin(), squares.end(), [](auto& a, auto& b) {
                   return a.x1 < b.x1;
                 })->x1;
  const int gy = std::min_element(squares.begin(), squares.end(), [](auto& a, auto& b) {
                   return a.y1 < b.y1;
                 })->y1;
  std::set<std::pair<int, int>> cells, shaded;
  for (const Square& sq : squares) {
    EXPECT_EQ((sq.x1 - gx) % pitch, 0);
    EXPECT_EQ((sq.y1 - gy) % pitch, 0);
    cells.insert({(sq.x1 - gx) / pitch, (sq.y1 - gy) / pitch});
    if (sq.colour == kShaded) shaded.insert({(sq.x1 - gx) / pitch, (sq.y1 - gy) / pitch});
  }
  const std::set<std::pair<int, int>> cross = {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 2}};
  EXPECT_EQ(cells, cross);
  EXPECT_EQ(shaded, (std::set<std::pair<int, int>>{{0, 1}}));
}

TEST_P(IconTest, LinesAreEvenAndTheNetIsCentred) {
  const int size = GetParam();
  Surface s;
  DrawIcon(s, size);
  // The bounds start inside out, so the first pixel that is not background sets all four.
  int x1 = size, y1 = size, x2 = -1, y2 = -1;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (s.At(x, y) == 0) continue;
      x1 = std::min(x1, x), x2 = std::max(x2, x);
      y1 = std::min(y1, y), y2 = std::max(y2, y);
    }
  }
  // A difference of one is allowed because an odd number of spare pixels cannot be split equally.
  EXPECT_LE(std::abs(x1 - (size - 1 - x2)), 1) << "left and right margins";
  EXPECT_LE(std::abs(y1 - (size - 1 - y2)), 1) << "top and bottom margins";
  if (size >= 32) {
    EXPECT_GE(std::min(x1, y1), size / 16) << "no room around the net";
  }
  // Along the middle row: outline, inside, line, inside, ... each line as
  // thick as the outline, and thin beside the squares.
  const std::vector<Square> squares = Squares(s, size);
  int row = -1, thick = 0, side = 0;
  for (const Square& sq : squares) {
    if (sq.colour != kShaded) continue;
    row = (sq.y1 + sq.y2) / 2;
    // The shaded square is in the leftmost column, so the gap from the net's left edge to its
    // inside is the outline's thickness.
    thick = sq.x1 - x1;
    side = sq.x2 - sq.x1 + 1;
  }
  ASSERT_GE(row, 0);
  EXPECT_GE(thick, 1);
  // For a side below 4 the quarter rounds down to 0, so the limit is raised to one pixel.
  EXPECT_LE(thick, std::max(1, side / 4));
  std::vector<int> runs;  // lengths of the line-coloured runs along the row
  int run = 0;
  for (int x = 0; x < size; ++x) {
    if (s.At(x, row) == kLine) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  // The loop closes a run only at a pixel of another colour, so a line touching the icon's right
  // edge is still open here.
  if (run > 0) runs.push_back(run);
  ASSERT_EQ(runs.size(), 5u) << "four squares side by side have five lines";
  for (int r : runs) EXPECT_EQ(r, thick);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconTest, ::testing::ValuesIn(kSizes),
                         testing::NamedBy([](int size) { return "Size" + std::to_string(size); }));

}  // namespace
}  // namespace cubenet

#pragma once

// What the tests of both folds (the explorer's and the fold mode's) check in
// the work area: the frames recorded with what they changed, the 切る
// legend and the margin that a fold keeps clear of, and the closed cube
// that a fold starts from or ends in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cube/cube.h"
#include "screen/surface.h"

namespace cubenet::testing {

// A fold's frames as the screen showed them, and the clock at each.
struct FoldRecord {
  Surface before;  // the screen when OK is clicked
  std::vector<Surface> frames;
  std::vector<std::int64_t> times;
  int top_changes = 0;
  // Pixels changed round the legend, or drawn in the margin of the work
  // area's edges.
  int legend_changes = 0, in_margin = 0;
};

// A margin of four pixels, kept at the work area's edges and round the
// legend.
inline constexpr int kMargin = 4;
// The legend as the cube figure draws it: its bar from (0, 79) to (20, 81),
// its two full-width characters from (25, 73).
inline constexpr PixelRect kLegend{0, 73, 25 + 2 * 16 - 1, 73 + 16 - 1};

inline bool RoundTheLegend(int x, int y) {
  return x >= kLegend.x1 && x <= kLegend.x2 + kMargin && y >= kLegend.y1 - kMargin &&
         y <= kLegend.y2 + kMargin;
}

inline bool InTheMargin(int x, int y) {
  return y >= 50 && !RoundTheLegend(x, y) &&
         (x < kMargin || x > 639 - kMargin || y < 50 + kMargin || y > 399 - kMargin);
}

// The origin of a closed cube drawn alone in the work area at the cube's
// own size: from the left of edge 1 and the top of edge 8, each a stroke of
// three pixels.
inline std::pair<int, int> CubeOrigin(const Surface& s) {
  int left = kSurfaceWidth, top = kSurfaceHeight;
  for (int y = 50; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      if (s.At(x, y) == 0 || RoundTheLegend(x, y)) continue;
      left = std::min(left, x);
      top = std::min(top, y);
    }
  }
  return {left + 51, top + 1};
}

// Checks that `s` shows the closed cube with the cuts of `pattern` at the
// origin (X, Y) and nothing else in the work area but the legend: cut edges
// in colour 11, the others in 7 (hidden ones a shade dimmer), the bottom
// face shaded (3).
inline void ExpectClosedCube(const Surface& s, int X, int Y, const std::string& pattern) {
  constexpr int kCut = 11, kUncut = 7, kShaded = 3;
  for (int n = 1; n <= 12; ++n) {
    const Offset a = kCorners[static_cast<std::size_t>(EdgeOf(n).from)];
    const Offset b = kCorners[static_cast<std::size_t>(EdgeOf(n).to)];
    const int want = (pattern[static_cast<std::size_t>(n - 1)] == '1' ? kCut : kUncut) -
                     (EdgeOf(n).hidden ? 1 : 0);
    // Two fifths of the way along: no other edge crosses there.
    EXPECT_EQ(s.At(X + a.dx + (b.dx - a.dx) * 2 / 5, Y + a.dy + (b.dy - a.dy) * 2 / 5), want)
        << "edge " << n;
  }
  EXPECT_EQ(s.At(X + 25, Y + 125), kShaded);  // the bottom face
  for (int y = 50; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const bool in_box = x >= X - 51 && x <= X + 101 && y >= Y - 1 && y <= Y + 151;
      if (!in_box && !RoundTheLegend(x, y)) {
        ASSERT_EQ(s.At(x, y), 0) << x << "," << y;
      }
    }
  }
}

}  // namespace cubenet::testing

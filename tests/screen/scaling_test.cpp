#include "screen/scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace cubenet {
namespace {

struct ScaleCase {
  ScaledPlacement at;
  PixelRect r;
  int window_w, window_h, bpp;
};

// Surface index (x * 7 + y * 13) % 251, so every pixel is told apart from
// its neighbours; the table maps index i to a value whose low bytes all
// differ from the sentinel.
class ScaleToWindowCases : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleToWindowCases, WritesEachWindowPixelFromItsSurfacePixelAndNothingElse) {
  const ScaleCase c = GetParam();
  std::vector<std::uint8_t> surface(static_cast<std::size_t>(kSurfaceWidth) * kSurfaceHeight);
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      surface[static_cast<std::size_t>(y) * kSurfaceWidth + x] =
          static_cast<std::uint8_t>((x * 7 + y * 13) % 251);
    }
  }
  PixelLut lut{};
  for (std::size_t i = 0; i < lut.size(); ++i) {
    lut[i] = 0x01010101u * static_cast<std::uint32_t>(i + 1);
  }
  constexpr std::uint8_t kSentinel = 0xEE;
  const int pitch = c.window_w * c.bpp + 5;  // rows padded, as some windows are
  std::vector<std::uint8_t> window(static_cast<std::size_t>(pitch) * c.window_h, kSentinel);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(kSurfaceWidth) * c.at.scale);

  const PixelRect w =
      ScaleToWindow(surface.data(), c.r, c.at, lut,
                    {window.data(), c.window_w, c.window_h, pitch, c.bpp}, row.data());

  const int s = c.at.scale;
  const PixelRect expected{std::max(0, c.at.origin_x + c.r.x1 * s),
                           std::max(0, c.at.origin_y + c.r.y1 * s),
                           std::min(c.window_w - 1, c.at.origin_x + (c.r.x2 + 1) * s - 1),
                           std::min(c.window_h - 1, c.at.origin_y + (c.r.y2 + 1) * s - 1)};
  ASSERT_EQ(w.Empty(), expected.Empty());
  if (!expected.Empty()) {
    EXPECT_EQ(w.x1, expected.x1);
    EXPECT_EQ(w.y1, expected.y1);
    EXPECT_EQ(w.x2, expected.x2);
    EXPECT_EQ(w.y2, expected.y2);
  }
  int wrong = 0;
  for (int wy = 0; wy < c.window_h; ++wy) {
    for (int wx = 0; wx < pitch / c.bpp; ++wx) {
      const std::uint8_t* px = window.data() + static_cast<std::size_t>(wy) * pitch +
                               static_cast<std::size_t>(wx) * c.bpp;
      const bool inside = !w.Empty() && wx >= w.x1 && wx <= w.x2 && wy >= w.y1 && wy <= w.y2;
      for (int b = 0; b < c.bpp; ++b) {
        std::uint8_t want = kSentinel;
        if (inside) {
          const int sx = (wx - c.at.origin_x) / s;
          const int sy = (wy - c.at.origin_y) / s;
          const std::uint32_t v = lut[surface[static_cast<std::size_t>(sy) * kSurfaceWidth + sx]];
          std::uint8_t bytes[4];
          std::memcpy(bytes, &v, 4);
          want = bytes[b];
        }
        if (px[b] != want && ++wrong <= 5) {
          ADD_FAILURE() << "window pixel " << wx << "," << wy << " byte " << b;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

constexpr PixelRect kWhole{0, 0, kSurfaceWidth - 1, kSurfaceHeight - 1};
constexpr PixelRect kEdge{130, 79, 181, 81};  // about the size of one redrawn edge

INSTANTIATE_TEST_SUITE_P(
    Placements, ScaleToWindowCases,
    ::testing::Values(
        ScaleCase{{1, 0, 0}, kWhole, 640, 400, 4}, ScaleCase{{2, 0, 0}, kWhole, 1280, 800, 4},
        ScaleCase{{3, 0, 0}, kWhole, 1920, 1200, 4},
        // A larger window: the surface centred, the border left alone.
        ScaleCase{{2, 37, 11}, kWhole, 1355, 823, 4}, ScaleCase{{3, 5, 2}, kEdge, 1930, 1204, 4},
        ScaleCase{{1, 0, 0}, kEdge, 640, 400, 4}, ScaleCase{{1, 0, 0}, {5, 7, 5, 7}, 640, 400, 4},
        // A window smaller than the surface: clipped on every side.
        ScaleCase{{2, -50, -30}, kWhole, 700, 500, 4},
        ScaleCase{{1, -10, -10}, {0, 0, 8, 8}, 300, 200, 4},
        // Nothing of the rectangle inside the window.
        ScaleCase{{1, 0, 0}, {600, 350, 639, 399}, 500, 300, 4},
        // Narrower pixels.
        ScaleCase{{2, 3, 1}, kEdge, 1290, 802, 3}, ScaleCase{{1, 0, 0}, kWhole, 640, 400, 2}));

}  // namespace
}  // namespace cubenet

/*
 * Checks how the 640 by 400 surface is placed in a window, copied there in square blocks, mapped
 * back from window pixels, and kept up to date in a copy. Most tests take a case struct through a
 * gtest parameter suite, with a PrintTo for failure messages and a function that makes the test's
 * name. The expected results are either worked out by hand in the case tables or recomputed pixel
 * by pixel inside the test. The last tests cover the limits: scales under 1, window sizes at the
 * ends of int, and rectangles that reach beyond the surface.
 */
#include "screen/scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/names.h"

namespace cubenet {
namespace {

struct ScaleCase {
  ScaledPlacement at;
  PixelRect r;
  // bpp counts bytes per pixel, not bits: the test multiplies it by the window's width to get the
  // length of a row.
  int window_w, window_h, bpp;
};

using testing::NameOf;

// Gtest takes only letters, digits and underscores in a parameter's name, and an origin can be
// negative, so the origins go through NameOf while the scale is printed directly.
std::string PlacementName(const ScaledPlacement& at) {
  return "Scale" + std::to_string(at.scale) + "At" + NameOf(at.origin_x) + "_" +
         NameOf(at.origin_y);
}

// Gtest finds this by argument-dependent lookup, so it has to stay in the namespace of ScaleCase;
// without it a failure would show the struct as raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) {
  *os << "scale " << c.at.scale << " at (" << c.at.origin_x << "," << c.at.origin_y << "), ("
      << c.r.x1 << "," << c.r.y1 << ")-(" << c.r.x2 << "," << c.r.y2 << ") into " << c.window_w
      << "x" << c.window_h << "x" << c.bpp;
}

// Names within one suite must differ, so the rectangle, window size and pixel size are all part of
// the name: several cases share a placement and differ only in those.
std::string ScaleName(const ScaleCase& c) {
  const bool whole =
      c.r.x1 == 0 && c.r.y1 == 0 && c.r.x2 == kSurfaceWidth - 1 && c.r.y2 == kSurfaceHeight - 1;
  const std::string rect = whole ? "Whole"
                                 : "Rect" + NameOf(c.r.x1) + "_" + NameOf(c.r.y1) + "To" +
                                       NameOf(c.r.x2) + "_" + NameOf(c.r.y2);
  return PlacementName(c.at) + rect + "Window" + std::to_string(c.window_w) + "x" +
         std::to_string(c.window_h) + "Bytes" + std::to_string(c.bpp);
}

// Surface index (x * 7 + y * 13) % 251, so every pixel is told apart from
// its neighbours; the table maps index i to a value whose low bytes all
// differ from the sentinel.
class ScaleToWindowCases : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleToWindowCases, WritesEachWindowPixelFromItsSurfacePixelAndNothingElse) {
  const ScaleCase c = GetParam();
  std::vector<std::uint8_t> surface(static_cast<std::size_t>(kSurfaceWidth) * kSurfaceHeight);
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      // One step right adds 7 and one step down adds 13, modulo 251, so a copy that is off by one
      // column or row shows other indices.
      surface[static_cast<std::size_t>(y) * kSurfaceWidth + x] =
          static_cast<std::uint8_t>((x * 7 + y * 13) % 251);
    }
  }
  PixelLut lut{};
  for (std::size_t i = 0; i < lut.size(); ++i) {
    // The four bytes of a value are equal, 0x01010101 for index 0 up to 0xFBFBFBFB for index 250,
    // the largest in this surface, so the expected bytes are the same on either byte order.
    lut[i] = 0x01010101u * static_cast<std::uint32_t>(i + 1);
  }
  constexpr std::uint8_t kSentinel = 0xEE;
  const int pitch = c.window_w * c.bpp + 5;  // rows padded, as some windows are
  std::vector<std::uint8_t> window(static_cast<std::size_t>(pitch) * c.window_h, kSentinel);
  // The caller supplies this buffer; it has room for a whole surface row at the case's scale, 1920
  // values at scale 3.
  std::vector<std::uint32_t> row(static_cast<std::size_t>(kSurfaceWidth) * c.at.scale);

  const PixelRect w =
      ScaleToWindow(surface.data(), c.r, c.at, lut,
                    {window.data(), c.window_w, c.window_h, pitch, c.bpp}, row.data());

  const int s = c.at.scale;
  // The right and bottom ends are the last pixel of the last block, hence (x2 + 1) * s - 1. For
  // kEdge at scale 3 from (5, 2), x runs from 5 + 390 = 395 to 5 + 546 - 1 = 550, which is 52
  // blocks of 3. Clipping can cross the corners: columns 600 to 639 in a window 500 wide give 600
  // to 499, an empty rectangle.
  const PixelRect expected{std::max(0, c.at.origin_x + c.r.x1 * s),
                           std::max(0, c.at.origin_y + c.r.y1 * s),
                           std::min(c.window_w - 1, c.at.origin_x + (c.r.x2 + 1) * s - 1),
                           std::min(c.window_h - 1, c.at.origin_y + (c.r.y2 + 1) * s - 1)};
  ASSERT_EQ(w.Empty(), expected.Empty());
  // Corners are compared only for a rectangle that holds something; of an empty one the test asks
  // no particular corners.
  if (!expected.Empty()) {
    EXPECT_EQ(w.x1, expected.x1);
    EXPECT_EQ(w.y1, expected.y1);
    EXPECT_EQ(w.x2, expected.x2);
    EXPECT_EQ(w.y2, expected.y2);
  }
  int wrong = 0;
  for (int wy = 0; wy < c.window_h; ++wy) {
    // Runs past window_w into the row's padding: its 5 bytes hold one more pixel of 3 or 4 bytes,
    // or two of 2 bytes, and these must still hold the sentinel.
    for (int wx = 0; wx < pitch / c.bpp; ++wx) {
      const std::uint8_t* px = window.data() + static_cast<std::size_t>(wy) * pitch +
                               static_cast<std::size_t>(wx) * c.bpp;
      const bool inside = !w.Empty() && wx >= w.x1 && wx <= w.x2 && wy >= w.y1 && wy <= w.y2;
      for (int b = 0; b < c.bpp; ++b) {
        std::uint8_t want = kSentinel;
        if (inside) {
          // Inside the written rectangle wx is never left of the origin, so the division rounds
          // down as needed. With the origin at -50 and scale 2, window column 0 shows surface
          // column 50 / 2 = 25.
          const int sx = (wx - c.at.origin_x) / s;
          const int sy = (wy - c.at.origin_y) / s;
          const std::uint32_t v = lut[surface[static_cast<std::size_t>(sy) * kSurfaceWidth + sx]];
          std::uint8_t bytes[4];
          // Takes the value's bytes in memory order; a target of 2 or 3 bytes per pixel is
          // expected to hold the first 2 or 3 of them.
          std::memcpy(bytes, &v, 4);
          want = bytes[b];
        }
        // Counts each wrong byte but reports just the first five, so that one shifted row doesn't
        // flood the log.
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

// The braces with three numbers give a whole scale and an origin; the picture's size follows from
// the scale.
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
        ScaleCase{{2, 3, 1}, kEdge, 1290, 802, 3}, ScaleCase{{1, 0, 0}, kWhole, 640, 400, 2}),
    testing::NamedBy(ScaleName));

struct PlaceCase {
  int window_w, window_h;
  // Only the scale and the origin are compared, not the width and height that follow from them.
  ScaledPlacement want;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << "window " << c.window_w << "x" << c.window_h << ": scale " << c.want.scale << " at ("
      << c.want.origin_x << "," << c.want.origin_y << ")";
}

// The expected placement is part of the name, so changing an expectation also renames its test,
// which matters to filters that select it by name.
std::string PlaceName(const PlaceCase& c) {
  return "Window" + std::to_string(c.window_w) + "x" + std::to_string(c.window_h) +
         PlacementName(c.want);
}

class PlaceInWindowCases : public ::testing::TestWithParam<PlaceCase> {};

// The scale is the smaller of the two whole quotients, but at least 1, and each origin is half of
// what is left over. For 1080 by 2340 the quotients are 1 and 5, so scale 1 at (440 / 2, 1940 / 2)
// = (220, 970). An odd remainder drops its half: 1279 leaves 639, and the origin is 319. A window
// of 500 leaves -140, so the origin is -70.
TEST_P(PlaceInWindowCases, TakesTheLargestWholeScaleThatFitsAndCentres) {
  const PlaceCase c = GetParam();
  const ScaledPlacement at = PlaceInWindow(c.window_w, c.window_h);
  EXPECT_EQ(at.scale, c.want.scale);
  EXPECT_EQ(at.origin_x, c.want.origin_x);
  EXPECT_EQ(at.origin_y, c.want.origin_y);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PlaceInWindowCases,
    ::testing::Values(PlaceCase{640, 400, {1, 0, 0}}, PlaceCase{1279, 799, {1, 319, 199}},
                      PlaceCase{1280, 800, {2, 0, 0}}, PlaceCase{1280, 1199, {2, 0, 199}},
                      // The narrower side decides: a tall phone, a wide monitor.
                      PlaceCase{1080, 2340, {1, 220, 970}}, PlaceCase{3840, 1080, {2, 1280, 140}},
                      PlaceCase{1921, 1201, {3, 0, 0}},
                      // Smaller than the surface: scale 1, hanging over both sides.
                      PlaceCase{500, 300, {1, -70, -50}}, PlaceCase{0, 0, {1, -320, -200}}),
    testing::NamedBy(PlaceName));

// Worked out by hand: the scale at which the inside and the frame fit the
// usable area, and the framed window centred in it.
struct FirstWindowCase {
  const char* name;
  // The frame's sizes are totals for both sides together, and are taken off the area before the
  // scale is chosen.
  int area_x, area_y, area_w, area_h, frame_w, frame_h;
  // x and y place the outer corner of the framed window, while inside_w and inside_h leave the
  // frame out.
  FirstWindow want;
};

TEST(PlaceFirstWindow, FitsTheFrameToTheUsableAreaAndCentresTheFramedWindow) {
  // The second monitor, traced: (1920 - 16) / 640 and (1080 - 56) / 400 both give 2, so the framed
  // window is 1296 by 856. Half the space left over is 312 by 112, which added to the area's
  // corner (100, 50) gives (412, 162). Where the framed window is larger than the area, as 656 by
  // 456 in 600 by 300, it starts at the area's corner instead of being centred to the left of it
  // and above.
  const FirstWindowCase cases[] = {
      {"no frame, an exact fit", 0, 0, 1280, 800, 0, 0, {0, 0, 1280, 800}},
      {"the frame takes it down to scale 1", 0, 0, 1280, 800, 16, 56, {312, 172, 640, 400}},
      {"a second monitor less a taskbar", 100, 50, 1920, 1080, 16, 56, {412, 162, 1280, 800}},
      {"an area smaller than the surface", 10, 20, 600, 300, 16, 56, {10, 20, 640, 400}},
      {"a 4K screen", 0, 0, 3840, 2160, 16, 56, {312, 52, 3200, 2000}},
  };
  for (const FirstWindowCase& c : cases) {
    const FirstWindow w =
        PlaceFirstWindow(c.area_x, c.area_y, c.area_w, c.area_h, c.frame_w, c.frame_h);
    EXPECT_EQ(w.x, c.want.x) << c.name;
    EXPECT_EQ(w.y, c.want.y) << c.name;
    EXPECT_EQ(w.inside_w, c.want.inside_w) << c.name;
    EXPECT_EQ(w.inside_h, c.want.inside_h) << c.name;
  }
}

struct PointCase {
  ScaledPlacement at;
  int wx, wy;
  // Both coordinates are -1 for a pixel off the surface, even when it is off along one side only.
  SurfacePoint want;
};

void PrintTo(const PointCase& c, std::ostream* os) {
  *os << "window pixel (" << c.wx << "," << c.wy << ") at scale " << c.at.scale << " from ("
      << c.at.origin_x << "," << c.at.origin_y << "): surface (" << c.want.x << "," << c.want.y
      << ")";
}

std::string PointName(const PointCase& c) {
  const std::string want =
      c.want.x < 0 ? "OffTheSurface" : "Surface" + NameOf(c.want.x) + "_" + NameOf(c.want.y);
  return PlacementName(c.at) + "Pixel" + NameOf(c.wx) + "_" + NameOf(c.wy) + want;
}

class SurfacePointAtCases : public ::testing::TestWithParam<PointCase> {};

// At scale 3 from x = 10, pixel 12 gives 2 / 3 = 0 and pixel 13 gives 3 / 3 = 1. Pixel 9 shows why
// the margin needs a check of its own: -1 / 3 is 0 in C++, so division alone would put it in
// column 0.
TEST_P(SurfacePointAtCases, MapsEachWindowPixelToTheSurfacePixelItShows) {
  const PointCase c = GetParam();
  const SurfacePoint p = SurfacePointAt(c.at, c.wx, c.wy);
  EXPECT_EQ(p.x, c.want.x);
  EXPECT_EQ(p.y, c.want.y);
}

INSTANTIATE_TEST_SUITE_P(
    Points, SurfacePointAtCases,
    ::testing::Values(
        PointCase{{1, 0, 0}, 0, 0, {0, 0}}, PointCase{{1, 0, 0}, 639, 399, {639, 399}},
        PointCase{{1, 0, 0}, 640, 10, {-1, -1}}, PointCase{{1, 0, 0}, 10, 400, {-1, -1}},
        PointCase{{1, 0, 0}, -1, 10, {-1, -1}},
        // Every window pixel of a scaled block gives its surface pixel.
        PointCase{{3, 10, 20}, 10, 20, {0, 0}}, PointCase{{3, 10, 20}, 12, 22, {0, 0}},
        PointCase{{3, 10, 20}, 13, 23, {1, 1}}, PointCase{{3, 10, 20}, 1929, 1219, {639, 399}},
        // The margins around a centred surface are off it.
        PointCase{{3, 10, 20}, 9, 100, {-1, -1}}, PointCase{{3, 10, 20}, 100, 19, {-1, -1}},
        PointCase{{3, 10, 20}, 1930, 100, {-1, -1}}, PointCase{{3, 10, 20}, 100, 1220, {-1, -1}},
        // A surface larger than the window: its hidden part is still mapped.
        PointCase{{1, -70, -50}, 0, 0, {70, 50}}),
    testing::NamedBy(PointName));

// UpdateCopy: a copy that showed an older surface, surface pixels changed
// here and there (some to an index of the same window pixel, some outside
// the rectangle asked for); the copy after the call and the rectangle
// returned against the changes counted pixel by pixel.
struct CopyCase {
  // Used as the gtest name as it stands, so letters, digits and underscores only, and a different
  // one for each case.
  const char* name;
  PixelRect r;
  // Surface pixels given a new index: x, y, and 1 where the new index gives
  // the same window pixel.
  std::vector<std::array<int, 3>> changed;
};

class UpdateCopyCases : public ::testing::TestWithParam<CopyCase> {};

TEST_P(UpdateCopyCases, WritesTheRectangleAndReturnsTheSmallestBoxOfWhatChanged) {
  const CopyCase& c = GetParam();
  // Indices 0 to 9 and 10 to 19 give the same ten window pixels.
  PixelLut lut{};
  for (int i = 0; i < 256; ++i)
    lut[i] = 0xFF000000u | static_cast<std::uint32_t>(i % 10) * 0x10101u;
  std::vector<std::uint8_t> surface(static_cast<std::size_t>(kSurfaceWidth) * kSurfaceHeight);
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x)
      surface[y * kSurfaceWidth + x] = static_cast<std::uint8_t>((x * 3 + y * 7) % 20);
  }
  std::vector<std::uint32_t> copy(surface.size());
  // The copy is filled before the changes below are made to the surface, so afterwards it is out
  // of date at exactly those pixels.
  for (std::size_t i = 0; i < copy.size(); ++i) copy[i] = lut[surface[i]];
  for (const auto& [x, y, same] : c.changed) {
    std::uint8_t& v = surface[y * kSurfaceWidth + x];
    // Adding 10 modulo 20 keeps the remainder by 10 and so the window pixel, as 15 becomes 5;
    // adding 1 changes it, as 19 becomes 0. A pixel listed twice with a shift of 10 would end up
    // unchanged, so list each once per case.
    v = static_cast<std::uint8_t>((v + (same != 0 ? 10 : 1)) % 20);
  }
  // Starts as the outdated copy and is corrected only inside r, so a change outside r is expected
  // to keep its old window pixel.
  std::vector<std::uint32_t> want = copy;
  // Starts with its corners crossed, so the first changed pixel sets all four sides, and with no
  // change the box stays empty. In the one-row case it becomes 17 to 17, then 17 to 600.
  PixelRect box{kSurfaceWidth, kSurfaceHeight, -1, -1};
  for (int y = c.r.y1; y <= c.r.y2; ++y) {
    for (int x = c.r.x1; x <= c.r.x2; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kSurfaceWidth + x;
      if (want[i] == lut[surface[i]]) continue;
      want[i] = lut[surface[i]];
      box = {std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x), std::max(box.y2, y)};
    }
  }
  const PixelRect got = UpdateCopy(surface.data(), c.r, lut, copy.data());
  // A copy of the indices themselves changes where the index did.
  std::vector<std::uint8_t> indices(surface.size());
  // Filler that doesn't depend on the surface. It stays in place outside r, where the call must
  // leave it alone.
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i % 7);
  for (int y = c.r.y1; y <= c.r.y2; ++y) {
    for (int x = c.r.x1; x <= c.r.x2; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kSurfaceWidth + x;
      indices[i] = surface[i];
    }
  }
  for (const auto& [x, y, same] : c.changed) {
    const std::size_t i = static_cast<std::size_t>(y) * kSurfaceWidth + x;
    if (x >= c.r.x1 && x <= c.r.x2 && y >= c.r.y1 && y <= c.r.y2) {
      // Undoes the shift to recover the index from before the change. The 20 keeps the sum from
      // going negative: an index now 0 that was raised by 1 gives 19.
      indices[i] = static_cast<std::uint8_t>((surface[i] + 20 - (same != 0 ? 10 : 1)) % 20);
    }
  }
  std::vector<std::uint8_t> want_indices = indices;
  // Can be larger than box, since here a new index counts even when its window pixel is the same.
  // With changes left alone outside the rectangle, box is (120, 111) to (181, 180), but the pixel
  // at (190, 190) stretches this one to (190, 190).
  PixelRect index_box{kSurfaceWidth, kSurfaceHeight, -1, -1};
  for (int y = c.r.y1; y <= c.r.y2; ++y) {
    for (int x = c.r.x1; x <= c.r.x2; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kSurfaceWidth + x;
      if (want_indices[i] == surface[i]) continue;
      want_indices[i] = surface[i];
      index_box = {std::min(index_box.x1, x), std::min(index_box.y1, y), std::max(index_box.x2, x),
                   std::max(index_box.y2, y)};
    }
  }
  const PixelRect got_indices = UpdateCopy(surface.data(), c.r, SameIndex{}, indices.data());
  EXPECT_TRUE(indices == want_indices);
  EXPECT_EQ(got_indices.Empty(), index_box.Empty());
  if (!index_box.Empty()) {
    EXPECT_EQ(got_indices.x1, index_box.x1);
    EXPECT_EQ(got_indices.y1, index_box.y1);
    EXPECT_EQ(got_indices.x2, index_box.x2);
    EXPECT_EQ(got_indices.y2, index_box.y2);
  }
  EXPECT_TRUE(copy == want);
  if (box.Empty()) {
    EXPECT_TRUE(got.Empty());
  } else {
    EXPECT_EQ(got.x1, box.x1);
    EXPECT_EQ(got.y1, box.y1);
    EXPECT_EQ(got.x2, box.x2);
    EXPECT_EQ(got.y2, box.y2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, UpdateCopyCases,
    ::testing::Values(
        CopyCase{"Nothing", {0, 0, kSurfaceWidth - 1, kSurfaceHeight - 1}, {}},
        CopyCase{"OnePixel", {0, 50, kSurfaceWidth - 1, kSurfaceHeight - 1}, {{300, 200, 0}}},
        CopyCase{"TheSameWindowPixelsOnly",
                 {0, 0, kSurfaceWidth - 1, kSurfaceHeight - 1},
                 {{0, 0, 1}, {10, 10, 1}, {639, 399, 1}}},
        CopyCase{"TheFourCornersOfTheRectangle",
                 {20, 30, 99, 79},
                 {{20, 30, 0}, {50, 31, 1}, {99, 30, 0}, {98, 78, 1}, {20, 79, 0}, {99, 79, 0}}},
        CopyCase{"ChangesOutsideAreLeftAlone",
                 {100, 100, 199, 199},
                 {{99, 150, 0},
                  {200, 150, 0},
                  {150, 99, 0},
                  {150, 200, 0},
                  {120, 180, 0},
                  {181, 111, 0},
                  {190, 190, 1}}},
        CopyCase{"TheSurfaceCorners",
                 {0, 0, kSurfaceWidth - 1, kSurfaceHeight - 1},
                 {{0, 399, 0}, {639, 0, 0}, {639, 399, 1}}},
        CopyCase{"OneRow", {0, 123, kSurfaceWidth - 1, 123}, {{17, 123, 0}, {600, 123, 0}}}),
    [](const ::testing::TestParamInfo<CopyCase>& p) { return std::string(p.param.name); });

// A placement between whole scales gives its size; one of a whole scale
// gives its multiple, and a multiple under 1 is no placement.
TEST(ScaledPlacement, AWholeScaleIsAtLeastOneAndBetweenWholeScalesTheSizeIsGiven) {
  // Without a size of its own a placement needs a scale of at least 1. Scale 0 is accepted only
  // along with a width and height, as in the last placement of this test.
  EXPECT_THROW(ScaledPlacement(0, 10, 20), std::invalid_argument);
  EXPECT_THROW(ScaledPlacement(-2, 0, 0), std::invalid_argument);
  const ScaledPlacement two{2, 10, 20};
  EXPECT_EQ(two.width, 1280);
  EXPECT_EQ(two.height, 800);
  EXPECT_TRUE(IsWholeScale(two));
  const ScaledPlacement between{0, 10, 20, 1229, 768};
  EXPECT_EQ(between.width, 1229);
  EXPECT_FALSE(IsWholeScale(between));
}

// Windows of any size, the largest and the most negative an int holds
// among them: the picture's place is reckoned without overflow.
TEST(FitInWindow, HoldsForWindowsOfAnySize) {
  // A window with no size or a negative one must still give a picture of at least one pixel and a
  // scale of at least 1, so that later divisions by them hold.
  for (const int w : {INT_MIN, -1, 0, 1, 639, 640, INT_MAX}) {
    for (const int h : {INT_MIN, -1, 0, 1, 400, INT_MAX}) {
      const ScaledPlacement fit = FitInWindow(w, h);
      EXPECT_GE(fit.width, 1) << w << "x" << h;
      EXPECT_GE(fit.height, 1) << w << "x" << h;
      const ScaledPlacement whole = PlaceInWindow(w, h);
      EXPECT_GE(whole.scale, 1) << w << "x" << h;
    }
  }
  const ScaledPlacement tiny = FitInWindow(INT_MIN, INT_MIN);
  // With a picture one pixel wide the origin is (INT_MIN - 1) / 2, and that difference does not
  // fit an int. Reckoned in a wider type and rounded toward zero, it comes to INT_MIN / 2.
  EXPECT_EQ(tiny.origin_x, INT_MIN / 2);
  EXPECT_EQ(tiny.origin_y, INT_MIN / 2);
}

// The scaler of whole multiples reads only the surface's own pixels,
// whatever rectangle it is asked for, and draws nothing for a placement
// between whole scales (it has no blocks to copy there).
TEST(ScaleToWindow, ReadsOnlyTheSurfaceAndDrawsOnlyAtWholeScales) {
  std::vector<std::uint8_t> surface(static_cast<std::size_t>(kSurfaceWidth) * kSurfaceHeight);
  for (std::size_t i = 0; i < surface.size(); ++i) surface[i] = static_cast<std::uint8_t>(i % 13);
  PixelLut lut{};
  // The index sits in the top byte and the low byte is 7, so even index 0 differs from the zeros
  // the windows start with.
  for (int i = 0; i < 256; ++i) lut[i] = 0x01000000u * static_cast<std::uint32_t>(i) + 7u;
  std::vector<std::uint32_t> row(kSurfaceWidth * 2), got(1280 * 800, 0), want(1280 * 800, 0);
  const PixelTarget into{reinterpret_cast<std::uint8_t*>(got.data()), 1280, 800, 4 * 1280, 4};
  const PixelTarget ref{reinterpret_cast<std::uint8_t*>(want.data()), 1280, 800, 4 * 1280, 4};
  const ScaledPlacement two{2, 0, 0};
  // Columns -30 to -1 would be read from the end of the row before, and rows above 0 from before
  // the buffer. Cut to the surface, the rectangle is (0, 0) to (10, 3), and at scale 2 it fills
  // window columns 0 to 21 and rows 0 to 7.
  const PixelRect over =
      ScaleToWindow(surface.data(), {-30, -5, 10, 3}, two, lut, into, row.data());
  const PixelRect clamped = ScaleToWindow(surface.data(), {0, 0, 10, 3}, two, lut, ref, row.data());
  EXPECT_EQ(over.x1, clamped.x1);
  EXPECT_EQ(over.y2, clamped.y2);
  // Has to come before the calls below, which are given the same window as their target.
  EXPECT_TRUE(got == want);
  // Beyond the far corner: the last surface column, 639, ends at window column 640 * 2 - 1 = 1279.
  EXPECT_TRUE(ScaleToWindow(surface.data(), {630, 390, 700, 900}, two, lut, into, row.data()).x2 ==
              1279);
  // The rectangle is the whole surface and the picture fits the window, so the empty result can
  // come only from the placement's scale of 0.
  const PixelRect between = ScaleToWindow(
      surface.data(), {0, 0, 639, 399}, ScaledPlacement{0, 0, 0, 1229, 768}, lut, into, row.data());
  EXPECT_TRUE(between.Empty());
}

}  // namespace
}  // namespace cubenet

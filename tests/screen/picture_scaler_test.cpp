// The picture at any size, against the expected window pixels that
// support/fine_grid.h works out on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cube/cube.h"
#include "screen/palette.h"
#include "screen/scaling.h"
#include "support/every_pixel_apart.h"
#include "support/fine_grid.h"
#include "support/names.h"
#include "support/play.h"

namespace cubenet {
namespace {

using testing::Along;
using testing::CoverAlong;
using testing::FineGridPicture;
using testing::NameOf;
using testing::UnderCentre;

double Light(double v) { return testing::LightOfSrgb(v); }
double Srgb(double light) { return testing::SrgbOfLightValue(light); }

TEST(Light, EachSrgbValueHasItsLightAndComesBackFromIt) {
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(kLinearLight[static_cast<std::size_t>(v)],
              static_cast<int>(std::lround(65535 * Light(v / 255.0))))
        << v;
    EXPECT_EQ(SrgbOfLight(kLinearLight[static_cast<std::size_t>(v)]), v);
  }
}

TEST(Light, TurnsEveryLightIntoTheNearestSrgbValue) {
  int wrong = 0;
  for (int light = 0; light <= 65535; ++light) {
    const int want = static_cast<int>(std::lround(255 * Srgb(light / 65535.0)));
    if (SrgbOfLight(light) != want && ++wrong <= 5) {
      ADD_FAILURE() << "light " << light << ": " << SrgbOfLight(light) << ", not " << want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A window of 32-bit pixels filled with a value no colour has, rows padded
// as some windows' rows are.
struct Window {
  Window(int w, int h, int bpp = 4)
      : width(w),
        height(h),
        bytes(bpp),
        pitch(w * bpp + 12),
        pixels(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h), kSentinel) {}
  PixelTarget Target() { return {pixels.data(), width, height, pitch, bytes}; }
  std::uint32_t At(int x, int y) const {
    std::uint32_t v = 0;
    std::memcpy(&v,
                &pixels[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * bytes],
                static_cast<std::size_t>(bytes));
    return v;
  }
  bool Untouched(int x, int y) const {
    for (int b = 0; b < bytes; ++b) {
      if (pixels[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x * bytes + b)] !=
          kSentinel) {
        return false;
      }
    }
    return true;
  }
  static constexpr std::uint8_t kSentinel = 0x5A;
  int width, height, bytes, pitch;
  std::vector<std::uint8_t> pixels;
};

// Window pixels in the order blue, green, red, opaque (a 32-bit XRGB
// window), the sentinel never one of them: alpha 0xFF.
constexpr PixelFormat kXrgb{16, 8, 0, 0, 0, 0, 0xFF000000u};

// A palette of 256 colours far apart, and a surface in which every pixel
// differs from each of its neighbours: every blended window pixel mixes
// colours that tell its weights apart.
std::vector<Rgb> Spread() {
  std::vector<Rgb> palette;
  for (int i = 0; i < 256; ++i) {
    palette.push_back({static_cast<std::uint8_t>((i * 97 + 13) % 256),
                       static_cast<std::uint8_t>((i * 61 + 200) % 256),
                       static_cast<std::uint8_t>((i * 151 + 7) % 256)});
  }
  return palette;
}

std::vector<std::uint8_t> Speckled() { return testing::SpeckledSurface(); }

// The puzzle's own picture: a problem as the learner first sees it.
std::vector<std::uint8_t> Puzzle() {
  const Surface s = testing::FreshProblemScreen(4);
  return {s.Pixels(), s.Pixels() + static_cast<std::size_t>(kSurfaceWidth) * kSurfaceHeight};
}

constexpr PixelRect kWhole{0, 0, kSurfaceWidth - 1, kSurfaceHeight - 1};

struct Compared {
  int blended = 0, blended_exact = 0, wrong = 0;
};

// Checks every window pixel of a whole picture against the fine grid's
// average: a window pixel covered by one palette index is exactly the
// scaler's colour of that index, every other one within 1 of the rounded
// average in each channel; every pixel off the picture is untouched.
Compared CompareWithFineGrid(const Window& w, const ScaledPlacement& at,
                             const std::vector<std::uint8_t>& surface,
                             const std::vector<Rgb>& palette, const PictureScaler& scaler) {
  const FineGridPicture picture(at.width, at.height, palette);
  Compared out;
  for (int wy = 0; wy < w.height; ++wy) {
    for (int wx = 0; wx < w.width; ++wx) {
      const int i = wx - at.origin_x, j = wy - at.origin_y;
      if (i < 0 || i >= at.width || j < 0 || j >= at.height) {
        if (!w.Untouched(wx, wy) && ++out.wrong <= 5) {
          ADD_FAILURE() << "window pixel " << wx << "," << wy << " off the picture was written";
        }
        continue;
      }
      const FineGridPicture::Pixel want = picture.At(surface.data(), i, j);
      const std::uint32_t got = w.At(wx, wy);
      if (want.one_index) {
        if (got != scaler.lut()[static_cast<std::size_t>(want.index)] && ++out.wrong <= 5) {
          ADD_FAILURE() << "window pixel " << wx << "," << wy << " shows only index " << want.index
                        << " but is " << std::hex << got;
        }
        continue;
      }
      ++out.blended;
      const int have[3] = {static_cast<int>((got >> 16) & 0xFF),
                           static_cast<int>((got >> 8) & 0xFF), static_cast<int>(got & 0xFF)};
      const int expected[3] = {want.colour.r, want.colour.g, want.colour.b};
      bool exact = true, near = (got >> 24) == 0xFF;
      for (int ch = 0; ch < 3; ++ch) {
        exact = exact && have[ch] == expected[ch];
        near = near && std::abs(have[ch] - expected[ch]) <= 1;
      }
      out.blended_exact += exact;
      if (!near && ++out.wrong <= 5) {
        ADD_FAILURE() << "window pixel " << wx << "," << wy << " is " << std::hex << got
                      << ", away from the average of what it covers";
      }
    }
  }
  return out;
}

struct SizeCase {
  int window_w, window_h;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << "window " << c.window_w << "x" << c.window_h;
}

std::string SizeName(const SizeCase& c) {
  return "Window" + std::to_string(c.window_w) + "x" + std::to_string(c.window_h);
}

// Windows of every kind the picture meets: desktops maximised and in full
// screen, phones and tablets in device pixels, a page in CSS pixels, and
// windows smaller than the surface.
const auto kSizes = ::testing::Values(
    SizeCase{1366, 768}, SizeCase{1920, 1080}, SizeCase{1536, 864}, SizeCase{1366, 705},
    SizeCase{3840, 2160}, SizeCase{1170, 2532}, SizeCase{2532, 1170}, SizeCase{720, 1480},
    SizeCase{1640, 2360}, SizeCase{2360, 1640}, SizeCase{1281, 801}, SizeCase{1279, 799},
    SizeCase{390, 844}, SizeCase{639, 399}, SizeCase{320, 200}, SizeCase{97, 61}, SizeCase{3, 2});

class AnySize : public ::testing::TestWithParam<SizeCase> {};
// The pictures drawn whole and checked pixel by pixel, at fewer sizes: one
// of each kind.
class AnySizeDrawn : public ::testing::TestWithParam<SizeCase> {};

TEST_P(AnySize, FitsThePictureLargestWithItsShapeCentred) {
  const SizeCase c = GetParam();
  const ScaledPlacement at = FitInWindow(c.window_w, c.window_h);
  const double fit = std::min(c.window_w / 640.0, c.window_h / 400.0);
  EXPECT_LE(at.width, c.window_w);
  EXPECT_LE(at.height, c.window_h);
  EXPECT_LE(std::abs(at.width - 640 * fit), 1.0);
  EXPECT_LE(std::abs(at.height - 400 * fit), 1.0);
  // One side fills the window.
  EXPECT_TRUE(at.width == c.window_w || at.height == c.window_h);
  EXPECT_EQ(at.origin_x, (c.window_w - at.width) / 2);
  EXPECT_EQ(at.origin_y, (c.window_h - at.height) / 2);
  EXPECT_EQ(at.scale, 0);
}

TEST_P(AnySizeDrawn, EachWindowPixelIsTheAverageInLightOfWhatItCovers) {
  const SizeCase c = GetParam();
  const ScaledPlacement at = FitInWindow(c.window_w, c.window_h);
  for (const bool speckled : {true, false}) {
    const std::vector<Rgb> palette =
        speckled ? Spread() : std::vector<Rgb>(kPalette.begin(), kPalette.end());
    const std::vector<std::uint8_t> surface = speckled ? Speckled() : Puzzle();
    PictureScaler scaler(palette, kXrgb);
    Window w(c.window_w, c.window_h);
    const PixelRect written = scaler.ScaleToWindow(surface.data(), kWhole, at, w.Target());
    EXPECT_EQ(written.x1, at.origin_x);
    EXPECT_EQ(written.y1, at.origin_y);
    EXPECT_EQ(written.x2, at.origin_x + at.width - 1);
    EXPECT_EQ(written.y2, at.origin_y + at.height - 1);
    const Compared r = CompareWithFineGrid(w, at, surface, palette, scaler);
    EXPECT_EQ(r.wrong, 0) << (speckled ? "speckled" : "puzzle");
    // The rounding goes the other way only where the average lies within a
    // hair of halfway between two values.
    EXPECT_GE(r.blended_exact, r.blended - r.blended / 100) << (speckled ? "speckled" : "puzzle");
  }
}

// The picture in bands of a few window rows each, as a host's frame is made:
// each band a window of its own, the placement moved up by the band's top,
// the calls of one frame telling one picture (which lets the scaler keep
// what it worked out for one band for the next). Bands taken downwards and
// upwards, of one row and of more: each frame is the average of its own
// picture, whatever the scaler kept of the frame before.
TEST(AnySizeBands, APictureInBandsIsTheAverageOfThatPicture) {
  const std::vector<Rgb> palette = Spread();
  const std::vector<std::uint8_t> speckled = Speckled(), puzzle = Puzzle();
  struct Frame {
    int rows;
    bool upwards;
    const std::vector<std::uint8_t>* surface;
  };
  // The second frame has the first one's bands over another picture.
  constexpr int kFrames = 4;
  const Frame frames[kFrames] = {
      {17, false, &speckled}, {17, false, &puzzle}, {1, true, &speckled}, {40, true, &puzzle}};
  for (const SizeCase c : {SizeCase{3840, 2160}, SizeCase{1366, 768}, SizeCase{1279, 799}}) {
    const ScaledPlacement at = FitInWindow(c.window_w, c.window_h);
    PictureScaler scaler(palette, kXrgb);
    for (std::uint32_t frame = 1; frame <= kFrames; ++frame) {
      const auto [rows, upwards, surface] = frames[frame - 1];
      Window w(c.window_w, c.window_h);
      const int bands = (c.window_h + rows - 1) / rows;
      for (int k = 0; k < bands; ++k) {
        const int y = (upwards ? bands - 1 - k : k) * rows;
        const int h = std::min(rows, c.window_h - y);
        const PixelRect band{at.origin_x, std::max(y, at.origin_y), at.origin_x + at.width - 1,
                             std::min(y + h - 1, at.origin_y + at.height - 1)};
        if (band.Empty()) continue;
        ScaledPlacement in_band = at;
        in_band.origin_y -= y;
        const PixelTarget target{w.pixels.data() + static_cast<std::ptrdiff_t>(y) * w.pitch,
                                 w.width, h, w.pitch, 4};
        scaler.ScaleToWindow(surface->data(), SurfaceRectUnder(at, band), in_band, target, frame);
      }
      const Compared r = CompareWithFineGrid(w, at, *surface, palette, scaler);
      EXPECT_EQ(r.wrong, 0) << SizeName(c) << ", bands of " << rows
                            << (upwards ? " upwards" : " downwards") << ", frame " << frame;
    }
  }
}

// A change to a rectangle, redrawn alone over the window of the picture
// before it, must give the window that drawing the changed picture whole
// gives. The picture is the puzzle's, in colours that all differ, and the
// change gives every pixel of the rectangle another index.
class Redraws {
 public:
  Redraws(int window_w, int window_h)
      : at(FitInWindow(window_w, window_h)),
        palette_(Spread()),
        scaler_(palette_, kXrgb),
        before_(Puzzle()),
        old_(window_w, window_h) {
    scaler_.ScaleToWindow(before_.data(), kWhole, at, old_.Target());
  }

  // The window pixels that differ when `draw` draws the change of r into
  // the old window.
  using Draw = std::function<void(PictureScaler&, const std::uint8_t*, Window&)>;
  int Differences(const PixelRect& r, const Draw& draw) {
    std::vector<std::uint8_t> after = before_;
    for (int y = r.y1; y <= r.y2; ++y) {
      for (int x = r.x1; x <= r.x2; ++x) {
        auto& p = after[static_cast<std::size_t>(y) * kSurfaceWidth + x];
        p = static_cast<std::uint8_t>(255 - p);
      }
    }
    Window updated = old_, whole(old_.width, old_.height);
    draw(scaler_, after.data(), updated);
    scaler_.ScaleToWindow(after.data(), kWhole, at, whole.Target());
    if (updated.pixels == whole.pixels) return 0;
    int differences = 0;
    for (std::size_t i = 0; i < whole.pixels.size(); ++i) {
      differences += updated.pixels[i] != whole.pixels[i];
    }
    return differences;
  }

  const ScaledPlacement at;

 private:
  std::vector<Rgb> palette_;
  PictureScaler scaler_;
  std::vector<std::uint8_t> before_;
  Window old_;
};

// Rectangles that change: one pixel, an edge's worth, the corners and sides
// of the surface.
constexpr PixelRect kChanges[] = {{130, 79, 181, 81},   {5, 7, 5, 7},       {0, 0, 3, 2},
                                  {636, 397, 639, 399}, {0, 200, 639, 203}, {317, 0, 322, 399}};

TEST_P(AnySizeDrawn, DrawingWhatChangedGivesTheWindowOfTheWholeRedrawn) {
  const SizeCase c = GetParam();
  Redraws redraws(c.window_w, c.window_h);
  const ScaledPlacement& at = redraws.at;
  for (const PixelRect& r : kChanges) {
    PixelRect written{};
    EXPECT_EQ(redraws.Differences(r,
                                  [&](PictureScaler& s, const std::uint8_t* pixels, Window& w) {
                                    written = s.ScaleToWindow(pixels, r, at, w.Target());
                                  }),
              0)
        << "change " << r.x1 << "," << r.y1 << " to " << r.x2 << "," << r.y2;
    // What was written is what the change touches.
    const PixelRect t = WindowRectTouching(at, r);
    EXPECT_EQ(written.x1, std::max(t.x1, 0));
    EXPECT_EQ(written.y1, std::max(t.y1, 0));
    EXPECT_EQ(written.x2, std::min(t.x2, c.window_w - 1));
    EXPECT_EQ(written.y2, std::min(t.y2, c.window_h - 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, AnySizeDrawn,
                         ::testing::Values(SizeCase{1366, 768}, SizeCase{1536, 864},
                                           SizeCase{3840, 2160}, SizeCase{1170, 2532},
                                           SizeCase{2532, 1170}, SizeCase{2360, 1640},
                                           SizeCase{1281, 801}, SizeCase{1279, 799},
                                           SizeCase{639, 399}, SizeCase{390, 844},
                                           SizeCase{320, 200}, SizeCase{97, 61}, SizeCase{3, 2}),
                         testing::NamedBy(SizeName));

// The check above finds a redraw that leaves out the window pixels on the
// changed rectangle's border, which blend it with its neighbours: here the
// rectangle is redrawn, and then each window pixel that covers some of it
// and some of what lies round it is put back as it was.
TEST(AnySizeRedraw, ACheckThatFindsABorderLeftOut) {
  Redraws redraws(1366, 768);
  const ScaledPlacement& at = redraws.at;
  const Along across = CoverAlong(at.width, kSurfaceWidth);
  const Along down = CoverAlong(at.height, kSurfaceHeight);
  const PixelRect r{130, 79, 181, 81};
  // How much of r a window pixel covers along a side: none, some, all.
  const auto share = [](const std::vector<std::pair<int, int>>& cover, int lo, int hi) {
    int in = 0;
    for (const auto& [s, cells] : cover) in += s >= lo && s <= hi;
    return in == 0 ? 0 : in == static_cast<int>(cover.size()) ? 2 : 1;
  };
  int straddling = 0;
  const int differences =
      redraws.Differences(r, [&](PictureScaler& s, const std::uint8_t* pixels, Window& w) {
        const Window old = w;
        s.ScaleToWindow(pixels, r, at, w.Target());
        for (int j = 0; j < at.height; ++j) {
          for (int i = 0; i < at.width; ++i) {
            const int x = share(across[static_cast<std::size_t>(i)], r.x1, r.x2);
            const int y = share(down[static_cast<std::size_t>(j)], r.y1, r.y2);
            if (x == 0 || y == 0 || (x == 2 && y == 2)) continue;
            ++straddling;
            const std::size_t byte = static_cast<std::size_t>(at.origin_y + j) * w.pitch +
                                     static_cast<std::size_t>(at.origin_x + i) * 4;
            std::memcpy(&w.pixels[byte], &old.pixels[byte], 4);
          }
        }
      });
  EXPECT_GT(straddling, 0);
  EXPECT_GT(differences, 0);
}

// At whole multiples the picture is today's square blocks, byte for byte,
// in every pixel layout.
TEST(AnySizeWhole, WholeMultiplesAreTheSquareBlocksOfScaleToWindow) {
  struct Case {
    int window_w, window_h, bpp;
    PixelFormat format;
  };
  const std::vector<Rgb> palette = Spread();
  const std::vector<std::uint8_t> surface = Speckled();
  for (const Case c :
       {Case{640, 400, 4, kXrgb}, Case{1280, 800, 4, kXrgb},
        Case{1920, 1200, 4, {0, 8, 16, 0, 0, 0, 0xFF000000u}}, Case{2560, 1600, 4, kXrgb},
        Case{1300, 800, 3, kXrgb}, Case{1920, 1280, 2, {11, 5, 0, 3, 2, 3, 0}}}) {
    const ScaledPlacement at = FitInWindow(c.window_w, c.window_h);
    const ScaledPlacement whole = PlaceInWindow(c.window_w, c.window_h);
    EXPECT_EQ(at.scale, whole.scale);
    EXPECT_EQ(at.origin_x, whole.origin_x);
    EXPECT_EQ(at.origin_y, whole.origin_y);
    EXPECT_EQ(at.width, 640 * whole.scale);
    EXPECT_EQ(at.height, 400 * whole.scale);
    PictureScaler scaler(palette, c.format);
    PixelLut lut{};
    for (std::size_t i = 0; i < lut.size(); ++i) lut[i] = PackPixel(c.format, palette[i]);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(kSurfaceWidth) * whole.scale);
    for (const PixelRect& r : kChanges) {
      Window got(c.window_w, c.window_h, c.bpp), want(c.window_w, c.window_h, c.bpp);
      const PixelRect a = scaler.ScaleToWindow(surface.data(), r, at, got.Target());
      const PixelRect b =
          cubenet::ScaleToWindow(surface.data(), r, whole, lut, want.Target(), row.data());
      EXPECT_EQ(got.pixels, want.pixels) << c.window_w << "x" << c.window_h;
      EXPECT_TRUE(a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2);
    }
  }
}

// Worked out by hand.
TEST(FitInWindow, PlacesTheseWindowsSo) {
  struct Case {
    int window_w, window_h;
    ScaledPlacement want;
  };
  for (const Case c : {// 768 x 8/5 = 1228.8: a 1229 x 768 picture, 68 and 69 pixels of margin.
                       Case{1366, 768, {0, 68, 0, 1229, 768}},
                       // 1170 x 5/8 = 731.25.
                       Case{1170, 2532, {0, 0, 900, 1170, 731}},
                       // 2160 x 8/5 = 3456, 5.4 times the surface.
                       Case{3840, 2160, {0, 192, 0, 3456, 2160}},
                       // Smaller than the surface: 300 x 5/8 = 187.5, rounded up.
                       Case{300, 300, {0, 0, 56, 300, 188}},
                       // A whole multiple either way.
                       Case{1280, 900, {2, 0, 50}}, Case{1300, 800, {2, 10, 0}},
                       // Nothing to show in: one pixel.
                       Case{0, 0, {0, 0, 0, 1, 1}}}) {
    const ScaledPlacement at = FitInWindow(c.window_w, c.window_h);
    EXPECT_EQ(at.scale, c.want.scale) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(at.origin_x, c.want.origin_x) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(at.origin_y, c.want.origin_y) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(at.width, c.want.width) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(at.height, c.want.height) << c.window_w << "x" << c.window_h;
  }
}

// A picture drawn into a window smaller than itself, or over its edge, is
// cut at the window's edge and writes nothing outside it.
TEST(AnySizeClipping, APictureOverTheWindowsEdgeIsCutThere) {
  const std::vector<Rgb> palette = Spread();
  const std::vector<std::uint8_t> surface = Speckled();
  PictureScaler scaler(palette, kXrgb);
  for (const ScaledPlacement at :
       {ScaledPlacement{0, -100, -37, 1229, 768}, ScaledPlacement{0, 900, 500, 1229, 768},
        ScaledPlacement{0, 2000, 0, 1229, 768}}) {
    Window w(1366, 768);
    Window big(at.width, at.height);
    const ScaledPlacement home{0, 0, 0, at.width, at.height};
    scaler.ScaleToWindow(surface.data(), kWhole, home, big.Target());
    const PixelRect written = scaler.ScaleToWindow(surface.data(), kWhole, at, w.Target());
    for (int y = 0; y < w.height; ++y) {
      for (int x = 0; x < w.width; ++x) {
        const int i = x - at.origin_x, j = y - at.origin_y;
        const bool on = i >= 0 && i < at.width && j >= 0 && j < at.height;
        const bool in_written =
            x >= written.x1 && x <= written.x2 && y >= written.y1 && y <= written.y2;
        ASSERT_EQ(on, in_written) << x << "," << y;
        if (on) {
          ASSERT_EQ(w.At(x, y), big.At(i, j)) << x << "," << y;
        } else {
          ASSERT_TRUE(w.Untouched(x, y)) << x << "," << y;
        }
      }
    }
  }
}

TEST_P(AnySize, APointerLandsOnTheSurfacePixelUnderItsCentre) {
  const SizeCase c = GetParam();
  const ScaledPlacement at = FitInWindow(c.window_w, c.window_h);
  const Along across = CoverAlong(at.width, kSurfaceWidth);
  for (int wx = -2; wx < c.window_w + 2; ++wx) {
    const SurfacePoint p = SurfacePointAt(at, wx, at.origin_y + at.height / 2);
    const int i = wx - at.origin_x;
    if (i < 0 || i >= at.width) {
      ASSERT_EQ(p.x, -1) << wx;
      continue;
    }
    ASSERT_EQ(p.x, UnderCentre(i, at.width, kSurfaceWidth)) << wx;
    if (at.width >= kSurfaceWidth) {
      // In a picture larger than the surface that is the pixel covering most
      // of it, the one on the right when two cover half each.
      std::pair<int, int> most{-1, 0};
      for (const auto& [s, cells] : across[static_cast<std::size_t>(i)]) {
        if (cells >= most.second) most = {s, cells};
      }
      ASSERT_EQ(p.x, most.first) << wx;
    }
  }
  for (int wy = -2; wy < c.window_h + 2; ++wy) {
    const SurfacePoint p = SurfacePointAt(at, at.origin_x + at.width / 2, wy);
    const int j = wy - at.origin_y;
    ASSERT_EQ(p.y, j < 0 || j >= at.height ? -1 : UnderCentre(j, at.height, kSurfaceHeight)) << wy;
  }
}

// Clicks at the borders of every hit area: the window pixels whose centres
// lie just inside the area's box land in it, those just outside do not.
TEST_P(AnySize, ClicksAtTheBordersOfHitAreasLandAsThePlacementSays) {
  const SizeCase c = GetParam();
  const ScaledPlacement at = FitInWindow(c.window_w, c.window_h);
  if (at.width < kSurfaceWidth / 4) return;  // too small for a box to show
  // The window pixels whose centres lie in surface columns lo..hi, worked
  // out in floating point: (i + 1/2) 640 / width in [lo, hi + 1).
  const auto centred = [](int lo, int hi, int n, int big_n) {
    std::pair<int, int> r{-1, -2};
    for (int i = 0; i < n; ++i) {
      const double centre = (i + 0.5) * big_n / n;
      if (centre >= lo && centre < hi + 1) {
        if (r.first < 0) r.first = i;
        r.second = i;
      }
    }
    return r;
  };
  for (const HitArea& a : kHitAreas) {
    const auto [c1, c2] = centred(a.x_lo, a.x_hi, at.width, kSurfaceWidth);
    const auto [r1, r2] = centred(a.y_lo, a.y_hi, at.height, kSurfaceHeight);
    ASSERT_GE(c2, c1);
    ASSERT_GE(r2, r1);
    const auto lands = [&](int i, int j) {
      const SurfacePoint p = SurfacePointAt(at, at.origin_x + i, at.origin_y + j);
      return p.x >= a.x_lo && p.x <= a.x_hi && p.y >= a.y_lo && p.y <= a.y_hi;
    };
    const int mid_i = (c1 + c2) / 2, mid_j = (r1 + r2) / 2;
    EXPECT_TRUE(lands(c1, mid_j) && lands(c2, mid_j) && lands(mid_i, r1) && lands(mid_i, r2))
        << "area at " << a.x_lo << "," << a.y_lo;
    EXPECT_TRUE(lands(c1, r1) && lands(c2, r2));
    EXPECT_FALSE(lands(c1 - 1, mid_j) || lands(c2 + 1, mid_j) || lands(mid_i, r1 - 1) ||
                 lands(mid_i, r2 + 1))
        << "area at " << a.x_lo << "," << a.y_lo;
    // The same window pixels, as the placement gives them.
    const PixelRect w = WindowRectOf(at, {a.x_lo, a.y_lo, a.x_hi, a.y_hi});
    EXPECT_EQ(w.x1, at.origin_x + c1);
    EXPECT_EQ(w.x2, at.origin_x + c2);
    EXPECT_EQ(w.y1, at.origin_y + r1);
    EXPECT_EQ(w.y2, at.origin_y + r2);
  }
}

TEST_P(AnySize, TheWindowPixelUnderASurfacePixelsCentreLeadsBackToIt) {
  const SizeCase c = GetParam();
  const ScaledPlacement at = FitInWindow(c.window_w, c.window_h);
  for (int s = 0; s < kSurfaceWidth; ++s) {
    const WindowPixel w = WindowPixelUnder(at, s, s * kSurfaceHeight / kSurfaceWidth);
    // The window pixel holds the centre: i <= (s + 1/2) width / 640 < i + 1.
    const double centre = (s + 0.5) * at.width / kSurfaceWidth;
    ASSERT_LE(w.x - at.origin_x, centre);
    ASSERT_GT(w.x - at.origin_x + 1, centre);
    if (at.width >= kSurfaceWidth) {
      const SurfacePoint p = SurfacePointAt(at, w.x, w.y);
      ASSERT_EQ(p.x, s);
      ASSERT_EQ(p.y, s * kSurfaceHeight / kSurfaceWidth);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, AnySize, kSizes, testing::NamedBy(SizeName));

}  // namespace
}  // namespace cubenet

#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "screen/palette.h"
#include "screen/surface.h"

namespace cubenet {

// Palette index to window pixel value, for all 256 possible indices.
using PixelLut = std::array<std::uint32_t, 256>;

// A block of window pixels: `bytes_per_pixel` of 1 to 4, rows `pitch` bytes
// apart, the low bytes of each looked-up value stored in memory order.
struct PixelTarget {
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  int pitch = 0;
  int bytes_per_pixel = 4;
};

// How the surface lies in the window: the picture is `width` x `height`
// window pixels, its top left at window pixel (origin_x, origin_y). At a
// whole multiple, `scale` is the multiple and each surface pixel a `scale` x
// `scale` square (so {2, x, y} is scale 2 at (x, y)); at any other size
// `scale` is 0 and the picture is the surface scaled by width / 640 across
// and height / 400 down.
struct ScaledPlacement {
  int scale = 1;
  int origin_x = 0, origin_y = 0;
  int width = kSurfaceWidth, height = kSurfaceHeight;

  constexpr ScaledPlacement() = default;
  // A whole multiple, at least 1: {2, x, y}. (A placement between whole
  // scales gives its size: {0, x, y} would be a picture of no size.)
  constexpr ScaledPlacement(int whole, int x, int y)
      : scale(whole),
        origin_x(x),
        origin_y(y),
        width(kSurfaceWidth * whole),
        height(kSurfaceHeight * whole) {
    if (whole < 1) throw std::invalid_argument("a whole scale is at least 1");
  }
  // Any size: `multiple` is its whole multiple where it is one, else 0.
  constexpr ScaledPlacement(int multiple, int x, int y, int w, int h)
      : scale(multiple), origin_x(x), origin_y(y), width(w), height(h) {}
};

// True when the placement is a whole multiple of the surface.
constexpr bool IsWholeScale(const ScaledPlacement& at) {
  return at.scale > 0 && at.width == kSurfaceWidth * at.scale &&
         at.height == kSurfaceHeight * at.scale;
}

// The surface in a window of window_w x window_h pixels: the largest whole
// scale at which it fits (1 when none does), centred; an origin is negative
// where the window is smaller than the surface.
ScaledPlacement PlaceInWindow(int window_w, int window_h);

// Where the program's first window goes in the usable area of a screen (its
// top left at area_x, area_y; area_w x area_h pixels) when the window's
// frame adds frame_w x frame_h pixels round its inside: the inside at the
// largest whole scale at which it and the frame fit (1 when none does), and
// the top left of the framed window that centres it in the area, never
// left of or above the area.
struct FirstWindow {
  int x = 0, y = 0;
  int inside_w = kSurfaceWidth, inside_h = kSurfaceHeight;
};
FirstWindow PlaceFirstWindow(int area_x, int area_y, int area_w, int area_h, int frame_w,
                             int frame_h);

// The surface in a window of window_w x window_h pixels at the largest size
// that fits with its shape kept, centred: as wide as the window and 5/8 of
// that high (rounded to the nearest pixel), or as high as the window and
// 8/5 of that wide, whichever fits; at least 1 x 1. Where that size is a
// whole multiple of 640 x 400, PlaceInWindow's placement. Smaller windows
// get a smaller picture, never a cut one.
ScaledPlacement FitInWindow(int window_w, int window_h);

// A surface pixel, or {-1, -1} for a window pixel off the surface.
struct SurfacePoint {
  int x = -1, y = -1;
};

// Exact positions in the window, in 1/kSubPixels of a window pixel, where
// every edge of a surface pixel and the middle of every window pixel lie on
// whole values (kSubPixels is a multiple of 2, of 640 and of 400): surface
// column k's left edge is ColumnEdge(p, k), row k's top RowEdge(p, k). They
// are reckoned for a placement within kMaxPlacedSide (SanePlacement), which
// keeps them far from overflowing.
inline constexpr std::int64_t kSubPixels = 6400;
inline constexpr int kMaxPlacedSide = 1 << 16;
ScaledPlacement SanePlacement(ScaledPlacement p);
std::int64_t ColumnEdge(const ScaledPlacement& p, std::int64_t k);
std::int64_t RowEdge(const ScaledPlacement& p, std::int64_t k);
std::int64_t FloorDiv(std::int64_t a, std::int64_t b);
std::int64_t CeilDiv(std::int64_t a, std::int64_t b);

// The surface pixel under the middle of window pixel (wx, wy), not clipped:
// outside the surface for a window pixel off the picture.
SurfacePoint SurfacePixelUnder(const ScaledPlacement& picture, int wx, int wy);

// The surface pixels whose picture meets the window rectangle `window`,
// clipped to the surface (empty when none).
PixelRect SurfaceRectUnder(const ScaledPlacement& picture, const PixelRect& window);

// The surface pixel that window pixel (wx, wy) shows: the one under the
// window pixel's centre, a centre on the border between two taking the one
// right of it or below it. At a whole scale that is the square the window
// pixel lies in; when the picture is larger than the surface, it is also the
// surface pixel that covers most of the window pixel.
SurfacePoint SurfacePointAt(const ScaledPlacement& at, int wx, int wy);

// The window pixel under the centre of surface pixel (sx, sy), a centre on
// the border between two window pixels taking the one right of it or below
// it: at a whole scale, the middle of the square (its lower right middle
// where the square has an even side). When the picture is larger than the
// surface, SurfacePointAt maps it back to (sx, sy).
struct WindowPixel {
  int x, y;
};
WindowPixel WindowPixelUnder(const ScaledPlacement& at, int sx, int sy);

// The window pixels that SurfacePointAt maps into surface rectangle r (their
// centres lie in it), in window coordinates, not clipped to any window.
// Empty when r is, or when a picture smaller than the surface has no window
// pixel centred in it.
PixelRect WindowRectOf(const ScaledPlacement& at, const PixelRect& r);

// The window pixels any part of which shows surface rectangle r: the window
// pixels that a change of r changes. Not clipped; empty when r is.
PixelRect WindowRectTouching(const ScaledPlacement& at, const PixelRect& r);

// Writes the surface rectangle r (clipped to the surface) into the window
// pixels, scaled by whole factor, nearest neighbour, clipped to the window;
// nothing where `at` is not a whole scale. `row` is scratch room
// for one window row of the surface: at least kSurfaceWidth * scale values.
// Returns the window rectangle written, empty when none of it is inside.
PixelRect ScaleToWindow(const std::uint8_t* pixels, const PixelRect& r, const ScaledPlacement& at,
                        const PixelLut& lut, const PixelTarget& target, std::uint32_t* row);

// For a presenter that keeps the surface as last shown, one value to a
// surface pixel (`copy`, kSurfaceWidth values a row, each `map` of the
// surface's index: the index itself, or a window pixel through a PixelLut):
// brings surface rectangle r of the copy up to date, and returns the
// smallest rectangle that holds every pixel of it that changed, empty when
// none did. Presenting that rectangle alone shows the same picture as
// presenting r. r must lie on the surface.
template <typename T, typename Map>
PixelRect UpdateCopy(const std::uint8_t* pixels, const PixelRect& r, const Map& map,
                     T* copy) noexcept {
  PixelRect changed;
  bool any = false;
  for (int y = r.y1; y <= r.y2; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kSurfaceWidth;
    const std::uint8_t* src = pixels + row;
    T* dst = copy + row;
    int first = -1, last = -1;
    for (int x = r.x1; x <= r.x2; ++x) {
      const T v = static_cast<T>(map[src[x]]);
      if (v == dst[x]) continue;
      dst[x] = v;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    if (!any) {
      changed = {first, y, last, y};
      any = true;
    } else {
      changed.x1 = first < changed.x1 ? first : changed.x1;
      changed.x2 = last > changed.x2 ? last : changed.x2;
      changed.y2 = y;
    }
  }
  return changed;
}

// The identity, as UpdateCopy's map for a copy of the indices themselves.
struct SameIndex {
  constexpr std::uint8_t operator[](std::uint8_t index) const { return index; }
};

// How a window lays out a pixel's colour: each 8-bit channel loses its low
// `loss` bits and moves `shift` bits up; the `fixed` bits (an opaque alpha,
// say) are set in every pixel.
struct PixelFormat {
  int r_shift = 16, g_shift = 8, b_shift = 0;
  int r_loss = 0, g_loss = 0, b_loss = 0;
  std::uint32_t fixed = 0;
};

// The window pixel of `colour`.
std::uint32_t PackPixel(const PixelFormat& format, Rgb colour);

// The surface's colours in light: channel value v (0 to 255) of the sRGB
// colours is kLinearLight[v] / 65535 of full light.
extern const std::array<std::uint16_t, 256> kLinearLight;
// The sRGB channel value nearest to `light` / 65535 of full light.
int SrgbOfLight(int light);

// Which surface pixels window pixel i covers along one side: the picture is
// `n` window pixels on a side of N surface pixels, so in steps of 1 / (n N)
// surface pixel, window pixel i is [i N, (i + 1) N) and surface pixel s is
// [s n, (s + 1) n). Surface pixels first to first + count - 1, each covered
// for n steps but the first (first_part) and the last (last_part); the parts
// add up to N.
struct SideCover {
  int first, count;
  int first_part, last_part;
};

// The picture in a window at any placement, from the surface's palette
// indices and the palette's colours.
//
// At a whole scale every surface pixel is a square block of its colour, as
// ScaleToWindow draws it. At any other size each window pixel is the
// average of the surface pixels it covers, weighted by the area of each that
// it covers: a block in the picture stays one colour inside, with at most
// one blended pixel along each of its sides, and lines of the same width in
// the surface stay the same width in the window. The average is taken in
// light (linear sRGB) and turned back into sRGB values: a one-pixel line
// then sends the same light into the window wherever it falls across the
// window's pixels, so lines of one width keep one weight. Averaged as sRGB
// values, a white line on black that straddles two window pixels would give
// two dim pixels that together carry as little as half the light of the
// same line on whole pixels, and would look thinner and fainter there.
// A window pixel covered by pixels of one colour is exactly that colour.
//
// It keeps the colours and the room for a few window rows; it takes no
// table the size of the window.
class PictureScaler {
 public:
  // Index i has colour palette[i]; indices past the palette are black.
  PictureScaler(std::span<const Rgb> palette, const PixelFormat& format);

  // Palette index to window pixel: the colour of a window pixel that shows
  // one surface pixel only.
  const PixelLut& lut() const { return lut_; }

  // Writes the window pixels that show any part of surface rectangle r
  // (WindowRectTouching), clipped to the window: those that straddle its
  // border take the pixels outside it in too, so drawing the rectangles that
  // changed gives the same window as drawing the whole picture again.
  // Leaves every other window pixel alone (the margins round the picture
  // are the host's) and returns the window rectangle written.
  // `picture`, when not 0, names the surface's pixels as they are: calls
  // that name the same one (the bands of one frame) promise the same
  // pixels and the same placement but for its origin's row, and the scaler
  // keeps what one worked out across for the next. 0 keeps nothing.
  PixelRect ScaleToWindow(const std::uint8_t* pixels, const PixelRect& r, const ScaledPlacement& at,
                          const PixelTarget& target, std::uint32_t picture = 0) noexcept;
  // The same, each window pixel averaged however the picture lies: at a
  // whole scale it gives ScaleToWindow's blocks, more slowly. For a host
  // that draws whole scales its own way.
  PixelRect AverageToWindow(const std::uint8_t* pixels, const PixelRect& r,
                            const ScaledPlacement& at, const PixelTarget& target,
                            std::uint32_t picture = 0) noexcept;

 private:
  // Averages surface row `sy` across the columns being written, into its
  // place among the rows kept.
  void AverageRow(const std::uint8_t* pixels, int sy) noexcept;
  // Where surface row `sy` is kept: its number plus one (0 for none), its
  // window pixels as a window row showing it alone would have them, then
  // its red, green and blue light (times 640) for each column.
  std::uint32_t* KeptRow(int sy) {
    return rows_.data() + static_cast<std::size_t>(sy % kept_) * (1 + 4 * columns_.size());
  }

  PixelFormat format_;
  PixelLut lut_{};
  // Each index's red, green and blue in light (kLinearLight).
  std::array<std::array<std::uint16_t, 3>, 256> light_{};
  std::vector<std::uint32_t> whole_row_;
  // For a picture between whole scales: its width, what each column being
  // written covers across, and the surface rows kept averaged across: as
  // many as a window row can cover, each at its number modulo kept_.
  // The picture (its name, its height and the first column written) that
  // they were worked out for.
  int width_ = 0, kept_ = 0;
  std::uint32_t picture_ = 0;
  int height_ = 0, first_column_ = 0;
  std::vector<SideCover> columns_;
  std::vector<std::uint32_t> rows_;
};

}  // namespace cubenet

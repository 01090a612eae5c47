#pragma once

#include <array>
#include <cstdint>
#include <span>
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
  int width = kSurfaceWidth * scale, height = kSurfaceHeight * scale;
};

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

// Writes the surface rectangle r into the window pixels, scaled by whole
// factor, nearest neighbour, clipped to the window; `at` is a whole scale. `row` is scratch room
// for one window row of the surface: at least kSurfaceWidth * scale values.
// Returns the window rectangle written, empty when none of it is inside.
PixelRect ScaleToWindow(const std::uint8_t* pixels, const PixelRect& r, const ScaledPlacement& at,
                        const PixelLut& lut, const PixelTarget& target, std::uint32_t* row);

// For a host that keeps the surface as window pixels of its own, one to a
// surface pixel (`copy`, kSurfaceWidth values a row): brings surface
// rectangle r of the copy up to date through `lut`, and returns the smallest
// rectangle that holds every pixel of it that changed, empty when none did.
// Presenting that rectangle alone shows the same picture as presenting r.
PixelRect UpdateCopy(const std::uint8_t* pixels, const PixelRect& r, const PixelLut& lut,
                     std::uint32_t* copy) noexcept;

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
  PixelRect ScaleToWindow(const std::uint8_t* pixels, const PixelRect& r, const ScaledPlacement& at,
                          const PixelTarget& target) noexcept;
  // The same, each window pixel averaged however the picture lies: at a
  // whole scale it gives ScaleToWindow's blocks, more slowly. For a host
  // that draws whole scales its own way.
  PixelRect AverageToWindow(const std::uint8_t* pixels, const PixelRect& r,
                            const ScaledPlacement& at, const PixelTarget& target) noexcept;

  // For a host that hands window pixels to its window a block at a time
  // (32 bits each): the window pixels of a window_w x window_h window that
  // show surface rectangle r, made in bands of whole rows of at most
  // kBandBytes in `band`, each handed on as put(pixels, x, y, w, h) with
  // its top left at window pixel (x, y). With `average`, by
  // AverageToWindow, else by ScaleToWindow.
  static constexpr int kBandBytes = 1 << 18;
  template <typename Put>
  void ScaleInBands(const std::uint8_t* pixels, const PixelRect& r, const ScaledPlacement& at,
                    int window_w, int window_h, bool average, std::vector<std::uint32_t>& band,
                    Put put) {
    const PixelRect t = WindowRectTouching(at, r);
    const PixelRect w{t.x1 < 0 ? 0 : t.x1, t.y1 < 0 ? 0 : t.y1,
                      t.x2 < window_w ? t.x2 : window_w - 1, t.y2 < window_h ? t.y2 : window_h - 1};
    if (r.Empty() || w.Empty()) return;
    const int width = w.Width();
    int rows = kBandBytes / (4 * width);
    rows = rows < 1 ? 1 : rows > w.Height() ? w.Height() : rows;
    band.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    for (int y = w.y1; y <= w.y2; y += rows) {
      const int n = y + rows - 1 <= w.y2 ? rows : w.y2 - y + 1;
      // The band as a window of its own, the picture placed in it as in the
      // window.
      ScaledPlacement in_band = at;
      in_band.origin_x -= w.x1;
      in_band.origin_y -= y;
      const PixelTarget target{reinterpret_cast<std::uint8_t*>(band.data()), width, n, width * 4,
                               4};
      if (average) {
        AverageToWindow(pixels, r, in_band, target);
      } else {
        ScaleToWindow(pixels, r, in_band, target);
      }
      put(band.data(), w.x1, y, width, n);
    }
  }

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
  int width_ = 0, kept_ = 0;
  std::vector<SideCover> columns_;
  std::vector<std::uint32_t> rows_;
};

}  // namespace cubenet

#include "screen/scaling.h"

#include <algorithm>
#include <cstring>

namespace cubenet {

PixelRect WindowRectOf(const PixelRect& r, const ScaledPlacement& at, int width, int height) {
  const int s = at.scale;
  return {std::max(0, at.origin_x + r.x1 * s), std::max(0, at.origin_y + r.y1 * s),
          std::min(width - 1, at.origin_x + (r.x2 + 1) * s - 1),
          std::min(height - 1, at.origin_y + (r.y2 + 1) * s - 1)};
}

PixelRect ScaleToWindow(const std::uint8_t* pixels, const PixelRect& r, const ScaledPlacement& at,
                        const PixelLut& lut, const PixelTarget& target, std::uint32_t* row) {
  const int s = at.scale;
  const PixelRect w = WindowRectOf(r, at, target.width, target.height);
  if (w.Empty()) return w;
  const int bpp = target.bytes_per_pixel;
  const auto count = static_cast<std::size_t>(w.x2 - w.x1 + 1);
  int built_for = -1;
  for (int wy = w.y1; wy <= w.y2; ++wy) {
    // Window rows that show the same surface row share one conversion.
    const int sy = (wy - at.origin_y) / s;
    if (sy != built_for) {
      // Window column wx shows surface column (wx - origin_x) / s: runs of
      // s equal values, the first and last cut by the clipping.
      const std::uint8_t* src = pixels + static_cast<std::size_t>(sy) * kSurfaceWidth;
      const int first = (w.x1 - at.origin_x) / s;
      const int last = (w.x2 - at.origin_x) / s;
      std::uint32_t* out = row;
      if (s == 1) {
        for (int sx = first; sx <= last; ++sx) *out++ = lut[src[sx]];
      } else {
        int run_last = at.origin_x + (first + 1) * s - 1;
        for (int sx = first, wx = w.x1; sx <= last; ++sx, run_last += s) {
          const std::uint32_t v = lut[src[sx]];
          for (const int to = std::min(run_last, w.x2); wx <= to; ++wx) *out++ = v;
        }
      }
      built_for = sy;
    }
    std::uint8_t* dst = target.pixels + static_cast<std::ptrdiff_t>(wy) * target.pitch +
                        static_cast<std::ptrdiff_t>(w.x1) * bpp;
    if (bpp == 4) {
      std::memcpy(dst, row, count * 4);
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(dst + i * static_cast<std::size_t>(bpp), &row[i],
                    static_cast<std::size_t>(bpp));
      }
    }
  }
  return w;
}

void ScaleInStrips(const std::uint8_t* pixels, const PixelRect& r, const ScaledPlacement& at,
                   const PixelLut& lut, int window_w, int window_h, std::uint32_t* strip, int rows,
                   std::uint32_t* row,
                   const std::function<void(const PixelRect& part, int top)>& put) {
  const PixelRect w = WindowRectOf(r, at, window_w, window_h);
  if (w.Empty()) return;
  const int s = at.scale;
  const PixelTarget target{reinterpret_cast<std::uint8_t*>(strip), window_w, rows, window_w * 4, 4};
  for (int top = w.y1; top <= w.y2; top += rows) {
    // Window rows top to last, as rows 0 onwards of the strip; the surface
    // rows that show there, the first and last perhaps only in part.
    const int last = std::min(w.y2, top + rows - 1);
    const PixelRect part{r.x1, std::max(r.y1, (top - at.origin_y) / s), r.x2,
                         std::min(r.y2, (last - at.origin_y) / s)};
    PixelTarget rows_here = target;
    rows_here.height = last - top + 1;
    const PixelRect done =
        ScaleToWindow(pixels, part, {s, at.origin_x, at.origin_y - top}, lut, rows_here, row);
    if (!done.Empty()) put(done, top);
  }
}

}  // namespace cubenet

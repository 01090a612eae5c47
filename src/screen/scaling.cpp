#include "screen/scaling.h"

#include <algorithm>
#include <cstring>

namespace cubenet {

ScaledPlacement PlaceInWindow(int window_w, int window_h) {
  const int s = std::max(1, std::min(window_w / kSurfaceWidth, window_h / kSurfaceHeight));
  return {s, (window_w - kSurfaceWidth * s) / 2, (window_h - kSurfaceHeight * s) / 2};
}

FirstWindow PlaceFirstWindow(int area_x, int area_y, int area_w, int area_h, int frame_w,
                             int frame_h) {
  const int s = PlaceInWindow(area_w - frame_w, area_h - frame_h).scale;
  const int w = kSurfaceWidth * s, h = kSurfaceHeight * s;
  return {area_x + std::max(0, (area_w - w - frame_w) / 2),
          area_y + std::max(0, (area_h - h - frame_h) / 2), w, h};
}

SurfacePoint SurfacePointAt(const ScaledPlacement& at, int wx, int wy) {
  const int s = at.scale;
  if (wx < at.origin_x || wx >= at.origin_x + kSurfaceWidth * s || wy < at.origin_y ||
      wy >= at.origin_y + kSurfaceHeight * s) {
    return {};
  }
  return {(wx - at.origin_x) / s, (wy - at.origin_y) / s};
}

PixelRect ScaleToWindow(const std::uint8_t* pixels, const PixelRect& r, const ScaledPlacement& at,
                        const PixelLut& lut, const PixelTarget& target, std::uint32_t* row) {
  const int s = at.scale;
  // The rectangle in window pixels, clipped to the window.
  const PixelRect w{std::max(0, at.origin_x + r.x1 * s), std::max(0, at.origin_y + r.y1 * s),
                    std::min(target.width - 1, at.origin_x + (r.x2 + 1) * s - 1),
                    std::min(target.height - 1, at.origin_y + (r.y2 + 1) * s - 1)};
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

}  // namespace cubenet

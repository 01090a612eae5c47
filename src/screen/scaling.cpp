#include "screen/scaling.h"

#include <algorithm>
#include <cstring>

namespace cubenet {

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
      const std::uint8_t* src = pixels + static_cast<std::size_t>(sy) * kSurfaceWidth;
      for (int wx = w.x1; wx <= w.x2; ++wx) {
        row[wx - w.x1] = lut[src[(wx - at.origin_x) / s]];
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

#include "screen/scaling.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace cubenet {

namespace {

// sRGB and light, worked out when the program is compiled.
constexpr double Ln(double x) {
  int twos = 0;
  while (x < 0.5) {
    x *= 2;
    --twos;
  }
  while (x > 1) {
    x /= 2;
    ++twos;
  }
  // ln x = 2 atanh((x - 1) / (x + 1)), |(x - 1) / (x + 1)| <= 1/3.
  const double z = (x - 1) / (x + 1), z2 = z * z;
  double term = z, sum = 0;
  for (int n = 1; n < 60; n += 2) {
    sum += term / n;
    term *= z2;
  }
  return 2 * sum + twos * 0.69314718055994530942;
}

constexpr double Exp(double y) {
  int halvings = 0;
  while (y < -0.5 || y > 0.5) {
    y /= 2;
    ++halvings;
  }
  double term = 1, sum = 1;
  for (int n = 1; n < 30; ++n) {
    term *= y / n;
    sum += term;
  }
  for (; halvings > 0; --halvings) sum *= sum;
  return sum;
}

// Light (0 to 1) of the sRGB channel value v / 255.
constexpr double LightOf(double v) {
  return v <= 0.04045 ? v / 12.92 : Exp(2.4 * Ln((v + 0.055) / 1.055));
}

constexpr std::array<std::uint16_t, 256> MakeLinearLight() {
  std::array<std::uint16_t, 256> light{};
  for (int v = 0; v < 256; ++v) {
    light[static_cast<std::size_t>(v)] =
        static_cast<std::uint16_t>(65535 * LightOf(v / 255.0) + 0.5);
  }
  return light;
}

// kRise[v] (v >= 1): the least light (in 65535ths) whose nearest sRGB value
// is v or more, where the value v - 0.5 lies.
constexpr std::array<std::uint16_t, 256> MakeRise() {
  std::array<std::uint16_t, 256> rise{};
  for (int v = 1; v < 256; ++v) {
    const double at = 65535 * LightOf((v - 0.5) / 255.0);
    int least = static_cast<int>(at);
    if (least < at) ++least;
    rise[static_cast<std::size_t>(v)] = static_cast<std::uint16_t>(least);
  }
  return rise;
}
constexpr std::array<std::uint16_t, 256> kRise = MakeRise();

// The sRGB value of light 16 k. Neighbouring values lie at least 19 apart in
// light (the steepest part of the curve, near black), so a step of 16 passes
// at most one rise.
constexpr std::array<std::uint8_t, 4096> MakeCoarse() {
  std::array<std::uint8_t, 4096> coarse{};
  int v = 0;
  for (int k = 0; k < 4096; ++k) {
    while (v < 255 && kRise[static_cast<std::size_t>(v + 1)] <= 16 * k) ++v;
    coarse[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v);
  }
  return coarse;
}
constexpr std::array<std::uint8_t, 4096> kCoarse = MakeCoarse();

SideCover CoverOf(int i, int n, int big_n) {
  const long long lo = static_cast<long long>(i) * big_n, hi = lo + big_n;
  const int first = static_cast<int>(lo / n), last = static_cast<int>((hi - 1) / n);
  if (first == last) return {first, 1, big_n, big_n};
  return {first, last - first + 1, static_cast<int>(static_cast<long long>(first + 1) * n - lo),
          static_cast<int>(hi - static_cast<long long>(last) * n)};
}

int PartOf(const SideCover& c, int k, int n) {
  if (c.count == 1) return c.first_part;
  if (k == 0) return c.first_part;
  if (k == c.count - 1) return c.last_part;
  return n;
}

// The first window pixel (from the picture's side) whose centre lies at or
// past surface position s, for a side of n window pixels over N surface
// pixels: the least i with (i + 1/2) N / n >= s.
int FirstCentredAt(long long s, int n, int big_n) {
  const long long num = s * n * 2 - big_n;  // i >= num / (2 N)
  const long long den = 2LL * big_n;
  return static_cast<int>(num >= 0 ? (num + den - 1) / den : -((-num) / den));
}

// The sRGB value nearest to light 0 to 65535.
inline int SrgbOf(int light) {
  int v = kCoarse[static_cast<std::size_t>(light >> 4)];
  if (v < 255 && light >= kRise[static_cast<std::size_t>(v + 1)]) ++v;
  return v;
}

// The sRGB value of the light `sum` / `parts`, rounded to the nearest 65535th.
inline std::uint8_t SrgbOfAverage(unsigned long long sum, unsigned long long parts) {
  return static_cast<std::uint8_t>(SrgbOf(static_cast<int>((sum + parts / 2) / parts)));
}

}  // namespace

const std::array<std::uint16_t, 256> kLinearLight = MakeLinearLight();

int SrgbOfLight(int light) { return SrgbOf(std::clamp(light, 0, 65535)); }

std::uint32_t PackPixel(const PixelFormat& f, Rgb c) {
  return f.fixed | static_cast<std::uint32_t>(c.r >> f.r_loss) << f.r_shift |
         static_cast<std::uint32_t>(c.g >> f.g_loss) << f.g_shift |
         static_cast<std::uint32_t>(c.b >> f.b_loss) << f.b_shift;
}

namespace {

// Where a picture `size` pixels long lies centred on a side of `window`
// pixels, reckoned without overflow and kept within an int.
int Centred(long long window, long long size) {
  return static_cast<int>(std::clamp<long long>((window - size) / 2, INT_MIN, INT_MAX));
}

}  // namespace

ScaledPlacement PlaceInWindow(int window_w, int window_h) {
  const int s = std::max(1, std::min(window_w / kSurfaceWidth, window_h / kSurfaceHeight));
  return {s, Centred(window_w, 1LL * kSurfaceWidth * s),
          Centred(window_h, 1LL * kSurfaceHeight * s)};
}

FirstWindow PlaceFirstWindow(int area_x, int area_y, int area_w, int area_h, int frame_w,
                             int frame_h) {
  const int s = PlaceInWindow(area_w - frame_w, area_h - frame_h).scale;
  const int w = kSurfaceWidth * s, h = kSurfaceHeight * s;
  return {area_x + std::max(0, (area_w - w - frame_w) / 2),
          area_y + std::max(0, (area_h - h - frame_h) / 2), w, h};
}

ScaledPlacement FitInWindow(int window_w, int window_h) {
  const long long ww = std::max(window_w, 0), wh = std::max(window_h, 0);
  long long w = 0, h = 0;
  if (ww * kSurfaceHeight <= wh * kSurfaceWidth) {
    w = ww;
    h = (ww * kSurfaceHeight * 2 + kSurfaceWidth) / (2 * kSurfaceWidth);
  } else {
    h = wh;
    w = (wh * kSurfaceWidth * 2 + kSurfaceHeight) / (2 * kSurfaceHeight);
  }
  const int width = static_cast<int>(std::max(w, 1LL));
  const int height = static_cast<int>(std::max(h, 1LL));
  if (width % kSurfaceWidth == 0 && height == width / kSurfaceWidth * kSurfaceHeight) {
    return PlaceInWindow(window_w, window_h);
  }
  return {0, Centred(window_w, width), Centred(window_h, height), width, height};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

ScaledPlacement SanePlacement(ScaledPlacement p) {
  p.origin_x = std::clamp(p.origin_x, -kMaxPlacedSide, kMaxPlacedSide);
  p.origin_y = std::clamp(p.origin_y, -kMaxPlacedSide, kMaxPlacedSide);
  p.width = std::clamp(p.width, 1, kMaxPlacedSide);
  p.height = std::clamp(p.height, 1, kMaxPlacedSide);
  return p;
}

std::int64_t ColumnEdge(const ScaledPlacement& p, std::int64_t k) {
  return kSubPixels * p.origin_x + k * p.width * (kSubPixels / kSurfaceWidth);
}

std::int64_t RowEdge(const ScaledPlacement& p, std::int64_t k) {
  return kSubPixels * p.origin_y + k * p.height * (kSubPixels / kSurfaceHeight);
}

SurfacePoint SurfacePixelUnder(const ScaledPlacement& picture, int wx, int wy) {
  const ScaledPlacement p = SanePlacement(picture);
  wx = std::clamp(wx, -2 * kMaxPlacedSide, 2 * kMaxPlacedSide);
  wy = std::clamp(wy, -2 * kMaxPlacedSide, 2 * kMaxPlacedSide);
  // The pixel's middle, kSubPixels * w + kSubPixels / 2, in surface columns.
  const std::int64_t mx = kSubPixels * wx + kSubPixels / 2 - ColumnEdge(p, 0);
  const std::int64_t my = kSubPixels * wy + kSubPixels / 2 - RowEdge(p, 0);
  return {static_cast<int>(FloorDiv(mx, p.width * (kSubPixels / kSurfaceWidth))),
          static_cast<int>(FloorDiv(my, p.height * (kSubPixels / kSurfaceHeight)))};
}

SurfacePoint SurfacePointAt(const ScaledPlacement& at, int wx, int wy) {
  const long long i = static_cast<long long>(wx) - at.origin_x;
  const long long j = static_cast<long long>(wy) - at.origin_y;
  if (i < 0 || i >= at.width || j < 0 || j >= at.height) return {};
  return SurfacePixelUnder(at, wx, wy);
}

PixelRect SurfaceRectUnder(const ScaledPlacement& picture, const PixelRect& window) {
  if (window.Empty()) return {};
  const ScaledPlacement p = SanePlacement(picture);
  const std::int64_t cw = p.width * (kSubPixels / kSurfaceWidth);
  const std::int64_t rh = p.height * (kSubPixels / kSurfaceHeight);
  // Column k meets window pixels x1..x2 when its left edge lies before the
  // right edge of x2 and its right edge after the left edge of x1.
  const std::int64_t x1 = FloorDiv(kSubPixels * window.x1 - ColumnEdge(p, 0), cw);
  const std::int64_t x2 =
      CeilDiv(kSubPixels * (window.x2 + std::int64_t{1}) - ColumnEdge(p, 0), cw) - 1;
  const std::int64_t y1 = FloorDiv(kSubPixels * window.y1 - RowEdge(p, 0), rh);
  const std::int64_t y2 =
      CeilDiv(kSubPixels * (window.y2 + std::int64_t{1}) - RowEdge(p, 0), rh) - 1;
  const PixelRect r{static_cast<int>(std::clamp<std::int64_t>(x1, 0, kSurfaceWidth)),
                    static_cast<int>(std::clamp<std::int64_t>(y1, 0, kSurfaceHeight)),
                    static_cast<int>(std::clamp<std::int64_t>(x2, -1, kSurfaceWidth - 1)),
                    static_cast<int>(std::clamp<std::int64_t>(y2, -1, kSurfaceHeight - 1))};
  return r.Empty() ? PixelRect{} : r;
}

WindowPixel WindowPixelUnder(const ScaledPlacement& at, int sx, int sy) {
  // The centre, (s + 1/2) n / N, rounded down.
  return {at.origin_x + static_cast<int>((2LL * sx + 1) * at.width / (2 * kSurfaceWidth)),
          at.origin_y + static_cast<int>((2LL * sy + 1) * at.height / (2 * kSurfaceHeight))};
}

PixelRect WindowRectOf(const ScaledPlacement& at, const PixelRect& r) {
  if (r.Empty()) return {};
  return {at.origin_x + FirstCentredAt(r.x1, at.width, kSurfaceWidth),
          at.origin_y + FirstCentredAt(r.y1, at.height, kSurfaceHeight),
          at.origin_x + FirstCentredAt(r.x2 + 1LL, at.width, kSurfaceWidth) - 1,
          at.origin_y + FirstCentredAt(r.y2 + 1LL, at.height, kSurfaceHeight) - 1};
}

PixelRect WindowRectTouching(const ScaledPlacement& at, const PixelRect& r) {
  if (r.Empty()) return {};
  // Window pixel i touches surface pixels [i N / n, (i + 1) N / n).
  const auto first = [](long long s, int n, int big_n) { return static_cast<int>(s * n / big_n); };
  const auto last = [](long long s_end, int n, int big_n) {
    return static_cast<int>((s_end * n + big_n - 1) / big_n) - 1;
  };
  return {at.origin_x + first(r.x1, at.width, kSurfaceWidth),
          at.origin_y + first(r.y1, at.height, kSurfaceHeight),
          at.origin_x + last(r.x2 + 1LL, at.width, kSurfaceWidth),
          at.origin_y + last(r.y2 + 1LL, at.height, kSurfaceHeight)};
}

PixelRect ScaleToWindow(const std::uint8_t* pixels, const PixelRect& changed,
                        const ScaledPlacement& at, const PixelLut& lut, const PixelTarget& target,
                        std::uint32_t* row) {
  // Only a whole multiple has blocks to copy; and only the surface's own
  // pixels are read.
  if (!IsWholeScale(at)) return {};
  const PixelRect r{std::max(changed.x1, 0), std::max(changed.y1, 0),
                    std::min(changed.x2, kSurfaceWidth - 1),
                    std::min(changed.y2, kSurfaceHeight - 1)};
  if (r.Empty()) return {};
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

PictureScaler::PictureScaler(std::span<const Rgb> palette, const PixelFormat& format)
    : format_(format) {
  for (std::size_t i = 0; i < lut_.size(); ++i) {
    const Rgb c = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
    lut_[i] = PackPixel(format, c);
    light_[i] = {kLinearLight[c.r], kLinearLight[c.g], kLinearLight[c.b]};
  }
}

void PictureScaler::AverageRow(const std::uint8_t* pixels, int sy) noexcept {
  const std::size_t n = columns_.size();
  std::uint32_t* kept = KeptRow(sy);
  kept[0] = static_cast<std::uint32_t>(sy + 1);
  std::uint32_t* pixel = kept + 1;
  std::uint32_t* light = pixel + n;
  const std::uint8_t* src = pixels + static_cast<std::ptrdiff_t>(sy) * kSurfaceWidth;
  for (std::size_t i = 0; i < n; ++i, light += 3) {
    const SideCover& c = columns_[i];
    // One index all across (most of the picture): its own colour.
    const std::uint8_t* from = src + c.first;
    const std::uint8_t index = from[0];
    if (std::all_of(from + 1, from + c.count, [index](std::uint8_t v) { return v == index; })) {
      for (int ch = 0; ch < 3; ++ch) light[ch] = std::uint32_t{kSurfaceWidth} * light_[index][ch];
      pixel[i] = lut_[index];
      continue;
    }
    light[0] = light[1] = light[2] = 0;
    for (int k = 0; k < c.count; ++k) {
      const auto part = static_cast<std::uint32_t>(PartOf(c, k, width_));
      for (int ch = 0; ch < 3; ++ch) light[ch] += part * light_[from[k]][ch];
    }
    pixel[i] = PackPixel(
        format_, {SrgbOfAverage(light[0], kSurfaceWidth), SrgbOfAverage(light[1], kSurfaceWidth),
                  SrgbOfAverage(light[2], kSurfaceWidth)});
  }
}

PixelRect PictureScaler::ScaleToWindow(const std::uint8_t* pixels, const PixelRect& r,
                                       const ScaledPlacement& at, const PixelTarget& target,
                                       std::uint32_t picture) noexcept {
  if (!IsWholeScale(at)) return AverageToWindow(pixels, r, at, target, picture);
  whole_row_.resize(static_cast<std::size_t>(kSurfaceWidth) * at.scale);
  return cubenet::ScaleToWindow(pixels, r, at, lut_, target, whole_row_.data());
}

PixelRect PictureScaler::AverageToWindow(const std::uint8_t* pixels, const PixelRect& changed,
                                         const ScaledPlacement& at, const PixelTarget& target,
                                         std::uint32_t picture) noexcept {
  const PixelRect r{std::max(changed.x1, 0), std::max(changed.y1, 0),
                    std::min(changed.x2, kSurfaceWidth - 1),
                    std::min(changed.y2, kSurfaceHeight - 1)};
  if (r.Empty() || at.width < 1 || at.height < 1) return {};
  const PixelRect t = WindowRectTouching(at, r);
  const PixelRect w{std::max(t.x1, 0), std::max(t.y1, 0), std::min(t.x2, target.width - 1),
                    std::min(t.y2, target.height - 1)};
  if (w.Empty()) return w;

  // Each surface row is averaged across once, for the columns written: the
  // light summed in 640ths (kept whole for the average down) and the window
  // pixels of a window row that shows that surface row alone. Each window
  // row then averages the one, two or more surface rows it covers.
  // The calls of one picture (the bands of a frame) that write the same
  // columns of a picture of the same size take the columns and the rows
  // kept from the call before.
  const auto n = static_cast<std::size_t>(w.x2 - w.x1 + 1);
  const int first_column = w.x1 - at.origin_x;
  if (picture == 0 || picture != picture_ || first_column != first_column_ ||
      n != columns_.size() || at.width != width_ || at.height != height_) {
    picture_ = picture;
    first_column_ = first_column;
    width_ = at.width;
    height_ = at.height;
    columns_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      columns_[i] = CoverOf(first_column + static_cast<int>(i), at.width, kSurfaceWidth);
    }
    kept_ = kSurfaceHeight / at.height + 2;
    rows_.resize(static_cast<std::size_t>(kept_) * (1 + 4 * n));
    // No row kept.
    for (int k = 0; k < kept_; ++k) KeptRow(k)[0] = 0;
  }
  const auto bpp = static_cast<std::size_t>(target.bytes_per_pixel);
  for (int wy = w.y1; wy <= w.y2; ++wy) {
    std::uint8_t* dst = target.pixels + static_cast<std::ptrdiff_t>(wy) * target.pitch +
                        static_cast<std::ptrdiff_t>(w.x1) * target.bytes_per_pixel;
    const SideCover down = CoverOf(wy - at.origin_y, at.height, kSurfaceHeight);
    for (int sy = down.first; sy < down.first + down.count; ++sy) {
      if (KeptRow(sy)[0] != static_cast<std::uint32_t>(sy + 1)) AverageRow(pixels, sy);
    }
    const std::uint32_t* first = KeptRow(down.first) + 1;
    if (down.count == 1 && bpp == 4) {
      std::memcpy(dst, first, n * 4);
      continue;
    }
    const std::uint32_t* second = KeptRow(down.first + (down.count > 1 ? 1 : 0)) + 1;
    for (std::size_t i = 0; i < n; ++i) {
      // Where every row gives the same window pixel, so does their
      // average: the light that rounds to one value is one span of light.
      std::uint32_t v = first[i];
      bool same = second[i] == v;
      for (int k = 2; k < down.count && same; ++k) same = KeptRow(down.first + k)[1 + i] == v;
      if (!same) {
        unsigned long long sum[3] = {0, 0, 0};
        for (int k = 0; k < down.count; ++k) {
          const auto part = static_cast<unsigned long long>(PartOf(down, k, at.height));
          const std::uint32_t* light = KeptRow(down.first + k) + 1 + n + 3 * i;
          for (int ch = 0; ch < 3; ++ch) sum[ch] += part * light[ch];
        }
        constexpr unsigned long long kParts = 1ULL * kSurfaceWidth * kSurfaceHeight;
        v = PackPixel(format_, {SrgbOfAverage(sum[0], kParts), SrgbOfAverage(sum[1], kParts),
                                SrgbOfAverage(sum[2], kParts)});
      }
      std::memcpy(dst + i * bpp, &v, bpp);
    }
  }
  return w;
}

}  // namespace cubenet

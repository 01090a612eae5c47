#pragma once

// What a picture between whole scales must show, worked out on its own for
// the tests: each window pixel is laid over the surface on a fine grid (n x N
// cells along a side of n window pixels over N surface pixels, so that both
// grids fall on its lines), the cells that each surface pixel shares with it
// are counted, and the colours are averaged in light with the sRGB formulas
// in floating point. Nothing here comes from the routine under test.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "screen/palette.h"
#include "screen/surface.h"

namespace cubenet::testing {

inline double LightOfSrgb(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

inline double SrgbOfLightValue(double light) {
  return light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
}

// The sRGB value nearest to `light`, from the light at each halfway point
// between two values (a search, cheaper than the power for every pixel).
inline int NearestSrgb(double light) {
  static const std::vector<double> halfway = [] {
    std::vector<double> h;
    for (int v = 1; v < 256; ++v) h.push_back(LightOfSrgb((v - 0.5) / 255));
    return h;
  }();
  return static_cast<int>(std::upper_bound(halfway.begin(), halfway.end(), light) -
                          halfway.begin());
}

// What each window pixel along one side covers: (surface pixel, cells)
// pairs, cells out of N, counted on the fine grid.
using Along = std::vector<std::vector<std::pair<int, int>>>;

inline Along CoverAlong(int n, int big_n) {
  Along out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    auto& cells = out[static_cast<std::size_t>(i)];
    for (long long c = static_cast<long long>(i) * big_n; c < (i + 1LL) * big_n; ++c) {
      const int s = static_cast<int>(c / n);
      if (cells.empty() || cells.back().first != s) cells.push_back({s, 0});
      ++cells.back().second;
    }
  }
  return out;
}

// The surface pixel under a window pixel's centre: the one that covers the
// centre cell (N is even, so the centre is a cell boundary; the cell right
// of it or below it).
inline int UnderCentre(int i, int n, int big_n) {
  return static_cast<int>((static_cast<long long>(i) * big_n + big_n / 2) / n);
}

// The picture of a surface `width` x `height` window pixels large.
class FineGridPicture {
 public:
  FineGridPicture(int width, int height, std::span<const Rgb> palette)
      : across_(CoverAlong(width, kSurfaceWidth)), down_(CoverAlong(height, kSurfaceHeight)) {
    for (const Rgb& c : palette) {
      light_.push_back(
          {LightOfSrgb(c.r / 255.0), LightOfSrgb(c.g / 255.0), LightOfSrgb(c.b / 255.0)});
    }
  }

  struct Pixel {
    Rgb colour;
    // Every surface pixel it covers has one index, `index`: its colour then
    // is exactly that index's.
    bool one_index;
    int index;
  };

  // Picture pixel (i, j) of `surface` (640 x 400 indices into the palette).
  Pixel At(const std::uint8_t* surface, int i, int j) const {
    double sum[3] = {0, 0, 0};
    int first = -1;
    bool one = true;
    for (const auto& [sy, cy] : down_[static_cast<std::size_t>(j)]) {
      for (const auto& [sx, cx] : across_[static_cast<std::size_t>(i)]) {
        const int index = surface[static_cast<std::size_t>(sy) * kSurfaceWidth + sx];
        if (first < 0) first = index;
        one = one && index == first;
        const auto& light = LightOf(index);
        for (int ch = 0; ch < 3; ++ch) sum[ch] += static_cast<double>(cx) * cy * light[ch];
      }
    }
    constexpr double kCells = static_cast<double>(kSurfaceWidth) * kSurfaceHeight;
    Pixel p{{}, one, first};
    p.colour = {static_cast<std::uint8_t>(NearestSrgb(sum[0] / kCells)),
                static_cast<std::uint8_t>(NearestSrgb(sum[1] / kCells)),
                static_cast<std::uint8_t>(NearestSrgb(sum[2] / kCells))};
    return p;
  }

  // Whether every surface pixel that picture pixel (i, j) covers lies in r.
  bool Within(int i, int j, const PixelRect& r) const {
    for (const auto& [sx, cx] : across_[static_cast<std::size_t>(i)]) {
      if (sx < r.x1 || sx > r.x2) return false;
    }
    for (const auto& [sy, cy] : down_[static_cast<std::size_t>(j)]) {
      if (sy < r.y1 || sy > r.y2) return false;
    }
    return true;
  }

  const Along& across() const { return across_; }
  const Along& down() const { return down_; }

 private:
  const std::array<double, 3>& LightOf(int index) const {
    static const std::array<double, 3> kBlack{0, 0, 0};
    return static_cast<std::size_t>(index) < light_.size() ? light_[static_cast<std::size_t>(index)]
                                                           : kBlack;
  }

  Along across_, down_;
  std::vector<std::array<double, 3>> light_;
};

}  // namespace cubenet::testing

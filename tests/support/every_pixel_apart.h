#pragma once

// A surface of palette indices whose every pixel differs from its
// neighbours, for the tests of what copies or scales surface pixels: index
// (7 x + 13 y) mod 251 at (x, y), so that a pixel from the wrong place shows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/surface.h"

namespace cubenet::testing {

inline int SpeckledIndex(int x, int y) { return (x * 7 + y * 13) % 251; }

inline std::vector<std::uint8_t> SpeckledSurface() {
  std::vector<std::uint8_t> s(static_cast<std::size_t>(kSurfaceWidth) * kSurfaceHeight);
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      s[static_cast<std::size_t>(y) * kSurfaceWidth + x] =
          static_cast<std::uint8_t>(SpeckledIndex(x, y));
    }
  }
  return s;
}

}  // namespace cubenet::testing

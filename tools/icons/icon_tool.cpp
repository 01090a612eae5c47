// What the build-time icon tools share: the icon's pixels, and writing a
// file.
#include "icons/icon_tool.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <fstream>

#include "screen/icon.h"

namespace cubenet {

namespace {

// The icon's boxes at `inner` x `inner`, their top left at (at, at) of a
// size x size square of index 0.
std::vector<std::uint8_t> BoxesIn(int size, int inner, int at) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  // Clipped to the square, as the surface clips DrawIcon's boxes (at the
  // smallest sizes the net is wider than the icon).
  for (const IconBox& b : IconBoxes(inner)) {
    for (int y = std::max(b.y1, -at); y <= std::min(b.y2, size - 1 - at); ++y) {
      for (int x = std::max(b.x1, -at); x <= std::min(b.x2, size - 1 - at); ++x) {
        pixels[static_cast<std::size_t>(y + at) * static_cast<std::size_t>(size) +
               static_cast<std::size_t>(x + at)] = static_cast<std::uint8_t>(b.colour);
      }
    }
  }
  return pixels;
}

}  // namespace

std::vector<std::uint8_t> IconIndices(int size) { return BoxesIn(size, size, 0); }

std::vector<std::uint8_t> MaskableIconIndices(int size) {
  // At 23/32 of the size the net's corners lie within the mask's circle
  // (radius 0.4 times the size): at 512 pixels they are 200 from the middle.
  const int inner = size * 23 / 32;
  return BoxesIn(size, inner, (size - inner) / 2);
}

bool WriteFileBytes(const char* path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

int WriteMadeFile(const char* tool, const char* path,
                  const std::function<std::vector<std::uint8_t>()>& make) {
  try {
    if (!WriteFileBytes(path, make())) {
      std::fprintf(stderr, "%s: cannot write %s\n", tool, path);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", tool, e.what());
    return 1;
  }
  return 0;
}

}  // namespace cubenet

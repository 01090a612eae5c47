// What the build-time icon tools share: the icon's pixels, and writing a
// file.
#include "icons/icon_tool.h"

#include <cstddef>
#include <fstream>

#include "screen/icon.h"
#include "screen/surface.h"

namespace cubenet {

std::vector<std::uint8_t> IconIndices(int size) {
  Surface surface;
  DrawIcon(surface, size);
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) pixels.push_back(static_cast<std::uint8_t>(surface.At(x, y)));
  }
  return pixels;
}

bool WriteFileBytes(const char* path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace cubenet

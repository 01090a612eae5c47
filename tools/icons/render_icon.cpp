// Build-time tool: writes the program's icon, drawn by DrawIcon at the given
// size, as a PNG file for the hicolor icon theme.
//   cubenet_render_icon SIZE OUT.png
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "icons/png_writer.h"
#include "screen/icon.h"
#include "screen/palette.h"
#include "screen/surface.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SIZE OUT.png\n", argv[0]);
    return 2;
  }
  try {
    const int size = std::stoi(argv[1]);
    if (size < 8 || size > cubenet::kSurfaceHeight) {
      std::fprintf(stderr, "%s: icon size must be 8 to %d\n", argv[0], cubenet::kSurfaceHeight);
      return 2;
    }
    cubenet::Surface surface;
    cubenet::DrawIcon(surface, size);
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) pixels.push_back(static_cast<std::uint8_t>(surface.At(x, y)));
    }
    const std::vector<std::uint8_t> png =
        cubenet::EncodeIconPng(size, size, pixels, cubenet::kPalette);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}

// Build-time tool: writes the program's icon, drawn by DrawIcon at the given
// size, as a PNG file for the hicolor icon theme.
//   cubenet_render_icon SIZE OUT.png
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "icons/icon_tool.h"
#include "icons/png_writer.h"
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
    const std::vector<std::uint8_t> png =
        cubenet::EncodeIconPng(size, size, cubenet::IconIndices(size), cubenet::kPalette);
    if (!cubenet::WriteFileBytes(argv[2], png)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}

// Build-time tool: writes the program's icon, drawn as DrawIcon draws it at
// the given size, as a PNG file for the hicolor icon theme and the site;
// with "maskable", the opaque icon for a mask of any shape.
//   cubenet_render_icon SIZE OUT.png [maskable]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "icons/icon_tool.h"
#include "icons/png_writer.h"
#include "screen/palette.h"

namespace {

constexpr int kLargest = 1024;

}  // namespace

int main(int argc, char** argv) {
  const bool maskable = argc == 4 && std::string(argv[3]) == "maskable";
  if (argc != 3 && !maskable) {
    std::fprintf(stderr, "usage: %s SIZE OUT.png [maskable]\n", argv[0]);
    return 2;
  }
  int size = 0;
  try {
    size = std::stoi(argv[1]);
  } catch (const std::exception&) {
    size = 0;
  }
  if (size < 8 || size > kLargest) {
    std::fprintf(stderr, "%s: icon size must be 8 to %d\n", argv[0], kLargest);
    return 2;
  }
  return cubenet::WriteMadeFile(argv[0], argv[2], [&] {
    return maskable
               ? cubenet::EncodeIconPng(size, size, cubenet::MaskableIconIndices(size),
                                        cubenet::kPalette, cubenet::PngDeflate::kBest,
                                        cubenet::PngGround::kOpaque)
               : cubenet::EncodeIconPng(size, size, cubenet::IconIndices(size), cubenet::kPalette);
  });
}

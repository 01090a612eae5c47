// Build-time tool: writes one of the page's lines (kPageLines), drawn in the
// program's font by the surface's own DrawText, as a PNG file of its glyphs
// on a transparent ground: 8 pixels a half-width column, 16 high.
//   cubenet_render_line NAME OUT.png
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/web/page_lines.h"
#include "icons/icon_tool.h"
#include "icons/png_writer.h"
#include "screen/font.h"
#include "screen/palette.h"
#include "screen/surface.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s NAME OUT.png\n", argv[0]);
    return 2;
  }
  const cubenet::PageLine* line = nullptr;
  for (const cubenet::PageLine& l : cubenet::kPageLines) {
    if (std::string_view(l.name) == argv[1]) line = &l;
  }
  if (line == nullptr) {
    std::fprintf(stderr, "%s: no page line named %s\n", argv[0], argv[1]);
    return 2;
  }
  return cubenet::WriteMadeFile(argv[0], argv[2], [&] {
    const int width = cubenet::TextColumns(line->text) * cubenet::kColumnWidth;
    if (width <= 0 || width > cubenet::kSurfaceWidth) {
      throw std::length_error(std::string("the line ") + line->name + " does not fit the surface");
    }
    cubenet::Surface surface;
    surface.DrawText(0, 0, line->text, 1, 1, line->colour);
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < cubenet::kGlyphHeight; ++y) {
      for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::uint8_t>(surface.At(x, y)));
    }
    return cubenet::EncodeIconPng(width, cubenet::kGlyphHeight, pixels, cubenet::kPalette);
  });
}

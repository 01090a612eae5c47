// Build-time tool: writes the program's icon, drawn by DrawIcon at each
// size, as one Windows .ico file for the Windows build's resources.
//   cubenet_render_ico OUT.ico
// The small sizes are 4-bit bitmaps with the sixteen colours of the palette
// and a transparency mask, which every Windows version reads; the 256-pixel
// image, for Explorer's largest views, is a PNG.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "icons/icon_tool.h"
#include "icons/png_writer.h"
#include "screen/palette.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kSizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
constexpr int kPngFrom = 256;

void Put16(Bytes& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(Bytes& out, long long v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

// A 4-bit device-independent bitmap as an icon image: the header (twice the
// height, for the colour rows and the mask rows), the sixteen colours, the
// colour rows bottom up, then the mask rows (1 where transparent).
Bytes BitmapImage(int size, const Bytes& indices) {
  const int colour_stride = ((size * 4 + 31) / 32) * 4;
  const int mask_stride = ((size + 31) / 32) * 4;
  Bytes out;
  Put32(out, 40);
  Put32(out, size);
  Put32(out, size * 2);
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, 0);  // BI_RGB
  Put32(out, (colour_stride + mask_stride) * size);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, cubenet::kPaletteSize);
  Put32(out, 0);
  for (const cubenet::Rgb& c : cubenet::kPalette) {
    out.insert(out.end(), {c.b, c.g, c.r, 0});
  }
  for (int y = size - 1; y >= 0; --y) {
    Bytes row(static_cast<std::size_t>(colour_stride), 0);
    for (int x = 0; x < size; ++x) {
      const std::uint8_t v = indices[static_cast<std::size_t>(y * size + x)] & 15;
      row[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(x % 2 == 0 ? v << 4 : v);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  for (int y = size - 1; y >= 0; --y) {
    Bytes row(static_cast<std::size_t>(mask_stride), 0);
    for (int x = 0; x < size; ++x) {
      if (indices[static_cast<std::size_t>(y * size + x)] == 0) {
        row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.ico\n", argv[0]);
    return 2;
  }
  return cubenet::WriteMadeFile(argv[0], argv[1], [&] {
    std::vector<Bytes> images;
    for (const int size : kSizes) {
      const Bytes indices = cubenet::IconIndices(size);
      images.push_back(size >= kPngFrom
                           ? cubenet::EncodeIconPng(size, size, indices, cubenet::kPalette)
                           : BitmapImage(size, indices));
    }
    const int count = static_cast<int>(images.size());
    Bytes ico;
    Put16(ico, 0);
    Put16(ico, 1);  // an icon, not a cursor
    Put16(ico, count);
    long long offset = 6 + 16LL * count;
    for (int i = 0; i < count; ++i) {
      const int size = kSizes[i];
      const bool png = size >= kPngFrom;
      ico.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
      ico.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
      ico.push_back(png ? 0 : cubenet::kPaletteSize);
      ico.push_back(0);
      Put16(ico, 1);
      Put16(ico, png ? 32 : 4);
      Put32(ico, static_cast<long long>(images[static_cast<std::size_t>(i)].size()));
      Put32(ico, offset);
      offset += static_cast<long long>(images[static_cast<std::size_t>(i)].size());
    }
    for (const Bytes& image : images) ico.insert(ico.end(), image.begin(), image.end());
    return ico;
  });
}

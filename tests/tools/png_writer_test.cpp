#include "icons/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "icons/icon_tool.h"
#include "screen/icon.h"
#include "screen/palette.h"
#include "screen/surface.h"

namespace cubenet {

// Found by GoogleTest's printer next to the type, in this namespace.
static void PrintTo(PngDeflate d, std::ostream* os) {
  *os << (d == PngDeflate::kBest ? "best compression" : "stored blocks");
}

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t U32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b.at(at)} << 24 | std::uint32_t{b.at(at + 1)} << 16 |
         std::uint32_t{b.at(at + 2)} << 8 | std::uint32_t{b.at(at + 3)};
}

struct Chunk {
  std::string type;
  Bytes data;
};

// Splits a PNG into its chunks, checking the signature and every CRC with
// zlib's own.
std::vector<Chunk> Chunks(const Bytes& png) {
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
  std::vector<Chunk> out;
  std::size_t at = 8;
  while (at < png.size()) {
    const std::uint32_t n = U32(png, at);
    Chunk c{std::string(png.begin() + at + 4, png.begin() + at + 8),
            Bytes(png.begin() + at + 8, png.begin() + at + 8 + n)};
    const uLong crc = crc32(0, png.data() + at + 4, n + 4);
    EXPECT_EQ(U32(png, at + 8 + n), crc) << "bad CRC on " << c.type;
    out.push_back(c);
    at += 12 + n;
  }
  EXPECT_EQ(at, png.size());
  return out;
}

// The palette indices of an 8-bit palette PNG, row by row, after checking
// its header, palette and transparency.
Bytes Decode(const Bytes& png, int width, int height) {
  const std::vector<Chunk> chunks = Chunks(png);
  EXPECT_GE(chunks.size(), 5u);
  EXPECT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks.back().type, "IEND");
  Bytes idat;
  bool plte = false, trns = false;
  for (const Chunk& c : chunks) {
    if (c.type == "IHDR") {
      EXPECT_EQ(U32(c.data, 0), static_cast<std::uint32_t>(width));
      EXPECT_EQ(U32(c.data, 4), static_cast<std::uint32_t>(height));
      EXPECT_EQ(c.data.size(), 13u);
      if (c.data.size() != 13u) return {};
      EXPECT_EQ(Bytes(c.data.begin() + 8, c.data.end()), (Bytes{8, 3, 0, 0, 0}));
    } else if (c.type == "PLTE") {
      EXPECT_FALSE(trns) << "tRNS must follow PLTE";
      plte = true;
      EXPECT_EQ(c.data.size(), 3u * kPaletteSize);
      if (c.data.size() != 3u * kPaletteSize) return {};
      for (int i = 0; i < kPaletteSize; ++i) {
        EXPECT_EQ(c.data[3 * i], kPalette[i].r);
        EXPECT_EQ(c.data[3 * i + 1], kPalette[i].g);
        EXPECT_EQ(c.data[3 * i + 2], kPalette[i].b);
      }
    } else if (c.type == "tRNS") {
      trns = true;
      EXPECT_EQ(c.data, Bytes{0}) << "index 0 transparent, the rest opaque";
    } else if (c.type == "IDAT") {
      EXPECT_TRUE(plte && trns);
      idat.insert(idat.end(), c.data.begin(), c.data.end());
    }
  }
  const std::size_t row = static_cast<std::size_t>(width) + 1;
  Bytes raw(row * static_cast<std::size_t>(height) + 1);  // one spare byte: no trailing data
  uLongf raw_size = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &raw_size, idat.data(), idat.size()), Z_OK);
  EXPECT_EQ(raw_size, row * static_cast<std::size_t>(height));
  Bytes pixels;
  for (int y = 0; y < height; ++y) {
    EXPECT_EQ(raw[y * row], 0) << "filter type of row " << y;
    pixels.insert(pixels.end(), raw.begin() + static_cast<std::ptrdiff_t>(y * row + 1),
                  raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
  }
  return pixels;
}

Bytes IconPixels(int size) {
  Surface s;
  DrawIcon(s, size);
  Bytes out;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) out.push_back(static_cast<std::uint8_t>(s.At(x, y)));
  }
  return out;
}

class PngWriterTest : public ::testing::TestWithParam<PngDeflate> {};

TEST_P(PngWriterTest, IconsDecodeToTheDrawnPixels) {
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const Bytes pixels = IconPixels(size);
    const Bytes png = EncodeIconPng(size, size, pixels, kPalette, GetParam());
    EXPECT_EQ(Decode(png, size, size), pixels);
  }
}

TEST_P(PngWriterTest, NonSquareImageOfEveryIndex) {
  // 300 x 7: rows longer than a byte's range; 16 indices in a pattern that
  // shows a swapped row or column.
  const int w = 300, h = 7;
  Bytes pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels.push_back(static_cast<std::uint8_t>((x * 7 + y * 3) % 16));
  }
  EXPECT_EQ(Decode(EncodeIconPng(w, h, pixels, kPalette, GetParam()), w, h), pixels);
}

INSTANTIATE_TEST_SUITE_P(Deflate, PngWriterTest,
                         ::testing::Values(PngDeflate::kBest, PngDeflate::kStored),
                         [](const auto& param_info) {
                           return param_info.param == PngDeflate::kBest ? "Best" : "Stored";
                         });

TEST(PngWriter, StoredBlocksSplitLargeImages) {
  // 256 rows of 257 bytes do not fit in one stored block of 65535 bytes.
  const Bytes pixels = IconPixels(256);
  const Bytes png = EncodeIconPng(256, 256, pixels, kPalette, PngDeflate::kStored);
  EXPECT_GT(png.size(), 256u * 257u);
  EXPECT_EQ(Decode(png, 256, 256), pixels);
}

TEST(PngWriter, CompressesWhenZlibIsThere) {
  if (!PngHasZlib()) GTEST_SKIP() << "built without zlib: stored blocks only";
  const Bytes pixels = IconPixels(256);
  EXPECT_LT(EncodeIconPng(256, 256, pixels, kPalette).size(), 8000u);
}

TEST(PngWriter, IndexZeroIsTransparentUnlessTheGroundIsOpaque) {
  const Bytes pixels = IconPixels(16);
  for (const PngGround ground : {PngGround::kTransparent, PngGround::kOpaque}) {
    const Bytes png = EncodeIconPng(16, 16, pixels, kPalette, PngDeflate::kBest, ground);
    const std::vector<Chunk> chunks = Chunks(png);
    const bool has_trns =
        std::any_of(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.type == "tRNS"; });
    EXPECT_EQ(has_trns, ground == PngGround::kTransparent);
    // The same image data either way.
    const auto idat = [](const std::vector<Chunk>& cs) {
      return std::find_if(cs.begin(), cs.end(), [](const Chunk& c) { return c.type == "IDAT"; })
          ->data;
    };
    EXPECT_EQ(idat(chunks), idat(Chunks(EncodeIconPng(16, 16, pixels, kPalette))));
  }
}

// The icon tools' pixels at every size the surface holds are DrawIcon's.
TEST(IconTool, IndicesAreDrawIconsPixels) {
  for (int size : {8, 16, 31, 32, 48, 180, 192, 256, 384, 400}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(IconIndices(size), IconPixels(size));
  }
}

// Past the surface's height: at 512 every measure of the net (line, margin,
// square, offsets) is twice that at 256, so the icon is DrawIcon's 256
// with each pixel doubled.
TEST(IconTool, At512IsTheIconOf256Doubled) {
  const Bytes half = IconPixels(256);
  const Bytes icon = IconIndices(512);
  ASSERT_EQ(icon.size(), 512u * 512u);
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      ASSERT_EQ(icon[static_cast<std::size_t>(y) * 512 + x],
                half[static_cast<std::size_t>(y / 2) * 256 + x / 2])
          << "at " << x << "," << y;
    }
  }
}

// The maskable icon: the net whole, every pixel of it inside the circle of
// 0.8 times the size round the middle that every mask shape keeps.
TEST(IconTool, MaskableIconKeepsTheNetInsideTheSafeCircle) {
  const int size = 512;
  const Bytes icon = MaskableIconIndices(size);
  ASSERT_EQ(icon.size(), static_cast<std::size_t>(size) * size);
  const double r = 0.4 * size, c = size / 2.0;
  int drawn = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (icon[static_cast<std::size_t>(y) * size + x] == 0) continue;
      ++drawn;
      const double dx = x + 0.5 - c, dy = y + 0.5 - c;
      ASSERT_LE(dx * dx + dy * dy, r * r) << "outside the safe circle at " << x << "," << y;
    }
  }
  // As many pixels as the net drawn on its own at the inner size (368).
  const Bytes inner = IconPixels(368);
  EXPECT_EQ(drawn,
            std::count_if(inner.begin(), inner.end(), [](std::uint8_t v) { return v != 0; }));
  EXPECT_GT(drawn, size * size / 8);
}

TEST(PngWriter, RefusesWrongSizesAndIndices) {
  const Bytes four(4, 1);
  EXPECT_THROW(EncodeIconPng(2, 3, four, kPalette), std::invalid_argument);
  EXPECT_THROW(EncodeIconPng(0, 4, four, kPalette), std::invalid_argument);
  EXPECT_THROW(EncodeIconPng(2, 2, Bytes{0, 1, 16, 2}, kPalette), std::invalid_argument);
}

}  // namespace
}  // namespace cubenet

/*
 * Turns palette indices into a complete PNG held in memory. EncodeIconPng checks its input, then
 * appends the signature and the chunks in order to one growing byte vector; PutChunk frames each
 * chunk with its length and CRC. The rows, each led by a filter byte, pass through Deflate, which
 * yields a zlib stream either from zlib or from stored blocks built here. Bad input and a zlib
 * failure are reported by exceptions.
 */
#include "icons/png_writer.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#ifdef CUBENET_HAVE_ZLIB
#include <zlib.h>
#endif

namespace cubenet {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Works bytewise from a table built on the first call. The inversions on entry and exit cancel
// between calls, so passing an earlier result as `crc` continues that checksum over further bytes.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t Adler32(const Bytes& data) {
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : data) {
    // Reducing at every byte keeps both sums below 65521, so neither the additions nor the shift
    // of b into the high half can overflow 32 bits.
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  return b << 16 | a;
}

void PutU32(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void PutChunk(Bytes& out, std::string_view type, const Bytes& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written: the CRC covers the type and the data but not the length,
  // and the length counts the data alone.
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  PutU32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored deflate blocks of at most 65535 bytes each.
Bytes DeflateStored(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  std::size_t pos = 0;
  // The body runs at least once, so empty input still gets its final block. A 256 x 256 image has
  // 256 * 257 = 65792 raw bytes: one block of 65535, then a last one of 257.
  do {
    const std::size_t n = std::min<std::size_t>(raw.size() - pos, 65535);
    const bool last = pos + n == raw.size();
    out.push_back(last ? 1 : 0);
    const auto len = static_cast<std::uint16_t>(n);
    const auto nlen = static_cast<std::uint16_t>(~len);
    out.push_back(static_cast<std::uint8_t>(len & 0xFFu));
    out.push_back(static_cast<std::uint8_t>(len >> 8));
    out.push_back(static_cast<std::uint8_t>(nlen & 0xFFu));
    out.push_back(static_cast<std::uint8_t>(nlen >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
               raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  PutU32(out, Adler32(raw));
  return out;
}

Bytes Deflate(const Bytes& raw, PngDeflate how) {
#ifdef CUBENET_HAVE_ZLIB
  if (how == PngDeflate::kBest) {
    // Holds the buffer's capacity going in; compress2 replaces it with the length written, to
    // which the vector is then cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
      throw std::runtime_error("zlib could not compress the icon");
    }
    out.resize(size);
    return out;
  }
#else
  (void)how;
#endif
  return DeflateStored(raw);
}

}  // namespace

bool PngHasZlib() {
#ifdef CUBENET_HAVE_ZLIB
  return true;
#else
  return false;
#endif
}

std::vector<std::uint8_t> EncodeIconPng(int width, int height,
                                        std::span<const std::uint8_t> indices,
                                        const std::array<Rgb, kPaletteSize>& palette,
                                        PngDeflate deflate, PngGround ground) {
  if (width <= 0 || height <= 0 ||
      indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw std::invalid_argument("icon size and pixel count differ");
  }
  // An index without a palette entry would make the PNG invalid, so it is refused before anything
  // is written.
  for (std::uint8_t index : indices) {
    if (index >= kPaletteSize) throw std::invalid_argument("icon pixel outside the palette");
  }
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

  Bytes header;
  PutU32(header, static_cast<std::uint32_t>(width));
  PutU32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit palette, no interlace
  PutChunk(png, "IHDR", header);

  Bytes colours;
  for (const Rgb& c : palette) colours.insert(colours.end(), {c.r, c.g, c.b});
  PutChunk(png, "PLTE", colours);
  // tRNS has to stand after PLTE and before IDAT.
  if (ground == PngGround::kTransparent) {
    PutChunk(png, "tRNS", Bytes{0});  // index 0 transparent; the rest opaque
  }

  // Each row: filter type 0 (none), then its indices.
  Bytes raw;
  raw.reserve(indices.size() + static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const auto row = indices.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                                     static_cast<std::size_t>(width));
    raw.insert(raw.end(), row.begin(), row.end());
  }
  PutChunk(png, "IDAT", Deflate(raw, deflate));
  PutChunk(png, "IEND", Bytes{});
  return png;
}

}  // namespace cubenet

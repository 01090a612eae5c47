#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "screen/palette.h"

namespace cubenet {

// How the image data of a PNG is deflated: with zlib when the build has it,
// or in stored (uncompressed) deflate blocks, which any decoder reads.
enum class PngDeflate { kBest, kStored };

// Whether index 0 of a PNG is transparent (an icon's or a line's ground) or
// opaque like every other index.
enum class PngGround { kTransparent, kOpaque };

// An 8-bit palette PNG of width x height palette indices (row by row), with
// the program's sixteen colours; index 0 is fully transparent unless
// `ground` says opaque, every other index opaque.
std::vector<std::uint8_t> EncodeIconPng(int width, int height,
                                        std::span<const std::uint8_t> indices,
                                        const std::array<Rgb, kPaletteSize>& palette,
                                        PngDeflate deflate = PngDeflate::kBest,
                                        PngGround ground = PngGround::kTransparent);

// True when kBest compresses with zlib in this build.
bool PngHasZlib();

}  // namespace cubenet
